// Twelve blobs on Lissajous paths drawn like the scene set-up draws them,
// from a fixed seed, so tests can polygonise a realistic frame.
#pragma once

#include <cmath>
#include <cstdlib>

#include "camera/camera.h"
#include "metaball/metaball_surface.h"

struct SceneBlobs {
    struct Motion {
        Vector3 amplitude, frequency, phase;
        float radius;
    } motion[12];

    explicit SceneBlobs(unsigned seed)
    {
        std::srand(seed);
        const auto draw = [] { return double(std::rand() % 32768); };
        for (Motion& m : motion) {
            m.amplitude.x = float(draw() * 800 / 32768);
            m.amplitude.y = float(draw() * 800 / 32768);
            m.amplitude.z = float(draw() * 800 / 32768);
            m.frequency.x = float(draw() * 4 / 32768 - 2);
            m.frequency.y = float(draw() * 4 / 32768 - 2);
            m.frequency.z = float(draw() * 4 / 32768 - 2);
            m.phase.x = float(draw() * (2 * M_PI / 32768));
            m.phase.y = float(draw() * (2 * M_PI / 32768));
            m.phase.z = float(draw() * (2 * M_PI / 32768));
            // An integer product, divided in floating point: radii are not whole numbers.
            m.radius = float((350 * (std::rand() % 32768)) / 32768.0 + 150);
        }
    }

    // The scene's camera, as the window's resize sets it at 1024 x 768.
    static void aimCamera()
    {
        camera.setPerspective(90, 1024.0f / 768.0f, 1, 15000);
        camera.lookAt(0, 0, -500, 0, 0, 0);
        camera.apply();
    }

    // The scene's surface: depth 5, bounds +-1200, iso 0.5, twelve blobs.
    static void configure(MetaballSurface& s)
    {
        s.depth = 5;
        s.bounds.max->set(1200, 1200, 1200);
        s.bounds.min->set(-1200, -1200, -1200);
        s.isoLevel = 0.5f;
        s.resizeBlobs(12);
    }

    // Blob positions at animation time t; scale shrinks paths and radii.
    void place(MetaballSurface& s, float t, float scale = 1.0f) const
    {
        for (uint32_t i = 0; i < s.blobCount && i < 12; ++i) {
            const Motion& m = motion[i];
            const Vector3 centre(float(std::sin(double(t + m.phase.x) * m.frequency.x) * m.amplitude.x),
                                 float(std::cos(double(t + m.phase.y) * m.frequency.y) * m.amplitude.y),
                                 float(std::sin(double(t + m.phase.z) * m.frequency.z) * m.amplitude.z));
            s.blobs[i].set(centre * scale, m.radius * scale);
        }
    }
};
