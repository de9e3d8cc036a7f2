// The Win32 backend's pixel formats and GL contexts: WGL, whose descriptor
// the interface's PixelFormatDescriptor is field for field.
#include "platform/gl_context.h"

#include <cstddef>
#include <cstring>

#include "platform/win32/win32_internal.h"

static_assert(sizeof(PixelFormatDescriptor) == sizeof(PIXELFORMATDESCRIPTOR) &&
                  offsetof(PixelFormatDescriptor, flags) == offsetof(PIXELFORMATDESCRIPTOR, dwFlags) &&
                  offsetof(PixelFormatDescriptor, depthBits) ==
                      offsetof(PIXELFORMATDESCRIPTOR, cDepthBits) &&
                  offsetof(PixelFormatDescriptor, layerMask) ==
                      offsetof(PIXELFORMATDESCRIPTOR, dwLayerMask) &&
                  offsetof(PixelFormatDescriptor, damageMask) ==
                      offsetof(PIXELFORMATDESCRIPTOR, dwDamageMask),
              "the descriptor is WGL's");

namespace {

PIXELFORMATDESCRIPTOR toWgl(const PixelFormatDescriptor& descriptor)
{
    PIXELFORMATDESCRIPTOR wgl;
    std::memcpy(static_cast<void*>(&wgl), static_cast<const void*>(&descriptor), sizeof wgl);
    return wgl;
}

using SwapIntervalExt = BOOL(WINAPI*)(int);
using GetSwapIntervalExt = int(WINAPI*)(void);

template <typename Function>
Function wglEntryPoint(const char* name)
{
    return reinterpret_cast<Function>(reinterpret_cast<void*>(wglGetProcAddress(name)));
}

}  // namespace

int choosePixelFormat(DeviceContext* context, const PixelFormatDescriptor& request)
{
    const PIXELFORMATDESCRIPTOR wgl = toWgl(request);
    return ChoosePixelFormat(toHdc(context), &wgl);
}

int describePixelFormat(DeviceContext* context, int format, PixelFormatDescriptor* description)
{
    PIXELFORMATDESCRIPTOR wgl = {};
    const int count = DescribePixelFormat(toHdc(context), format, sizeof wgl, &wgl);
    if (count != 0 && description != nullptr)
        std::memcpy(static_cast<void*>(description), static_cast<const void*>(&wgl), sizeof wgl);
    return count;
}

bool setPixelFormat(DeviceContext* context, int format, const PixelFormatDescriptor& request)
{
    // Windows refuses a second SetPixelFormat even with the same format.
    if (GetPixelFormat(toHdc(context)) == format)
        return true;
    const PIXELFORMATDESCRIPTOR wgl = toWgl(request);
    return SetPixelFormat(toHdc(context), format, &wgl) != 0;
}

RenderContext* createGlContext(DeviceContext* context)
{
    return fromHglrc(wglCreateContext(toHdc(context)));
}

bool makeGlContextCurrent(DeviceContext* context, RenderContext* renderContext)
{
    return wglMakeCurrent(toHdc(context), toHglrc(renderContext)) != 0;
}

bool deleteGlContext(RenderContext* renderContext)
{
    if (renderContext == nullptr)
        return false;
    if (wglGetCurrentContext() == toHglrc(renderContext))
        wglMakeCurrent(nullptr, nullptr);
    return wglDeleteContext(toHglrc(renderContext)) != 0;
}

bool swapBuffers(DeviceContext* context) { return SwapBuffers(toHdc(context)) != 0; }

// WGL says it in the format: PFD_SWAP_COPY. A format that does not (most
// do not; exchange or undefined) gets the trail image instead.
bool probeBackBufferKept(DeviceContext* context)
{
    PIXELFORMATDESCRIPTOR wgl = {};
    const int format = GetPixelFormat(toHdc(context));
    return format != 0 && DescribePixelFormat(toHdc(context), format, sizeof wgl, &wgl) != 0 &&
           (wgl.dwFlags & PFD_SWAP_COPY) != 0;
}

bool setSwapInterval(DeviceContext*, int interval)
{
    if (wglGetCurrentContext() == nullptr)
        return false;
    const auto set = wglEntryPoint<SwapIntervalExt>("wglSwapIntervalEXT");
    if (set == nullptr || !set(interval))
        return false;
    const auto get = wglEntryPoint<GetSwapIntervalExt>("wglGetSwapIntervalEXT");
    return get == nullptr || get() == interval;
}

// wglGetProcAddress knows the extensions and what came after GL 1.1; the
// GL 1.1 functions are opengl32's own exports. Some drivers answer 1, 2, 3
// or -1 for a name they do not know.
void* glProcAddress(const char* name)
{
    const PROC extension = wglGetProcAddress(name);
    const auto value = reinterpret_cast<intptr_t>(extension);
    if (extension != nullptr && value != 1 && value != 2 && value != 3 && value != -1)
        return reinterpret_cast<void*>(extension);
    const HMODULE gl = GetModuleHandleA("opengl32.dll");
    return gl != nullptr ? reinterpret_cast<void*>(GetProcAddress(gl, name)) : nullptr;
}
