// SceneObject: the abstract base of drawable scene objects (the metaball
// surface and the sphere). The five virtual slots keep a fixed order:
// destructor, accepts, draw, typeCode, build.
#pragma once

#include <cstdint>

#include "core/byte_string.h"
#include "core/matrix4.h"

// Bit of SceneObject::flags that lets the sphere draw itself.
constexpr uint32_t kSceneObjectVisible = 8;

class SceneObject {
public:
    ByteString name;
    Matrix4 transform;   // model transform; the sphere applies it when drawing
    uint32_t flags = 0;

    SceneObject() = default;
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;

    // The slots complete the object design: the saver calls none of them at
    // run time (its frame polygonises the surface directly), only the
    // destructors at exit.
    virtual ~SceneObject() = 0;
    virtual bool accepts(uint32_t argument) = 0;
    virtual void draw() = 0;
    virtual int32_t typeCode() const = 0;
    virtual void build() = 0;
};

// Type codes returned by typeCode().
constexpr int32_t kTypeCodeSphere = 3;
constexpr int32_t kTypeCodeMetaballSurface = 6;
