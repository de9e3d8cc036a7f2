// The Win32 backend's windows: each call of platform/window.h forwards to
// the Win32 call of the same meaning. Window classes are registered with one
// procedure of ours, which hands every message to the procedure the class
// names (the interface's procedures have their own calling convention and
// handle types).
#include "platform/window.h"

#include <string>
#include <vector>

#include "platform/win32/win32_internal.h"

const WindowHandle WINDOW_TOP = fromHwnd(HWND_TOP);
const WindowHandle WINDOW_BOTTOM = fromHwnd(HWND_BOTTOM);
const WindowHandle WINDOW_TOPMOST = fromHwnd(HWND_TOPMOST);
const WindowHandle WINDOW_NOTOPMOST = fromHwnd(HWND_NOTOPMOST);

namespace {

struct RegisteredClass {
    std::string name;
    WindowProcedure procedure;
};
// The classes this program registered, for createWindow to find their
// procedures by name. Only the thread that makes windows touches it.
std::vector<RegisteredClass> registeredClasses;

// The procedure travels in CreateWindowExA's creation parameter and is kept
// in the window's user data from WM_NCCREATE on. What comes before it
// (WM_GETMINMAXINFO) has the default handling, as no procedure of ours
// could act on a window that is not made yet.
LRESULT CALLBACK handToProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        const auto* creation = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        SetWindowLongPtrA(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(creation->lpCreateParams));
    }
    const auto procedure =
        reinterpret_cast<WindowProcedure>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (procedure == nullptr)
        return DefWindowProcA(window, message, wParam, lParam);
    return procedure(fromHwnd(window), message, wParam, lParam);
}

HINSTANCE toInstance(ModuleHandle instance)
{
    return static_cast<HINSTANCE>(const_cast<void*>(instance));
}

}  // namespace

WindowProcedure procedureOfClass(const char* className)
{
    for (const RegisteredClass& c : registeredClasses)
        if (c.name == className)
            return c.procedure;
    return nullptr;
}

bool registerWindowClass(const WindowClass& windowClass)
{
    if (windowClass.procedure == nullptr || windowClass.name == nullptr)
        return false;
    WNDCLASSA w = {};
    w.style = windowClass.style;
    w.lpfnWndProc = handToProcedure;
    w.cbClsExtra = windowClass.classExtraBytes;
    w.cbWndExtra = windowClass.windowExtraBytes;
    w.hInstance = toInstance(windowClass.instance);
    w.hIcon = windowClass.icon != 0 ? LoadIconA(nullptr, MAKEINTRESOURCEA(windowClass.icon)) : nullptr;
    w.hCursor = windowClass.cursor != 0 ? LoadCursorA(nullptr, MAKEINTRESOURCEA(windowClass.cursor))
                                        : nullptr;
    w.hbrBackground = static_cast<HBRUSH>(const_cast<void*>(windowClass.background));
    w.lpszMenuName = windowClass.menuName;
    w.lpszClassName = windowClass.name;
    if (RegisterClassA(&w) == 0)
        return false;
    registeredClasses.push_back({windowClass.name, windowClass.procedure});
    return true;
}

bool unregisterWindowClass(const char* name, ModuleHandle instance)
{
    if (UnregisterClassA(name, toInstance(instance)) == 0)
        return false;
    for (auto c = registeredClasses.begin(); c != registeredClasses.end(); ++c)
        if (c->name == name) {
            registeredClasses.erase(c);
            break;
        }
    return true;
}

bool adjustWindowRect(Rect& rect, uint32_t style, bool hasMenu, uint32_t extendedStyle)
{
    RECT r = {rect.left, rect.top, rect.right, rect.bottom};
    if (!AdjustWindowRectEx(&r, style, hasMenu, extendedStyle))
        return false;
    rect = {r.left, r.top, r.right, r.bottom};
    return true;
}

WindowHandle createWindow(uint32_t extendedStyle, const char* className, const char* title,
                          uint32_t style, int32_t x, int32_t y, int32_t width, int32_t height,
                          WindowHandle parent, ModuleHandle instance)
{
    const WindowProcedure procedure = procedureOfClass(className);
    if (procedure == nullptr)
        return nullptr;
    return fromHwnd(CreateWindowExA(extendedStyle, className, title, style, x, y, width, height,
                                    toHwnd(parent), nullptr, toInstance(instance),
                                    reinterpret_cast<void*>(procedure)));
}

bool destroyWindow(WindowHandle window) { return DestroyWindow(toHwnd(window)) != 0; }
bool isWindow(WindowHandle window) { return IsWindow(toHwnd(window)) != 0; }
// Only the thread that made a window can destroy it on Windows.
bool windowDestroyedElsewhere(WindowHandle) { return false; }

bool showWindow(WindowHandle window, int command)
{
    return ShowWindow(toHwnd(window), command) != 0;
}

bool setForegroundWindow(WindowHandle window) { return SetForegroundWindow(toHwnd(window)) != 0; }
WindowHandle setFocus(WindowHandle window) { return fromHwnd(SetFocus(toHwnd(window))); }

int32_t windowLong(WindowHandle window, int index) { return GetWindowLongA(toHwnd(window), index); }

int32_t setWindowLong(WindowHandle window, int index, int32_t value)
{
    return SetWindowLongA(toHwnd(window), index, value);
}

bool setWindowPosition(WindowHandle window, WindowHandle insertAfter, int32_t x, int32_t y,
                       int32_t width, int32_t height, uint32_t flags)
{
    return SetWindowPos(toHwnd(window), toHwnd(insertAfter), x, y, width, height, flags) != 0;
}

bool clientToScreen(WindowHandle window, Point& point)
{
    POINT p = {point.x, point.y};
    if (!ClientToScreen(toHwnd(window), &p))
        return false;
    point = {p.x, p.y};
    return true;
}

DeviceContext* acquireDeviceContext(WindowHandle window) { return fromHdc(GetDC(toHwnd(window))); }

bool releaseDeviceContext(WindowHandle window, DeviceContext* context)
{
    return ReleaseDC(toHwnd(window), toHdc(context)) == 1;
}

int deviceCapability(DeviceContext* context, int index)
{
    return GetDeviceCaps(toHdc(context), index);
}

int systemMetric(int index) { return GetSystemMetrics(index); }
int showCursor(bool show) { return ShowCursor(show); }

bool cursorPosition(Point& position)
{
    POINT p;
    if (!GetCursorPos(&p))
        return false;
    position = {p.x, p.y};
    return true;
}

bool setCursorPosition(int32_t x, int32_t y) { return SetCursorPos(x, y) != 0; }
