// Sphere: a latitude-longitude mesh about a centre, drawn as a wireframe
// (ring and meridian edges, each pole joined to its nearest ring) after the
// object's transform. One is built at start-up with 32 slices and 16 stacks.
#pragma once

#include <cstdint>

#include "core/vector3.h"
#include "metaball/scene_object.h"

class Sphere : public SceneObject {
public:
    // Vertex 0 is the top pole, then ring by ring from the top, slice by
    // slice from +x towards +z, then the bottom pole.
    Vector3* worldVertices = nullptr;  // after the transform, refreshed by draw()
    Vector3* localVertices = nullptr;  // as built about the centre
    uint32_t vertexCount = 0;          // slices * stacks + 2 after build()
    uint32_t slices = 24;
    uint32_t stacks = 12;
    Vector3 centre;
    float radius = 1.0f;

    Sphere() = default;
    // Sets the resolution and builds at once.
    Sphere(uint32_t slices, uint32_t stacks);
    ~Sphere() override;

    bool accepts(uint32_t argument) override;
    // Draws only while flags has kSceneObjectVisible set, and only once built.
    void draw() override;
    int32_t typeCode() const override;
    // (Re)builds the mesh; if the arrays cannot be had the sphere is left
    // without vertices and draws nothing.
    void build() override;

    // At least 3 slices and 1 stack; takes effect at the next build().
    void setResolution(uint32_t slices, uint32_t stacks);

private:
    void freeVertices();
};

// Built at start-up and never drawn: it completes the design, not the picture.
extern Sphere startupSphere;
