/*
 * Draws a quad that fills the viewport whatever its size: under identity matrices the corners at
 * -1 and 1 are already the edges of clip space.
 */
#include "gl/viewport_quad.h"

#include <GL/gl.h>

namespace {

struct Corner {
    GLint x, y;
    bool farS, farT;  // takes the far texture coordinate on s, on t
};
constexpr Corner kCorners[] = {{-1, -1, false, false}, {1, -1, true, false}, {1, 1, true, true}, {-1, 1, false, true}};

void loadIdentity(GLenum mode)
{
    glMatrixMode(mode);
    glPushMatrix();
    glLoadIdentity();
}

}  // namespace

void drawViewportQuad(const ViewportQuad& quad)
{
    loadIdentity(GL_MODELVIEW);
    loadIdentity(GL_PROJECTION);
    if (quad.colour != nullptr)
        glColor4f(quad.colour[0], quad.colour[1], quad.colour[2], quad.colour[3]);
    glBegin(GL_QUADS);
    for (const Corner& c : kCorners) {
        // glVertex2i latches the current texture coordinate, so this comes first. For a
        // textureCorner of (0.75, 0.5), corner (1, -1) gets (0.75, 0).
        if (quad.textureCorner != nullptr)
            glTexCoord2f(c.farS ? quad.textureCorner[0] : 0.0f, c.farT ? quad.textureCorner[1] : 0.0f);
        glVertex2i(c.x, c.y);
    }
    glEnd();
    glPopMatrix();  // the projection, still the current mode
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}
