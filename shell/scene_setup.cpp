#include "shell/scene_setup.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>

#include "core/byte_string.h"
#include "core/worker_threads.h"
#include "core/startup_order.h"
#include "metaball/metaball_surface.h"
#include "platform/gl_window.h"
#include "platform/message_box.h"
#include "platform/system.h"
#include "gl/render_device.h"
#include "resources/resource_set.h"

MORVA_STARTUP(MORVA_ORDER_BLOB_MOTION) BlobMotion blobMotions[kBlobMotionCount];

namespace {

// Relative to the Windows directory; the pool files it names are too.
constexpr char kSceneFile[] = "###morva!_data###/caustics.kvd";

constexpr uint32_t kSurfaceDepth = 5;    // leaf cells 2400 / 2^5 = 75 units wide
constexpr float kSurfaceExtent = 1200.0f;
constexpr float kSurfaceIsoLevel = 0.5f;

constexpr double kPi = 3.14159265358979323846;
constexpr double kAmplitudeRange = 800.0;
constexpr double kFrequencyRange = 4.0;
constexpr double kFrequencyOffset = 2.0;
constexpr int kRadiusRange = 350;
constexpr double kRadiusMinimum = 150.0;

int drawRandom() { return std::rand() % kDrawRange; }

// The causes the load log's "Undefined warning" does not say, told on
// standard error beside the scene message.
struct LoadCause {
    int texturePoolStatus;
    const char* text;
};
constexpr LoadCause kTexturePoolCauses[] = {
    {kTexturePoolNoFirstLine, "the texture pool file is empty: its first line is the number of textures"},
    {kTexturePoolNoCount, "the texture pool's count, its first line, is 0, negative or not a number"},
    {kTexturePoolTooFewLines, "the texture pool file holds fewer texture lines than its count"},
};
constexpr char kNoShaderCause[] = "the shader pool holds no shader";

void tellCause(const char* text) { std::cerr << "morva: " << text << std::endl; }

void tellTexturePoolCause(int status)
{
    for (const LoadCause& cause : kTexturePoolCauses)
        if (cause.texturePoolStatus == status)
            tellCause(cause.text);
}

// Returns once the box is closed; the host ends with the status.
SaverStatus failSceneLoad()
{
    messageBox(nullptr, saverStatusRow(SaverStatus::SceneMissing).message, "",
               MB_OK | MB_ICONEXCLAMATION);
    return SaverStatus::SceneMissing;
}

// Every relative path from here on (the scene file, the pool files and the
// images they name) is taken from the Windows directory. One that cannot be
// entered fails the load (loading from wherever the program happens to run
// would show some other scene, or none); the log says which it was.
bool enterWindowsDirectory(std::ostream& log)
{
    ByteString directory;
    if (windowsDirectory(directory) && setCurrentDirectory(directory.text()))
        return true;
    log << "Cannot enter the Windows directory\"" << directory.text() << "\"" << std::endl;
    return false;
}

// The load a host started before its window (startSceneLoad): whether it
// was, whether the Windows directory could be entered, and that step's log
// line, which comes before the load's own.
struct EarlyLoad {
    bool started = false;
    bool entered = false;
    std::ostringstream log;

    // A program that ends before set-up took the load (its window could not
    // be made, a signal came first) waits for it here, while the globals the
    // load uses are all still there: this plain global goes before any
    // start-up object, the render device (which shuts SDL down) among them.
    ~EarlyLoad()
    {
        if (resources.loadStarted())
            resources.finishLoad(nullptr);
    }
};
EarlyLoad earlyLoad;

void configureSurface()
{
    surface.depth = kSurfaceDepth;
    surface.bounds.max->set(kSurfaceExtent, kSurfaceExtent, kSurfaceExtent);
    surface.bounds.min->set(-kSurfaceExtent, -kSurfaceExtent, -kSurfaceExtent);
    surface.isoLevel = kSurfaceIsoLevel;
    surface.resizeBlobs(kBlobMotionCount);
}

}  // namespace

float amplitudeFromDraw(int r) { return float(r * kAmplitudeRange / kDrawRange); }

float frequencyFromDraw(int r)
{
    return float(r * kFrequencyRange / kDrawRange - kFrequencyOffset);
}

float phaseFromDraw(int r) { return float(r * (2.0 * kPi / kDrawRange)); }

// The product stays an integer (at most 350 * 32767, well inside int); only
// the division is done in floating point.
float radiusFromDraw(int r) { return float((kRadiusRange * r) / double(kDrawRange) + kRadiusMinimum); }

BlobMotion blobMotionFromDraws(const int draws[kDrawsPerMotion])
{
    BlobMotion m;
    m.amplitude.set(amplitudeFromDraw(draws[0]), amplitudeFromDraw(draws[1]),
                    amplitudeFromDraw(draws[2]));
    m.frequency.set(frequencyFromDraw(draws[3]), frequencyFromDraw(draws[4]),
                    frequencyFromDraw(draws[5]));
    m.phase.set(phaseFromDraw(draws[6]), phaseFromDraw(draws[7]), phaseFromDraw(draws[8]));
    m.radius = radiusFromDraw(draws[9]);
    return m;
}

void drawBlobMotions()
{
    for (BlobMotion& motion : blobMotions) {
        int draws[kDrawsPerMotion];
        for (int& r : draws)  // one statement per draw keeps the order fixed
            r = drawRandom();
        motion = blobMotionFromDraws(draws);
    }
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

void startSceneLoad()
{
    if (earlyLoad.started || !workerThreadsAllowed())
        return;
    earlyLoad.started = true;
    earlyLoad.entered = enterWindowsDirectory(earlyLoad.log);
    if (earlyLoad.entered)
        resources.startLoad(kSceneFile);
}

SaverStatus setupScene(std::ostream& loadLog)
{
    // The load started early is taken here, its log written out as if it
    // had been loaded now; without one, the load runs here.
    int status = kSceneOk;
    if (earlyLoad.started) {
        earlyLoad.started = false;  // taken: a later set-up loads afresh
        const std::string entering = earlyLoad.log.str();
        earlyLoad.log.str(std::string());
        loadLog.write(entering.data(), std::streamsize(entering.size()));
        loadLog.flush();
        if (!earlyLoad.entered)
            return failSceneLoad();
        status = resources.loadStarted() ? resources.finishLoad(&loadLog) : resources.load(kSceneFile, &loadLog);
    } else {
        if (!enterWindowsDirectory(loadLog))
            return failSceneLoad();
        status = resources.load(kSceneFile, &loadLog);
    }

    // The frame cycles through the shaders it has, so a pool without any is
    // as unusable as a missing one.
    if (status != kSceneOk) {
        tellTexturePoolCause(resources.texturePoolStatus);
        return failSceneLoad();
    }
    if (resources.shaders.count == 0) {
        tellCause(kNoShaderCause);
        return failSceneLoad();
    }

    renderDevice.loadMultitexture(glProcAddress);
    // The error has its line on standard error already; nothing else is
    // shown for it.
    if (resources.upload() != kTextureUploadOk)
        return SaverStatus::GlError;

    configureSurface();
    drawBlobMotions();
    return SaverStatus::Ok;
}
