// EGL on the session's Wayland display: a desktop OpenGL context (the
// compatibility profile, where the fixed-function drawing of the scene
// works as under GLX) on a configuration without alpha, so that the
// compositor never blends the fade's alpha with what lies below the saver,
// and with eight bits a channel, the buffer every compositor reads.

#include <cstring>
#include <vector>

#include "core/word_list.h"
#include "wayland/wayland_internal.h"

namespace {

// EGL reads the colour sizes as minimums, and no alpha size is asked for, so configurations with
// alpha can be among the matches. opaqueConfig has to sort those out itself.
constexpr EGLint kConfigRequest[] = {
    EGL_SURFACE_TYPE, EGL_WINDOW_BIT,
    EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
    EGL_RED_SIZE, 8,
    EGL_GREEN_SIZE, 8,
    EGL_BLUE_SIZE, 8,
    EGL_NONE,
};

EGLDisplay waylandEglDisplay(wl_display* display)
{
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (listsWord(clientExtensions, "EGL_KHR_platform_wayland") ||
        listsWord(clientExtensions, "EGL_EXT_platform_wayland"))
        return eglGetPlatformDisplay(EGL_PLATFORM_WAYLAND_KHR, display, nullptr);
    return eglGetDisplay(reinterpret_cast<EGLNativeDisplayType>(display));
}

// A failed query reads as 0, since value is set before the call.
EGLint configAttribute(EGLDisplay display, EGLConfig config, EGLint attribute)
{
    EGLint value = 0;
    eglGetConfigAttrib(display, config, attribute, &value);
    return value;
}

bool keepsBackBuffer(EGLDisplay display, EGLConfig config)
{
    return (configAttribute(display, config, EGL_SURFACE_TYPE) & EGL_SWAP_BEHAVIOR_PRESERVED_BIT) != 0;
}

// How well a configuration suits the saver, higher better; below zero for
// one with alpha, which the compositor would blend. Eight bits a channel
// come first: EGL lists the deepest colour first (Mesa's 10-bit
// XRGB2101010 before XRGB8888), and a compositor may take such a buffer
// and show none of it (weston 10's headless output stays black), while the
// scene is drawn in eight bits a channel anyway. Among equals, one that can
// preserve the back buffer across swaps.
int configRank(EGLDisplay display, EGLConfig config)
{
    if (configAttribute(display, config, EGL_ALPHA_SIZE) != 0)
        return -1;
    const bool eightBits = configAttribute(display, config, EGL_RED_SIZE) == 8 &&
                           configAttribute(display, config, EGL_GREEN_SIZE) == 8 &&
                           configAttribute(display, config, EGL_BLUE_SIZE) == 8;
    return (eightBits ? 2 : 0) + (keepsBackBuffer(display, config) ? 1 : 0);
}

// The best configuration by configRank, the first of EGL's order among
// equals. Null when every one has alpha.
EGLConfig opaqueConfig(EGLDisplay display, bool& preserved)
{
    EGLint count = 0;
    if (!eglChooseConfig(display, kConfigRequest, nullptr, 0, &count) || count <= 0)
        return nullptr;
    std::vector<EGLConfig> configs(static_cast<size_t>(count));
    eglChooseConfig(display, kConfigRequest, configs.data(), count, &count);
    EGLConfig chosen = nullptr;
    int chosenRank = -1;
    for (EGLConfig config : configs) {
        const int rank = configRank(display, config);
        if (rank > chosenRank) {
            chosen = config;
            chosenRank = rank;
        }
    }
    if (chosen != nullptr)
        preserved = keepsBackBuffer(display, chosen);
    return chosen;
}

}  // namespace

bool openEgl(WaylandSession& session, std::string& failure)
{
    EglState& egl = session.egl;
    egl.display = waylandEglDisplay(session.display);
    EGLint major = 0, minor = 0;
    if (egl.display == EGL_NO_DISPLAY || !eglInitialize(egl.display, &major, &minor)) {
        egl.display = EGL_NO_DISPLAY;
        failure = "EGL cannot be initialised on the Wayland display.";
        return false;
    }
    if (!eglBindAPI(EGL_OPENGL_API)) {
        failure = "EGL offers no desktop OpenGL.";
        return false;
    }
    egl.config = opaqueConfig(egl.display, egl.preserved);
    if (egl.config == nullptr) {
        failure = "EGL has no OpenGL window configuration without alpha.";
        return false;
    }
    egl.context = eglCreateContext(egl.display, egl.config, EGL_NO_CONTEXT, nullptr);
    if (egl.context == EGL_NO_CONTEXT) {
        failure = "EGL cannot make an OpenGL context.";
        return false;
    }
    egl.bufferAge = listsWord(eglQueryString(egl.display, EGL_EXTENSIONS), "EGL_EXT_buffer_age");
    return true;
}

void closeEgl(EglState& egl)
{
    if (egl.display == EGL_NO_DISPLAY)
        return;
    // A context that is still current would outlive its destruction, so it is let go first.
    eglMakeCurrent(egl.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (egl.context != EGL_NO_CONTEXT)
        eglDestroyContext(egl.display, egl.context);
    eglTerminate(egl.display);
    eglReleaseThread();
    egl = EglState();
}

// Preserving must be asked for on each surface, and EGL permits it only where the configuration
// has the preserved bit. Returns EGL_NO_SURFACE on failure.
EGLSurface createEglSurface(EglState& egl, wl_egl_window* window)
{
    EGLSurface surface = eglCreateWindowSurface(
        egl.display, egl.config, reinterpret_cast<EGLNativeWindowType>(window), nullptr);
    if (surface != EGL_NO_SURFACE && egl.preserved)
        eglSurfaceAttrib(egl.display, surface, EGL_SWAP_BEHAVIOR, EGL_BUFFER_PRESERVED);
    return surface;
}
