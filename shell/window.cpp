#include "shell/window.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdlib>

#include "camera/camera.h"
#include "platform/gl_context.h"
#include "platform/message_box.h"
#include "platform/window.h"
#include "shell/frame.h"

uint32_t windowWidth = 800;
uint32_t windowHeight = 600;
bool active = true;
bool keys[256] = {};
bool mouseSeen = false;
Point lastCursor;
uint32_t mouseTravel = 0;

ModuleHandle moduleInstance = nullptr;
WindowHandle saverWindow = nullptr;
DeviceContext* deviceContext = nullptr;
RenderContext* renderingContext = nullptr;

namespace {

constexpr char kClassName[] = "OpenGL";
// CS_OWNDC gives the window a device context of its own, so openWindow can acquire it once and
// hold it until closeWindow.
constexpr uint32_t kClassStyle = CS_HREDRAW | CS_VREDRAW | CS_OWNDC;
// Windows asks for both clip styles on a window that OpenGL draws in.
constexpr uint32_t kWindowStyle = WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
constexpr uint32_t kExtendedStyle = WS_EX_APPWINDOW;
constexpr uint32_t kErrorStyle = MB_OK | MB_ICONEXCLAMATION;
constexpr uint32_t kShutdownErrorStyle = MB_OK | MB_ICONASTERISK;
constexpr uint32_t kTravelToQuit = 100;  // pixels of summed cursor movement

constexpr float kFieldOfView = 90.0f;
constexpr float kNearDistance = 1.0f;
constexpr float kFarDistance = 15000.0f;
constexpr float kEyeDistance = 500.0f;  // on the negative z axis, looking at the origin

void reportShutdownError(const char* text)
{
    messageBox(nullptr, text, "SHUTDOWN ERROR", kShutdownErrorStyle);
}

// Every failure from window creation on releases what was made, then says
// why.
bool failOpening(const char* text)
{
    // Released first, so any shutdown errors are shown before the reason itself. The result is
    // false on every path, which lets openWindow return this call directly.
    closeWindow();
    messageBox(nullptr, text, "ERROR", kErrorStyle);
    return false;
}

// A portrait window would crop the scene's sides: it gets the horizontal
// extent of a square window instead, by widening the vertical opening. The
// projection's vertical scale is atan(parameter / 2) and its horizontal one
// that over the aspect, so the vertical scale shrinks by the aspect. A
// landscape or square window keeps the one field of view.
float fieldOfViewFor(float aspect)
{
    if (aspect >= 1.0f)
        return kFieldOfView;
    const double squareScale = std::atan(double(kFieldOfView) * 0.5);
    return float(2.0 * std::tan(squareScale * double(aspect)));
}

bool registerSaverClass()
{
    WindowClass windowClass;
    windowClass.style = kClassStyle;
    windowClass.procedure = windowProcedure;
    windowClass.instance = moduleInstance;
    windowClass.icon = IDI_WINLOGO;
    windowClass.cursor = IDC_ARROW;
    windowClass.name = kClassName;
    return registerWindowClass(windowClass);
}

// Double-buffered RGBA with the given colour depth and nothing else: no
// depth buffer, since nothing drawn depends on depth testing.
PixelFormatDescriptor pixelFormatRequest(uint8_t bits)
{
    PixelFormatDescriptor request;
    request.size = sizeof(PixelFormatDescriptor);
    request.version = 1;
    request.flags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    request.pixelType = PFD_TYPE_RGBA;
    request.colorBits = bits;
    request.layerType = PFD_MAIN_PLANE;
    return request;
}

// The message's own coordinates are not used: the cursor is read from the
// system, and the first move only sets the starting point.
void trackMouseTravel()
{
    Point now;
    if (!cursorPosition(now))
        return;
    if (!mouseSeen) {
        lastCursor = now;
        mouseSeen = true;
        return;
    }
    const int64_t dx = static_cast<int64_t>(lastCursor.x) - now.x;
    const int64_t dy = static_cast<int64_t>(lastCursor.y) - now.y;
    mouseTravel += static_cast<uint32_t>(std::llabs(dx) + std::llabs(dy));
    lastCursor = now;
    if (mouseTravel > kTravelToQuit)
        postQuitMessage(0);
}

}  // namespace

bool openWindow(const char* title, uint32_t width, uint32_t height, uint8_t bits)
{
    moduleInstance = moduleHandle();
    if (!registerSaverClass()) {
        messageBox(nullptr, "Failed To Register The Window Class.", "ERROR", kErrorStyle);
        return false;
    }
    showCursor(false);

    Rect rect;
    rect.right = static_cast<int32_t>(width);
    rect.bottom = static_cast<int32_t>(height);
    adjustWindowRect(rect, WS_POPUP, false, kExtendedStyle);
    saverWindow = createWindow(kExtendedStyle, kClassName, title, kWindowStyle, 0, 0,
                               rect.right - rect.left, rect.bottom - rect.top, nullptr,
                               moduleInstance);
    if (saverWindow == nullptr)
        return failOpening("Window Creation Error.");

    const PixelFormatDescriptor request = pixelFormatRequest(bits);
    deviceContext = acquireDeviceContext(saverWindow);
    if (deviceContext == nullptr)
        return failOpening("Can't Create A GL Device Context.");
    const int format = choosePixelFormat(deviceContext, request);
    if (format == 0)
        return failOpening("Can't Find A Suitable PixelFormat.");
    if (!setPixelFormat(deviceContext, format, request))
        return failOpening("Can't Set The PixelFormat.");
    renderingContext = createGlContext(deviceContext);
    if (renderingContext == nullptr)
        return failOpening("Can't Create A GL Rendering Context.");
    if (!makeGlContextCurrent(deviceContext, renderingContext))
        return failOpening("Can't Activate The GL Rendering Context.");
    useNewGlContext();
    chooseTrails(probeBackBufferKept(deviceContext), false);

    showWindow(saverWindow, SW_SHOW);
    setForegroundWindow(saverWindow);
    setFocus(saverWindow);
    resizeView(width, static_cast<int32_t>(height));
    setScreenSaverRunning(true);
    return true;
}

void closeWindow()
{
    if (renderingContext != nullptr) {
        if (!makeGlContextCurrent(nullptr, nullptr))
            reportShutdownError("Release Of DC And RC Failed.");
        if (!deleteGlContext(renderingContext))
            reportShutdownError("Release Rendering Context Failed.");
        renderingContext = nullptr;
    }
    if (deviceContext != nullptr && !releaseDeviceContext(saverWindow, deviceContext))
        reportShutdownError("Release Device Context Failed.");
    deviceContext = nullptr;
    if (saverWindow != nullptr && !destroyWindow(saverWindow))
        reportShutdownError("Could Not Release hWnd.");
    saverWindow = nullptr;
    if (!unregisterWindowClass(kClassName, moduleInstance))
        reportShutdownError("Could Not Unregister Class.");
    setScreenSaverRunning(false);
}

void coverScreen(WindowHandle window)
{
    // One pixel short of the screen's height: the saver's own proportions.
    DeviceContext* screen = acquireDeviceContext(nullptr);
    const int width = deviceCapability(screen, HORZRES) + systemMetric(SM_CXBORDER) - 1;
    const int height = deviceCapability(screen, VERTRES) + systemMetric(SM_CYBORDER) - 2;
    if (screen != nullptr)
        releaseDeviceContext(nullptr, screen);

    const uint32_t style = static_cast<uint32_t>(windowLong(window, GWL_STYLE));
    setWindowLong(window, GWL_STYLE, static_cast<int32_t>(style & ~WS_DLGFRAME));
    setWindowPosition(window, WINDOW_TOPMOST, 0, 0, width, height, 0);
    showCursor(false);
}

void resizeView(uint32_t width, int32_t height)
{
    if (height == 0)
        return;
    windowWidth = width;
    windowHeight = static_cast<uint32_t>(height);
    glViewport(0, 0, static_cast<GLsizei>(width), height);
    const float aspect = static_cast<float>(width) / static_cast<float>(height);
    camera.setPerspective(fieldOfViewFor(aspect), aspect, kNearDistance, kFarDistance);
    camera.lookAt(0, 0, -kEyeDistance, 0, 0, 0);
    camera.apply();
}

LResult windowProcedure(WindowHandle window, uint32_t message, WParam wParam, LParam lParam)
{
    switch (message) {
    case WM_SIZE:
        resizeView(lowWord(static_cast<uintptr_t>(lParam)),
                   static_cast<int32_t>(highWord(static_cast<uintptr_t>(lParam))));
        return 0;
    case WM_ACTIVATE:
        active = highWord(wParam) == 0;
        return 0;
    case WM_CLOSE:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        postQuitMessage(0);
        return 0;
    case WM_KEYDOWN:
    case WM_KEYUP:
        // A key message carries a virtual-key code; anything larger is not
        // one and must not index the table.
        if (wParam < sizeof keys)
            keys[wParam] = message == WM_KEYDOWN;
        return 0;
    case WM_MOUSEMOVE:
        trackMouseTravel();
        return 0;
    default:
        return defaultWindowProcedure(window, message, wParam, lParam);
    }
}
