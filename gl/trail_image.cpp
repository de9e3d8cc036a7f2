/*
 * Hands one frame's pixels on to the next. At the start of a frame restore() compares the GL
 * viewport with the one last served; a difference makes a new black texture or clears the
 * viewport, depending on the scheme. capture() relies on the texture and rectangle that restore()
 * left behind, so under the copy scheme it has to follow a restore() in the same context. Clearing
 * the tried flag makes the next restore() start over.
 */
#include "gl/trail_image.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include <GL/glext.h>

#include "gl/render_device.h"
#include "gl/viewport_quad.h"

namespace {

bool allowsAnyTextureSize()
{
    // atoi stops at the first dot, so "1.4" gives 1 and the extension decides; a null version
    // string ends up there too.
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    return (version && std::atoi(version) >= 2) || RenderDevice::hasExtension("GL_ARB_texture_non_power_of_two");
}

GLsizei nextPowerOfTwo(GLsizei n)
{
    // 800 gives 1024, while 512 is already a power of two and stays 512.
    GLsizei p = 1;
    while (p < n)
        p <<= 1;
    return p;
}

struct SchemeName {
    TrailScheme scheme;
    const char* name;
};
constexpr SchemeName kSchemeNames[] = {{TrailScheme::Copy, "copy"}, {TrailScheme::Kept, "kept"}};

}  // namespace

TrailScheme chooseTrailScheme(const TrailSchemeInputs& inputs)
{
    if (inputs.setting != nullptr)
        for (const SchemeName& entry : kSchemeNames)
            if (std::strcmp(inputs.setting, entry.name) == 0)
                return entry.scheme;
    return inputs.backBufferKept && !inputs.drawnOver ? TrailScheme::Kept : TrailScheme::Copy;
}

const char* trailSchemeName(TrailScheme scheme)
{
    for (const SchemeName& entry : kSchemeNames)
        if (entry.scheme == scheme)
            return entry.name;
    return "?";
}

void TrailImage::use(TrailScheme newScheme)
{
    if (newScheme != scheme)
        tried = false;  // start again from black, and size the texture afresh
    scheme = newScheme;
}

bool TrailImage::matchesViewport(const GLint viewport[4]) const
{
    return tried && viewport[0] == x && viewport[1] == y && viewport[2] == width &&
           viewport[3] == height;
}

void TrailImage::release()
{
    if (texture)
        glDeleteTextures(1, &texture);
    texture = 0;
}

// Drops the old texture and takes the viewport as the one now served.
void TrailImage::startViewport(const GLint viewport[4])
{
    release();
    // Set before anything can fail, so a viewport whose texture cannot be made is not attempted
    // again every frame.
    tried = true;
    x = viewport[0];
    y = viewport[1];
    width = viewport[2];
    height = viewport[3];
}

void TrailImage::create(const GLint viewport[4])
{
    startViewport(viewport);
    if (width <= 0 || height <= 0)
        return;

    const bool anySize = allowsAnyTextureSize();
    // Without free sizes an 800 x 600 viewport gets a 1024 x 1024 texture, and it is these rounded
    // sizes that must pass the limit below.
    textureWidth = anySize ? width : nextPowerOfTwo(width);
    textureHeight = anySize ? height : nextPowerOfTwo(height);
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    if (textureWidth > maxSize || textureHeight > maxSize)
        return;

    // Black, so that a new window starts dark whatever the driver's first
    // back buffer holds.
    const std::vector<GLubyte> black(size_t(textureWidth) * size_t(textureHeight) * 4, 0);
    // An error someone else left pending must not pass for this upload's.
    while (glGetError() != GL_NO_ERROR) {
    }
    // The pop rebinds the caller's texture; the filters and wrap modes stay with the new texture
    // object, which was not bound at the push.
    glPushAttrib(GL_TEXTURE_BIT);
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, textureWidth, textureHeight, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, black.data());
    glPopAttrib();
    if (glGetError() != GL_NO_ERROR)  // out of texture memory: do without
        release();
}

// With nearest filtering and texel-aligned coordinates every pixel centre
// samples exactly its own texel, so the copy goes back unchanged.
void TrailImage::drawTexturedViewport() const
{
    // 800 x 600 inside 1024 x 1024 gives (0.78125, 0.5859375), which keeps the unused rest of the
    // texture out of the picture.
    const GLfloat corner[2] = {GLfloat(width) / GLfloat(textureWidth),
                               GLfloat(height) / GLfloat(textureHeight)};
    ViewportQuad quad;
    quad.textureCorner = corner;
    drawViewportQuad(quad);
}

// What a fresh copy-scheme texture shows: black over the viewport only.
void TrailImage::blackenViewport(const GLint viewport[4])
{
    startViewport(viewport);
    // glClear ignores the viewport but obeys the scissor box, hence the scissor. The two bits
    // bring back the caller's box, test, colour mask and clear colour.
    glPushAttrib(GL_COLOR_BUFFER_BIT | GL_SCISSOR_BIT);
    glEnable(GL_SCISSOR_TEST);
    glScissor(x, y, width, height);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glPopAttrib();
}

void TrailImage::restore()
{
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    if (scheme == TrailScheme::Kept) {
        if (!matchesViewport(viewport))
            blackenViewport(viewport);
        return;
    }
    if (!matchesViewport(viewport))
        create(viewport);
    if (!texture)
        return;

    // GL_TRANSFORM_BIT is needed because drawViewportQuad() leaves the matrix mode at model-view.
    glPushAttrib(GL_ENABLE_BIT | GL_TEXTURE_BIT | GL_CURRENT_BIT | GL_COLOR_BUFFER_BIT |
                 GL_TRANSFORM_BIT);
    glDisable(GL_BLEND);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_FOG);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DITHER);
    glDisable(GL_COLOR_LOGIC_OP);
    // Where units can be selected this also leaves unit 0 active, so it must precede the enable,
    // bind and environment calls below, which act on the active unit.
    renderDevice.disableTexturing();  // only the kept image reaches the quad
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture);
    // Replacing takes the texel as it is; modulating would tint it with the current colour.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    drawTexturedViewport();
    glPopAttrib();
}

void TrailImage::capture()
{
    if (scheme == TrailScheme::Kept || !texture)
        return;
    glPushAttrib(GL_TEXTURE_BIT);
    glBindTexture(GL_TEXTURE_2D, texture);
    // Reads from the window at the viewport's origin but writes from texel (0, 0), matching the
    // coordinates drawTexturedViewport() uses.
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, x, y, width, height);
    glPopAttrib();
}

void TrailImage::forget()
{
    // Texture names belong to their context; deleting this number in a later one could destroy an
    // unrelated texture.
    texture = 0;
    tried = false;
}

void TrailImage::discard()
{
    release();
    tried = false;
}
