// TrailImage: the last frame, kept in a texture across buffer swaps.
//
// The trails need each frame to start from the one before, but neither GLX
// nor the drivers promise what the back buffer holds after a swap (Mesa may
// hand out a fresh or a recycled buffer). So the frame keeps its own copy:
// capture() copies the finished back buffer into a viewport-sized texture
// right before the swap, and restore() draws it back, pixel for pixel, at the
// start of the next frame, before the fade darkens it.
//
// Both leave the GL state as they found it (attribute stack for enables,
// texture bindings, environment and colour; matrix stack for the matrices),
// so the shader state cache stays right about what is bound and enabled.
#pragma once

#include <GL/gl.h>

class TrailImage {
public:
    // Sizes the texture to the current viewport (a new or resized viewport
    // starts from black), then draws the kept image over the viewport.
    void restore();
    // Copies the viewport of the back buffer into the texture.
    void capture();
    // The context is gone: forget the texture name without deleting it.
    void forget();

    // False when the GL cannot hold a viewport-sized texture; the trails are
    // then left to whatever the driver keeps in the back buffer.
    bool available() const { return texture != 0; }

private:
    bool matchesViewport(const GLint viewport[4]) const;
    void create(const GLint viewport[4]);
    void release();
    void drawTexturedViewport() const;

    GLuint texture = 0;
    GLint x = 0, y = 0;             // viewport origin in the window
    GLsizei width = 0, height = 0;  // viewport size, the part of the texture in use
    GLsizei textureWidth = 0, textureHeight = 0;
    bool tried = false;             // create() ran for this viewport
};
