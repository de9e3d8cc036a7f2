// Pixel formats and GL rendering contexts for this layer's windows, over
// GLX (the X11 backend) or WGL (Windows, whose PIXELFORMATDESCRIPTOR the
// descriptor below is, field for field): a format is chosen from a
// descriptor, set once on a window, and a context made for it is made
// current on the window's device context.
#pragma once

#include <cstdint>

struct DeviceContext;
struct RenderContext;  // one GLX or WGL context

// Descriptor flags.
constexpr uint32_t PFD_DOUBLEBUFFER = 0x00000001;
constexpr uint32_t PFD_STEREO = 0x00000002;
constexpr uint32_t PFD_DRAW_TO_WINDOW = 0x00000004;
constexpr uint32_t PFD_DRAW_TO_BITMAP = 0x00000008;
constexpr uint32_t PFD_SUPPORT_OPENGL = 0x00000020;
// Pixel types and layer types.
constexpr uint8_t PFD_TYPE_RGBA = 0;
constexpr uint8_t PFD_TYPE_COLORINDEX = 1;
constexpr uint8_t PFD_MAIN_PLANE = 0;

// A pixel format, requested or described. Bit counts of 0 ask for "none
// needed" (or, for colour, the display's depth).
struct PixelFormatDescriptor {
    uint16_t size = 0;  // sizeof(PixelFormatDescriptor)
    uint16_t version = 0;
    uint32_t flags = 0;
    uint8_t pixelType = PFD_TYPE_RGBA;
    uint8_t colorBits = 0;
    uint8_t redBits = 0, redShift = 0, greenBits = 0, greenShift = 0;
    uint8_t blueBits = 0, blueShift = 0, alphaBits = 0, alphaShift = 0;
    uint8_t accumBits = 0, accumRedBits = 0, accumGreenBits = 0, accumBlueBits = 0,
            accumAlphaBits = 0;
    uint8_t depthBits = 0, stencilBits = 0, auxBuffers = 0;
    uint8_t layerType = PFD_MAIN_PLANE;
    uint8_t reserved = 0;
    uint32_t layerMask = 0, visibleMask = 0, damageMask = 0;
};
static_assert(sizeof(PixelFormatDescriptor) == 40, "descriptor layout");

// The 1-based number of the format that best matches the request on the
// context's screen (double-buffered RGBA with GL support when asked; colour
// depth nearest to the request; fewest unrequested extras), or 0 for none.
// Of formats alike in all of that, one whose swap copies the back buffer to
// the front (where the GL says so) is preferred.
int choosePixelFormat(DeviceContext* context, const PixelFormatDescriptor& request);
// Fills *description (when not null) for format number `format`; returns the
// number of formats, 0 on failure.
int describePixelFormat(DeviceContext* context, int format, PixelFormatDescriptor* description);
// Gives the context's window that format. A window's format can be set only
// once; setting the same one again succeeds.
bool setPixelFormat(DeviceContext* context, int format, const PixelFormatDescriptor& request);

// A GL context for the window's pixel format; null when it has none or GLX
// refuses.
RenderContext* createGlContext(DeviceContext* context);
// Makes the context current on the window (both null: releases the current
// one). The context must have been made for the window's pixel format.
bool makeGlContextCurrent(DeviceContext* context, RenderContext* renderContext);
// Releases the context first when it is current; false for an unknown one.
bool deleteGlContext(RenderContext* renderContext);
bool swapBuffers(DeviceContext* context);
// Whether the back buffer keeps the last frame across swaps, as the GL
// guarantees it: a format that swaps by copy, or a buffer age of 1 after one
// swap. Call once, with the window's context current and nothing drawn yet:
// the probe may swap once, showing black.
bool probeBackBufferKept(DeviceContext* context);

// Asks that each swap of the context's window wait for `interval` refreshes
// of the monitor (1: one frame a refresh; 0: swaps never wait), with the
// window's context current. True when the GL says the swaps now do as asked;
// false when it has no swap control or says they do not (a virtual server's
// GL), and the program must pace its frames itself.
bool setSwapInterval(DeviceContext* context, int interval);

// Address of a GL entry point, from the GLX implementation; null when unknown.
void* glProcAddress(const char* name);
