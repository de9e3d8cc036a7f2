#include "shell/frame.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <GL/gl.h>

#include "metaball/metaball_surface.h"
#include "shader/shader_pool.h"
#include "shell/scene_setup.h"
#include "shell/surface_frames.h"
#include "gl/trail_image.h"
#include "gl/gl_state_cache.h"
#include "gl/render_device.h"
#include "resources/resource_set.h"

double animTime = 0;
uint32_t frameCount = 0;

namespace {

// Black at a tenth: with (ONE, ONE_MINUS_SRC_ALPHA) every pixel keeps 0.9.
constexpr float kFadeAlpha = 0.1f;

constexpr double kColourSwingRate = 0.25;  // one swing every 8 pi
constexpr double kRedPeak = 0.2;
constexpr float kSurfaceGreen = 0.04f;
constexpr float kSurfaceBlue = 0.132f;

// The frame's own state: the previous image, carried across the swap. Its
// texture belongs to the context it was made in.
TrailImage trailImage;
void forgetTrailImageOnNewContext() { trailImage.forget(); }
const struct TrailImageWatch {
    TrailImageWatch() { forgetOnNewContext(forgetTrailImageOnNewContext); }
} trailImageWatch;

constexpr char kTrailsSetting[] = "MORVA_TRAILS";
constexpr char kVerboseSetting[] = "MORVA_VERBOSE";
struct SchemeMessage {
    TrailScheme scheme;
    const char* text;
};
constexpr SchemeMessage kSchemeMessages[] = {
    {TrailScheme::Copy, "morva: trails: copy (each frame is kept in a texture and drawn back)\n"},
    {TrailScheme::Kept, "morva: trails: kept (the GL keeps the back buffer across the swap)\n"}};

bool verbose()
{
    const char* value = std::getenv(kVerboseSetting);
    return value != nullptr && std::strcmp(value, "1") == 0;
}

}  // namespace

uint32_t causticsShaderIndex(uint32_t frame, uint32_t shaderCount)
{
    return ((frame >> 1) & (kCausticsFrameCount - 1)) % shaderCount;
}

float surfaceRed(double time)
{
    return float((std::sin(time * kColourSwingRate) * 0.5 + 0.5) * kRedPeak);
}

Vector3 blobCentre(const BlobMotion& m, double t)
{
    return Vector3(float(std::sin((t + m.phase.x) * m.frequency.x) * m.amplitude.x),
                   float(std::cos((t + m.phase.y) * m.frequency.y) * m.amplitude.y),
                   float(std::sin((t + m.phase.z) * m.frequency.z) * m.amplitude.z));
}

void moveBlobs(double time) { moveBlobs(surface, time); }

void moveBlobs(MetaballSurface& target, double time)
{
    // Set-up gives the surface one blob per motion entry; never read past them.
    const uint32_t count = std::min<uint32_t>(target.blobCount, kBlobMotionCount);
    for (uint32_t i = 0; i < count; ++i)
        target.blobs[i].set(blobCentre(blobMotions[i], time), blobMotions[i].radius);
}

void advanceFrameClock()
{
    animTime += kFrameTimeStep;
    frameCount += 1;  // wraps after 2^32 frames, a multiple of the 64-frame cycle
}

void drawFrame(const FrameStyle& style)
{
    // Start from the previous frame, whatever the swap left in the buffer.
    trailImage.restore();

    setBlending(true);
    setBlendFunction(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    renderDevice.fadeScreen(kFadeAlpha, 0);
    setDepthTest(false);  // the fade leaves it on

    moveBlobs(animTime);
    setCurrentColour(surfaceRed(animTime), kSurfaceGreen, kSurfaceBlue);

    // Set-up refuses a pool without shaders; a caller that skipped set-up
    // just gets the fade.
    const ShaderPool& shaders = resources.shaders;
    if (shaders.count > 0) {
        surface.shader = &shaders.items[causticsShaderIndex(frameCount, shaders.count)];
        if (style.wireframe)
            setPolygonOutlines(true);
        // The next frame's surface is polygonised while this one is drawn.
        const SurfaceMesh& mesh = polygoniseFrame(animTime + kFrameTimeStep);
        if (mesh.shaded)
            surface.refreshBlobBounds();
        surface.submit(mesh);
        if (style.wireframe)
            setPolygonOutlines(false);
    }

    advanceFrameClock();
    // The main loop swaps right after this: keep the finished frame.
    trailImage.capture();
}

void useNewGlContext() { glContextMade(); }

void forgetTrailImage() { trailImage.forget(); }

void chooseTrails(bool backBufferKept, bool drawnOver)
{
    TrailSchemeInputs inputs;
    inputs.setting = std::getenv(kTrailsSetting);
    inputs.backBufferKept = backBufferKept;
    inputs.drawnOver = drawnOver;
    useTrailScheme(chooseTrailScheme(inputs));
    if (verbose())
        for (const SchemeMessage& m : kSchemeMessages)
            if (m.scheme == trailImage.scheme)
                std::fputs(m.text, stderr);
}

void useTrailScheme(TrailScheme scheme) { trailImage.use(scheme); }

TrailScheme trailScheme() { return trailImage.scheme; }

const char* trailSchemeInForce() { return trailSchemeName(trailImage.scheme); }
