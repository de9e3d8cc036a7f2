// EGL on the session's Wayland display: a desktop OpenGL context (the
// compatibility profile, where the fixed-function drawing of the scene
// works as under GLX) on a configuration without alpha, so that the
// compositor never blends the fade's alpha with what lies below the saver.

#include <cstring>
#include <vector>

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

// Looks for name as a whole word in a space-separated list. A plain strstr would also hit a longer
// extension name that merely contains this one, so both neighbours of each hit are checked before
// it counts.
bool extensionListed(const char* list, const char* name)
{
    // eglQueryString gives null where client extensions are not supported; that counts as an empty
    // list.
    if (list == nullptr)
        return false;
    const size_t length = std::strlen(name);
    for (const char* at = std::strstr(list, name); at != nullptr; at = std::strstr(at + 1, name))
        if ((at == list || at[-1] == ' ') && (at[length] == ' ' || at[length] == '\0'))
            return true;
    return false;
}

// Names the Wayland platform outright where the EGL library can take it. The older eglGetDisplay
// has to work out from the bare pointer what kind of display it was given.
EGLDisplay waylandEglDisplay(wl_display* display)
{
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (extensionListed(clientExtensions, "EGL_KHR_platform_wayland") ||
        extensionListed(clientExtensions, "EGL_EXT_platform_wayland"))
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

// The first configuration without alpha, one that can preserve the back
// buffer across swaps before any other. Null when none has no alpha.
EGLConfig opaqueConfig(EGLDisplay display, bool& preserved)
{
    // The first call asks just for the number of matches, the second fills an array of that size.
    EGLint count = 0;
    if (!eglChooseConfig(display, kConfigRequest, nullptr, 0, &count) || count <= 0)
        return nullptr;
    std::vector<EGLConfig> configs(static_cast<size_t>(count));
    eglChooseConfig(display, kConfigRequest, configs.data(), count, &count);
    EGLConfig chosen = nullptr;
    for (EGLConfig config : configs) {
        if (configAttribute(display, config, EGL_ALPHA_SIZE) != 0)
            continue;
        const bool keeps =
            (configAttribute(display, config, EGL_SURFACE_TYPE) & EGL_SWAP_BEHAVIOR_PRESERVED_BIT) != 0;
        // preserved is read here only once something has been chosen, so its value on entry does
        // not matter. With three alpha-free configurations that keep no, yes, yes, the first is
        // taken, the second replaces it, and the third changes nothing.
        if (chosen == nullptr || (keeps && !preserved)) {
            chosen = config;
            preserved = keeps;
        }
    }
    return chosen;
}

}  // namespace

// A failure after eglInitialize leaves the display set in session.egl, so that closeEgl can still
// terminate it.
bool openEgl(WaylandSession& session, std::string& failure)
{
    EglState& egl = session.egl;
    egl.display = waylandEglDisplay(session.display);
    EGLint major = 0, minor = 0;
    if (egl.display == EGL_NO_DISPLAY || !eglInitialize(egl.display, &major, &minor)) {
        // Marks EGL as never opened, which makes closeEgl return at once.
        egl.display = EGL_NO_DISPLAY;
        failure = "EGL cannot be initialised on the Wayland display.";
        return false;
    }
    // The bound API decides what eglCreateContext makes, and it starts out as OpenGL ES, so this
    // has to come before the context.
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
    egl.bufferAge = extensionListed(eglQueryString(egl.display, EGL_EXTENSIONS), "EGL_EXT_buffer_age");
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
