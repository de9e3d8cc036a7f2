#include "hosts/x11/window.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/gl_context.h"
#include "platform/message_box.h"
#include "platform/monitors.h"
#include "platform/system.h"
#include "platform/window.h"
#include "shell/frame.h"
#include "shell/pointer_travel.h"
#include "shell/saver_core.h"

SaverWindowState saverWindowState;

namespace {

constexpr char kClassName[] = "OpenGL";
constexpr uint32_t kClassStyle = CS_HREDRAW | CS_VREDRAW | CS_OWNDC;
constexpr uint32_t kWindowStyle = WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
constexpr uint32_t kExtendedStyle = WS_EX_APPWINDOW;
constexpr uint32_t kErrorStyle = MB_OK | MB_ICONEXCLAMATION;
constexpr uint32_t kShutdownErrorStyle = MB_OK | MB_ICONASTERISK;

void reportShutdownError(const char* text)
{
    messageBox(nullptr, text, "SHUTDOWN ERROR", kShutdownErrorStyle);
}

// Every failure from window creation on releases what was made, then says
// why.
bool failOpening(const char* text)
{
    SaverWindowState& state = saverWindowState;
    state.endedWhileOpening = windowDestroyedElsewhere(state.window) || terminationPending();
    closeWindow();
    if (!state.endedWhileOpening)
        messageBox(nullptr, text, "ERROR", kErrorStyle);
    return false;
}

bool registerSaverClass()
{
    WindowClass windowClass;
    windowClass.style = kClassStyle;
    windowClass.procedure = windowProcedure;
    windowClass.instance = saverWindowState.moduleInstance;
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
    SaverWindowState& state = saverWindowState;
    Point now;
    if (!cursorPosition(now))
        return;
    if (!state.mouseSeen) {
        state.lastCursor = now;
        state.mouseSeen = true;
        return;
    }
    state.mouseTravel += travelBetween(state.lastCursor.x, state.lastCursor.y, now.x, now.y);
    state.lastCursor = now;
    if (travelEndsSaver(state.mouseTravel))
        postQuitMessage(0);
}

// The part of each monitor the window covers, in the window's own
// coordinates; one view over the whole window where it covers none.
void placeMonitorViews()
{
    const int64_t width = saverView.windowWidth;
    const int64_t height = saverView.windowHeight;
    Point origin;
    const MonitorLayout layout = readMonitorLayout();
    saverWindowState.refreshHz = layout.refreshHz;
    std::vector<ViewPlace> places;
    if (clientToScreen(saverWindowState.window, origin))
        for (const MonitorArea& m : layout.monitors) {
            const int64_t left = std::max<int64_t>(m.x - origin.x, 0);
            const int64_t top = std::max<int64_t>(m.y - origin.y, 0);
            const int64_t right = std::min<int64_t>(m.x - origin.x + m.width, width);
            const int64_t bottom = std::min<int64_t>(m.y - origin.y + m.height, height);
            if (right <= left || bottom <= top)
                continue;
            ViewPlace& p = places.emplace_back();
            p.x = int32_t(left);
            p.y = int32_t(top);
            p.width = uint32_t(right - left);
            p.height = uint32_t(bottom - top);
            p.drawableWidth = uint32_t(width);
            p.drawableHeight = uint32_t(height);
        }
    if (places.empty())
        resizeView(uint32_t(width), int32_t(height));
    else
        placeViews(places.data(), uint32_t(places.size()));
}

void followWindowSize(uint32_t width, int32_t height)
{
    if (!saverWindowState.showsMonitors || height <= 0) {
        resizeView(width, height);
        return;
    }
    saverView.windowWidth = width;
    saverView.windowHeight = uint32_t(height);
    placeMonitorViews();
}

}  // namespace

void showEveryMonitor()
{
    saverWindowState.showsMonitors = true;
    followMonitorChanges();
    placeMonitorViews();
}

bool openWindow(const char* title, uint32_t width, uint32_t height, uint8_t bits)
{
    SaverWindowState& state = saverWindowState;
    state.moduleInstance = moduleHandle();
    if (!registerSaverClass()) {
        messageBox(nullptr, "Failed To Register The Window Class.", "ERROR", kErrorStyle);
        return false;
    }
    showCursor(false);

    Rect rect;
    rect.right = static_cast<int32_t>(width);
    rect.bottom = static_cast<int32_t>(height);
    adjustWindowRect(rect, WS_POPUP, false, kExtendedStyle);
    state.window = createWindow(kExtendedStyle, kClassName, title, kWindowStyle, 0, 0,
                                rect.right - rect.left, rect.bottom - rect.top, nullptr,
                                state.moduleInstance);
    if (state.window == nullptr)
        return failOpening(kWindowCreationError);

    const PixelFormatDescriptor request = pixelFormatRequest(bits);
    state.deviceContext = acquireDeviceContext(state.window);
    if (state.deviceContext == nullptr)
        return failOpening("Can't Create A GL Device Context.");
    const int format = choosePixelFormat(state.deviceContext, request);
    if (format == 0)
        return failOpening("Can't Find A Suitable PixelFormat.");
    if (!setPixelFormat(state.deviceContext, format, request))
        return failOpening("Can't Set The PixelFormat.");
    state.renderingContext = createGlContext(state.deviceContext);
    if (state.renderingContext == nullptr)
        return failOpening("Can't Create A GL Rendering Context.");
    if (!makeGlContextCurrent(state.deviceContext, state.renderingContext))
        return failOpening("Can't Activate The GL Rendering Context.");
    useNewGlContext();
    chooseTrails(probeBackBufferKept(state.deviceContext), false);

    showWindow(state.window, SW_SHOW);
    setForegroundWindow(state.window);
    setFocus(state.window);
    resizeView(width, static_cast<int32_t>(height));
    setScreenSaverRunning(true);
    return true;
}

void closeWindow()
{
    SaverWindowState& state = saverWindowState;
    if (state.renderingContext != nullptr) {
        if (!makeGlContextCurrent(nullptr, nullptr))
            reportShutdownError("Release Of DC And RC Failed.");
        if (!deleteGlContext(state.renderingContext))
            reportShutdownError("Release Rendering Context Failed.");
        state.renderingContext = nullptr;
    }
    if (state.deviceContext != nullptr && !releaseDeviceContext(state.window, state.deviceContext))
        reportShutdownError("Release Device Context Failed.");
    state.deviceContext = nullptr;
    if (state.window != nullptr && !destroyWindow(state.window))
        reportShutdownError("Could Not Release hWnd.");
    state.window = nullptr;
    if (!unregisterWindowClass(kClassName, state.moduleInstance))
        reportShutdownError("Could Not Unregister Class.");
    setScreenSaverRunning(false);
}

namespace {

// Topmost, over the virtual screen as it now is: every monitor (on X11 the
// X screen, on Windows the rectangle around the monitors, which may start
// left of or above the primary one).
void placeOverScreen(WindowHandle window)
{
    // One pixel short of the screen's height: the saver's own proportions.
    const int width = systemMetric(SM_CXVIRTUALSCREEN) + systemMetric(SM_CXBORDER) - 1;
    const int height = systemMetric(SM_CYVIRTUALSCREEN) + systemMetric(SM_CYBORDER) - 2;
    setWindowPosition(window, WINDOW_TOPMOST, systemMetric(SM_XVIRTUALSCREEN),
                      systemMetric(SM_YVIRTUALSCREEN), width, height, 0);
}

}  // namespace

void coverScreen(WindowHandle window)
{
    const uint32_t style = static_cast<uint32_t>(windowLong(window, GWL_STYLE));
    setWindowLong(window, GWL_STYLE, static_cast<int32_t>(style & ~WS_DLGFRAME));
    placeOverScreen(window);
    showCursor(false);
}

LResult windowProcedure(WindowHandle window, uint32_t message, WParam wParam, LParam lParam)
{
    switch (message) {
    case WM_SIZE:
        followWindowSize(lowWord(static_cast<uintptr_t>(lParam)),
                         static_cast<int32_t>(highWord(static_cast<uintptr_t>(lParam))));
        return 0;
    case WM_MOVE:
        // A manager that moves the window without resizing it moves the
        // monitors under it.
        if (saverWindowState.showsMonitors)
            placeMonitorViews();
        return 0;
    case WM_DISPLAYCHANGE:
        // The screen may have grown or shrunk with its monitors: cover it
        // again (a new size comes back as WM_SIZE), then frame every monitor.
        if (saverWindowState.showsMonitors) {
            placeOverScreen(window);
            placeMonitorViews();
        }
        return 0;
    case WM_ACTIVATE:
        saverWindowState.active = highWord(wParam) == 0;
        return 0;
    case WM_ENDSESSION:
        // Windows is logging off or shutting down: end before it ends us.
        if (wParam != 0)
            postQuitMessage(0);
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
        if (wParam < sizeof saverWindowState.keys)
            saverWindowState.keys[wParam] = message == WM_KEYDOWN;
        return 0;
    case WM_MOUSEMOVE:
        trackMouseTravel();
        return 0;
    default:
        return defaultWindowProcedure(window, message, wParam, lParam);
    }
}
