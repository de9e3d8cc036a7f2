#include "metaball/sphere.h"

#include <GL/gl.h>

#include <cmath>
#include <new>

#include "core/startup_order.h"

// Built at start-up for the scene-object design; the saver never draws it.
MORVA_STARTUP(MORVA_ORDER_SPHERE) Sphere startupSphere(32, 16);

namespace {

constexpr double kPi = 3.14159265358979323846;
// Where the rings start: a rounded quarter turn, not pi/2 itself.
constexpr double kTopAngle = 1.570796;

}  // namespace

Sphere::Sphere(uint32_t sliceCount, uint32_t stackCount)
{
    setResolution(sliceCount, stackCount);
    build();
}

Sphere::~Sphere() { freeVertices(); }

bool Sphere::accepts(uint32_t) { return true; }

int32_t Sphere::typeCode() const { return kTypeCodeSphere; }

void Sphere::setResolution(uint32_t sliceCount, uint32_t stackCount)
{
    slices = sliceCount < 3 ? 3 : sliceCount;
    stacks = stackCount < 1 ? 1 : stackCount;
}

void Sphere::freeVertices()
{
    delete[] localVertices;
    delete[] worldVertices;
    localVertices = nullptr;
    worldVertices = nullptr;
    vertexCount = 0;
}

void Sphere::build()
{
    freeVertices();
    const uint32_t count = slices * stacks + 2;
    localVertices = new (std::nothrow) Vector3[count];
    worldVertices = new (std::nothrow) Vector3[count];
    if (localVertices == nullptr || worldVertices == nullptr) {
        freeVertices();
        return;
    }
    vertexCount = count;

    const float dTheta = float(2.0 * kPi / slices);
    const float dPhi = float(kPi / (stacks + 1));
    const double r = radius;

    localVertices[0].set(centre.x, float(centre.y + r), centre.z);
    // Both angles are accumulated step by step, as the rings are walked.
    float phi = float(kTopAngle - dPhi);
    Vector3* v = localVertices + 1;
    for (uint32_t i = 0; i < stacks; ++i) {
        const float cosPhi = float(std::cos(double(phi)));
        const double sinPhi = std::sin(double(phi));
        float theta = 0.0f;
        for (uint32_t j = 0; j < slices; ++j) {
            v->set(float(centre.x + r * std::cos(double(theta)) * cosPhi),
                   float(centre.y + r * sinPhi),
                   float(centre.z + r * std::sin(double(theta)) * cosPhi));
            ++v;
            theta += dTheta;
        }
        phi -= dPhi;
    }
    localVertices[count - 1].set(centre.x, float(centre.y - r), centre.z);
}

void Sphere::draw()
{
    if (!(flags & kSceneObjectVisible) || vertexCount == 0)
        return;

    for (uint32_t k = 0; k < vertexCount; ++k)
        worldVertices[k] = transform.transformPoint(localVertices[k]);

    const Vector3* w = worldVertices;
    const uint32_t S = slices, T = stacks;
    const auto strip = [w](uint32_t a, uint32_t b, uint32_t c) {
        glBegin(GL_LINE_STRIP);
        glVertex3fv(&w[a].x);
        glVertex3fv(&w[b].x);
        glVertex3fv(&w[c].x);
        glEnd();
    };

    // Top cap: the pole to every vertex of the first ring.
    glBegin(GL_LINES);
    for (uint32_t v = 1; v <= S; ++v) {
        glVertex3fv(&w[0].x);
        glVertex3fv(&w[v].x);
    }
    glEnd();

    // Bands: each strip is a ring edge and the meridian edge down from its
    // end, so every edge of the grid is drawn exactly once.
    for (uint32_t i = 0; i + 1 < T; ++i) {
        const uint32_t first = 1 + i * S;
        for (uint32_t j = 0; j + 1 < S; ++j)
            strip(first + j, first + j + 1, first + j + S + 1);
        const uint32_t last = first + S - 1;
        strip(last, last - S + 1, last + 1);
    }

    // Bottom cap: the pole, then one ring edge of the last ring.
    const uint32_t b = 1 + (T - 1) * S;
    const uint32_t pole = S * T + 1;
    for (uint32_t j = 0; j + 1 < S; ++j)
        strip(pole, b + j, b + j + 1);
    strip(pole, b + S - 1, b);
}
