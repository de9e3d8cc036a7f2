// The Win32 backend's plain GL window, for the suites that draw on the
// system's GL and read the pixels back: a shown popup of the given client
// size with a double-buffered RGBA WGL context current on it.
#include "platform/gl_window.h"

#include <cstdio>

#include "platform/win32/win32_internal.h"

namespace {

constexpr char kClassName[] = "morva GL window";
constexpr BYTE kColourBits = 24;

// One class for every such window of the process, registered on first use.
bool registerGlWindowClass()
{
    static const bool registered = [] {
        WNDCLASSA w = {};
        w.style = CS_OWNDC;
        w.lpfnWndProc = DefWindowProcA;
        w.hInstance = GetModuleHandleA(nullptr);
        w.lpszClassName = kClassName;
        return RegisterClassA(&w) != 0;
    }();
    return registered;
}

}  // namespace

struct GlWindow {
    HWND window = nullptr;
    HDC context = nullptr;
    HGLRC gl = nullptr;
    bool backBufferKept = false;
};

GlWindow* openGlWindow(int width, int height, const char* title)
{
    if (!registerGlWindowClass()) {
        std::fprintf(stderr, "gl window: cannot register the window class\n");
        return nullptr;
    }
    auto* gl = new GlWindow;
    gl->window = CreateWindowExA(0, kClassName, title, WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                                 0, 0, width, height, nullptr, nullptr, GetModuleHandleA(nullptr),
                                 nullptr);
    gl->context = gl->window != nullptr ? GetDC(gl->window) : nullptr;
    PIXELFORMATDESCRIPTOR request = {};
    request.nSize = sizeof request;
    request.nVersion = 1;
    request.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    request.iPixelType = PFD_TYPE_RGBA;
    request.cColorBits = kColourBits;
    request.iLayerType = PFD_MAIN_PLANE;
    const int format = gl->context != nullptr ? ChoosePixelFormat(gl->context, &request) : 0;
    if (format == 0 || !SetPixelFormat(gl->context, format, &request) ||
        (gl->gl = wglCreateContext(gl->context)) == nullptr) {
        std::fprintf(stderr, "gl window: no double-buffered RGBA WGL context\n");
        closeGlWindow(gl);
        return nullptr;
    }
    // Shown before anything is drawn, as the X11 window is mapped first.
    ShowWindow(gl->window, SW_SHOW);
    wglMakeCurrent(gl->context, gl->gl);
    PIXELFORMATDESCRIPTOR chosen = {};
    DescribePixelFormat(gl->context, format, sizeof chosen, &chosen);
    gl->backBufferKept = (chosen.dwFlags & PFD_SWAP_COPY) != 0;
    return gl;
}

bool glWindowKeepsBackBuffer(const GlWindow* gl) { return gl != nullptr && gl->backBufferKept; }

void swapGlWindow(GlWindow* gl) { SwapBuffers(gl->context); }

void closeGlWindow(GlWindow* gl)
{
    if (gl == nullptr)
        return;
    if (gl->gl != nullptr) {
        wglMakeCurrent(nullptr, nullptr);
        wglDeleteContext(gl->gl);
    }
    if (gl->context != nullptr)
        ReleaseDC(gl->window, gl->context);
    if (gl->window != nullptr)
        DestroyWindow(gl->window);
    delete gl;
}
