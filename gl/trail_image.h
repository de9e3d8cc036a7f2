// TrailImage: the last frame, carried across buffer swaps by one of two
// schemes.
//
// The trails need each frame to start from the one before. Unless the GL
// guarantees it (a pixel format that swaps by copy, or a buffer age of 1),
// neither GLX nor the drivers promise what the back buffer holds after a
// swap (Mesa may hand out a fresh or a recycled buffer). So under the copy
// scheme the frame keeps its own copy: capture() copies the finished back
// buffer into a viewport-sized texture right before the swap, and restore()
// draws it back, pixel for pixel, at the start of the next frame, before the
// fade darkens it. Under the kept scheme the back buffer already holds the
// last frame: restore() only blackens a new or resized viewport, as the copy
// scheme's fresh texture does, and capture() does nothing. Either way a
// frame starts from exactly the same pixels.
//
// Both leave the GL state as they found it (attribute stack for enables,
// texture bindings, environment and colour; matrix stack for the matrices),
// so the shader state cache stays right about what is bound and enabled.
#pragma once

#include <GL/gl.h>

#include <cstdint>

enum class TrailScheme : uint8_t { Copy, Kept };

struct TrailSchemeInputs {
    const char* setting = nullptr;  // MORVA_TRAILS: "copy" or "kept" forces one
    bool backBufferKept = false;    // the GL guarantees the back buffer across swaps
    bool drawnOver = false;         // something is drawn over each frame before its swap
};

// The cheapest scheme the GL guarantees: kept where the back buffer survives
// the swap and nothing is drawn over the frame (it would stay in the trails),
// else copy. A setting of "copy" or "kept" wins; any other is ignored.
TrailScheme chooseTrailScheme(const TrailSchemeInputs& inputs);
const char* trailSchemeName(TrailScheme scheme);

// Move-only: the texture has one owner, and a moved-from image holds none
// (it starts from black, as a new one does). Nothing is deleted on
// destruction, since the context may be gone by then: discard() does that.
class TrailImage {
public:
    TrailScheme scheme = TrailScheme::Copy;

    TrailImage() = default;
    TrailImage(const TrailImage&) = delete;
    TrailImage& operator=(const TrailImage&) = delete;
    TrailImage(TrailImage&& other) noexcept { takeFrom(other); }
    // The image moved over is discarded first, in the current context.
    TrailImage& operator=(TrailImage&& other) noexcept
    {
        if (this != &other) {
            release();
            takeFrom(other);
        }
        return *this;
    }

    // Sizes the texture to the current viewport (a new or resized viewport
    // starts from black), then draws the kept image over the viewport.
    void restore();
    // Copies the viewport of the back buffer into the texture.
    void capture();
    // The context is gone: forget the texture name without deleting it.
    void forget();
    // The image is no longer wanted (its view is gone): deletes the texture
    // in the current context.
    void discard();

    // Copy scheme: false when the GL cannot hold a viewport-sized texture;
    // the trails are then left to whatever the driver keeps in the back buffer.
    bool available() const { return texture != 0; }
    // Switches scheme; the next restore() starts the viewport from black.
    void use(TrailScheme newScheme);

private:
    void takeFrom(TrailImage& other)
    {
        scheme = other.scheme;
        texture = other.texture;
        x = other.x;
        y = other.y;
        width = other.width;
        height = other.height;
        textureWidth = other.textureWidth;
        textureHeight = other.textureHeight;
        tried = other.tried;
        other.texture = 0;
        other.tried = false;
    }
    bool matchesViewport(const GLint viewport[4]) const;
    void startViewport(const GLint viewport[4]);
    void create(const GLint viewport[4]);
    void release();
    void drawTexturedViewport() const;
    void blackenViewport(const GLint viewport[4]);

    GLuint texture = 0;
    GLint x = 0, y = 0;             // viewport origin in the window
    GLsizei width = 0, height = 0;  // viewport size, the part of the texture in use
    GLsizei textureWidth = 0, textureHeight = 0;
    bool tried = false;             // create() ran for this viewport
};
