#include "shell/frame.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <GL/gl.h>

#include "camera/camera.h"
#include "core/verbose.h"
#include "gl/gl_state_cache.h"
#include "gl/render_device.h"
#include "metaball/metaball_surface.h"
#include "resources/resource_set.h"
#include "shader/layer_registry.h"
#include "shader/shader_pool.h"
#include "shell/scene.h"
#include "shell/scene_setup.h"
#include "shell/surface_frames.h"
#include "shell/views.h"

double animTime = 0;
uint32_t frameCount = 0;

namespace {

// Black at a tenth: with (ONE, ONE_MINUS_SRC_ALPHA) every pixel keeps 0.9.
constexpr float kFadeAlpha = 0.1f;

constexpr double kColourSwingRate = 0.25;  // one swing every 8 pi
constexpr double kRedPeak = 0.2;
constexpr float kSurfaceGreen = 0.04f;
constexpr float kSurfaceBlue = 0.132f;

constexpr char kTrailsSetting[] = "MORVA_TRAILS";
struct SchemeMessage {
    TrailScheme scheme;
    const char* text;
};
constexpr SchemeMessage kSchemeMessages[] = {
    {TrailScheme::Copy, "morva: trails: copy (each frame is kept in a texture and drawn back)\n"},
    {TrailScheme::Kept, "morva: trails: kept (the GL keeps the back buffer across the swap)\n"}};

}  // namespace

uint32_t causticsShaderIndex(uint32_t frame, uint32_t shaderCount)
{
    return ((frame >> 1) & (kCausticsFrameCount - 1)) % shaderCount;
}

float surfaceRed(double time)
{
    return float((std::sin(time * kColourSwingRate) * 0.5 + 0.5) * kRedPeak);
}

void advanceFrameClock()
{
    animTime += kFrameTimeStep;
    frameCount += 1;  // wraps after 2^32 frames, a multiple of the 64-frame cycle
}

void stepScene()
{
    moveBlobs(animTime);
    scene.frameRed = surfaceRed(animTime);
    scene.frameCaustics = frameCount;
    advanceFrameClock();
}

void drawView(View& view, const FrameStyle& style)
{
    loadView(view);
    // Start from the view's previous frame, whatever the swap left in the buffer.
    view.trails.restore();

    setBlending(true);
    setBlendFunction(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    renderDevice.fadeScreen(kFadeAlpha, 0);
    setDepthTest(false);  // the fade leaves it on

    setCurrentColour(scene.frameRed, kSurfaceGreen, kSurfaceBlue);
    // Set-up refuses a pool without shaders; a caller that skipped set-up
    // just gets the fade.
    const ShaderPool& shaders = resources.shaders;
    if (shaders.count > 0) {
        surface.shader = &shaders.items[causticsShaderIndex(scene.frameCaustics, shaders.count)];
        if (style.wireframe)
            setPolygonOutlines(true);
        // The view's next frame is polygonised while this one is drawn;
        // stepScene has moved the clock on to that frame's time.
        const Frustum& frustum = view.placed ? view.camera.frustum : camera.frustum;
        const SurfaceMesh& mesh = polygoniseView(view, frustum, animTime);
        if (mesh.shaded)
            surface.refreshBlobBounds();
        surface.submit(mesh);
        if (style.wireframe)
            setPolygonOutlines(false);
    }

    // The host swaps once its views are drawn: keep the finished view.
    view.trails.capture();
}

void drawFrame(const FrameStyle& style)
{
    stepScene();
    for (View& view : scene.views)
        drawView(view, style);
}

// The one reset for a new context: each holder of GL names or of a record
// of what it sent forgets the old context's, lowest layer first.
void useNewGlContext()
{
    glContextMade();
    layerRegistry.forgetConfigured();
    resources.textures.forgetGlNames();
    forgetViewsContext();
}

void forgetTrailImage() { forgetViewsContext(); }

void chooseTrails(bool backBufferKept, bool drawnOver)
{
    TrailSchemeInputs inputs;
    inputs.setting = std::getenv(kTrailsSetting);
    inputs.backBufferKept = backBufferKept;
    inputs.drawnOver = drawnOver;
    useTrailScheme(chooseTrailScheme(inputs));
    if (verboseRequested())
        for (const SchemeMessage& m : kSchemeMessages)
            if (m.scheme == viewTrailScheme())
                std::fputs(m.text, stderr);
}

void useTrailScheme(TrailScheme scheme) { useViewTrailScheme(scheme); }

TrailScheme trailScheme() { return viewTrailScheme(); }

const char* trailSchemeInForce() { return trailSchemeName(viewTrailScheme()); }
