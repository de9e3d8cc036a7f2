/*
 * Draws one line of text from display lists over a filled box, in a temporary projection where one
 * unit is one pixel of the current viewport. The matrix pushes and pops nest inside the attribute
 * push, whose pop also brings back the caller's matrix mode.
 */
#include "gl/text_panel.h"

#include <GL/gl.h>

#include "gl/render_device.h"

namespace {

void drawBox(int left, int bottom, int right, int top)
{
    glColor3f(0.0f, 0.0f, 0.0f);
    glBegin(GL_QUADS);
    glVertex2i(left, bottom);
    glVertex2i(right, bottom);
    glVertex2i(right, top);
    glVertex2i(left, top);
    glEnd();
}

}  // namespace

void drawTextPanel(const TextPanel& panel)
{
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);

    glPushAttrib(GL_ENABLE_BIT | GL_TEXTURE_BIT | GL_CURRENT_BIT | GL_COLOR_BUFFER_BIT |
                 GL_TRANSFORM_BIT | GL_POLYGON_BIT | GL_LIST_BIT);
    glDisable(GL_BLEND);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_FOG);
    glDisable(GL_CULL_FACE);
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    renderDevice.disableTexturing();
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, viewport[2], 0, viewport[3], -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();

    const int left = panel.margin;
    const int bottom = panel.margin;
    const int height = panel.ascent + panel.descent;
    // With margin 8, padding 4, ascent 11, descent 3 and a 100-pixel text, the box runs from 8 to
    // 116 across and 8 to 30 up, and the baseline lies at y = 15.
    drawBox(left, bottom, left + panel.textWidth + 2 * panel.padding, bottom + height + 2 * panel.padding);
    // The colour has to come before glRasterPos2i, which latches it for the bitmaps that follow.
    glColor3f(panel.grey, panel.grey, panel.grey);
    glRasterPos2i(left + panel.padding, bottom + panel.padding + panel.descent);
    glListBase(panel.listBase);
    glCallLists(static_cast<GLsizei>(panel.length), GL_UNSIGNED_BYTE, panel.text);

    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glPopAttrib();
}
