// RenderDevice: the renderer-wide settings object. It carries the texture
// size limit and the multitexture entry point (the one place that says
// whether units can be selected, and selects them), reports GL errors in
// words, draws the frame's fade overlay, and shuts the media library down at
// exit.
// It is the last global constructed and so the first destroyed: SDL_Quit
// runs before the texture records free their images.
#pragma once

#include <cstdint>

#include <GL/gl.h>
#include <GL/glext.h>

class RenderDevice {
public:
    uint32_t maxTextureWidth = 512;
    uint32_t maxTextureHeight = 512;
    uint8_t multitextureAvailable = 0;
    PFNGLACTIVETEXTUREARBPROC activeTexture = nullptr;

    RenderDevice() = default;
    ~RenderDevice();
    RenderDevice(const RenderDevice&) = delete;
    RenderDevice& operator=(const RenderDevice&) = delete;

    // One line on standard error: "OpenGL error code <n> : <text>".
    void reportGlError(GLenum code);
    // Optional clear, then a black quad of the given alpha over the whole
    // viewport; matrices, matrix mode and texture/lighting state are restored,
    // and depth testing is left on.
    void fadeScreen(float alpha, GLbitfield clearMask);
    // With a current context: takes glActiveTextureARB from lookup when the
    // driver lists GL_ARB_multitexture. Returns multitextureAvailable.
    bool loadMultitexture(void* (*lookup)(const char* name));
    // True when glActiveTextureARB can be called.
    bool multitextureReady() const { return multitextureAvailable != 0 && activeTexture != nullptr; }
    // Makes texture unit `unit` (0 for GL_TEXTURE0_ARB) the active unit;
    // only when multitextureReady().
    void selectUnit(uint32_t unit) const { activeTexture(GL_TEXTURE0_ARB + unit); }
    // With a current context: whether GL_EXTENSIONS names the extension as a
    // whole word (a longer name that merely starts with it does not count).
    static bool hasExtension(const char* name);
    // With a current context: whether the GL can draw a window of this size,
    // its largest viewport (GL_MAX_VIEWPORT_DIMS). A driver has no
    // framebuffer beyond it, and drawing into such a window fails or
    // crashes. When it cannot, one line on standard error says so.
    static bool windowFits(uint32_t width, uint32_t height);
    // Switches 2D texturing off on every unit the shaders may have switched
    // on (units 0 and 1), leaving unit 0 active; for use inside an attribute
    // push of GL_ENABLE_BIT or GL_TEXTURE_BIT, whose pop brings them back.
    void disableTexturing();
};

extern RenderDevice renderDevice;
