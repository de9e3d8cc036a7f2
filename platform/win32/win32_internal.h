// The one home of <windows.h>: the Win32 backend's files include it through
// this header, and nothing outside platform/win32/ sees it (its macros would
// rename the interface's own Win32-named constants and functions). Also the
// casts between the interface's opaque handles and Win32's, which are the
// same values: a WindowHandle is an HWND, a DeviceContext* an HDC, a
// RenderContext* an HGLRC.
#pragma once

// Include this after every platform/ header: <windows.h> defines many of
// the interface's constant names (WM_SIZE, IDOK...) as macros of the same
// values, which would break the declarations that come after it.
#include "platform/messages.h"

// The build defines these three for mingw's gl.h, so that it does without
// <windows.h>; <windows.h> defines them its own way.
#undef WINGDIAPI
#undef APIENTRY
#undef CALLBACK
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

struct DeviceContext;
struct RenderContext;

inline HWND toHwnd(WindowHandle window) { return reinterpret_cast<HWND>(window); }
inline WindowHandle fromHwnd(HWND window) { return reinterpret_cast<WindowHandle>(window); }
inline HDC toHdc(DeviceContext* context) { return reinterpret_cast<HDC>(context); }
inline DeviceContext* fromHdc(HDC context) { return reinterpret_cast<DeviceContext*>(context); }
inline HGLRC toHglrc(RenderContext* context) { return reinterpret_cast<HGLRC>(context); }
inline RenderContext* fromHglrc(HGLRC context) { return reinterpret_cast<RenderContext*>(context); }

// The interface's message values are Win32's own, so they pass unchanged.
static_assert(sizeof(WParam) == sizeof(WPARAM) && sizeof(LParam) == sizeof(LPARAM) &&
                  sizeof(LResult) == sizeof(LRESULT),
              "message parameters are Win32's");
static_assert(sizeof(Point) == sizeof(POINT), "a point is Win32's POINT");

// The procedure a window of this backend's classes sends its messages to,
// as its class was registered with (window.cpp).
WindowProcedure procedureOfClass(const char* className);
