#include "xscreensaver/frame_rate.h"

#include <GL/gl.h>

#include <cstdio>

#include "gl/render_device.h"

namespace {

constexpr double kMeasuringSpan = 1.0;  // seconds between two updates of the text

// Bold and large enough to read on a full screen where the server has such a
// font; every X server has "fixed".
const char* const kOverlayFonts[] = {
    "-*-helvetica-bold-r-normal-*-*-180-*-*-p-*-iso8859-1",
    "-*-courier-bold-r-normal-*-*-180-*-*-m-*-iso8859-1",
    "-misc-fixed-bold-r-normal--18-*-*-*-c-*-iso8859-1",
    "9x15bold",
    "fixed",
    nullptr,
};

constexpr int kMargin = 10;  // pixels from the viewport's left and bottom edges
constexpr int kPadding = 4;  // pixels of box around the text
constexpr GLfloat kTextGrey = 1.0f;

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

void FrameRateCounter::frameShown(double seconds)
{
    if (!started_) {
        started_ = true;
        spanStart_ = seconds;
        framesInSpan_ = 0;
        return;
    }
    ++framesInSpan_;
    const double span = seconds - spanStart_;
    if (span < kMeasuringSpan)
        return;
    char text[32];
    std::snprintf(text, sizeof text, "%.1f FPS", framesInSpan_ / span);
    text_ = text;
    spanStart_ = seconds;
    framesInSpan_ = 0;
}

bool FrameRateOverlay::open() { return openGlTextFont(kOverlayFonts, font_); }

void FrameRateOverlay::draw(const std::string& text) const
{
    if (font_.listBase == 0 || text.empty())
        return;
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
    // Bitmaps are textured like any fragment: no unit may stay on.
    renderDevice.disableTexturing();
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, viewport[2], 0, viewport[3], -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();

    const int width = glTextWidth(font_, text.c_str());
    const int height = font_.ascent + font_.descent;
    drawBox(kMargin, kMargin, kMargin + width + 2 * kPadding, kMargin + height + 2 * kPadding);
    glColor3f(kTextGrey, kTextGrey, kTextGrey);
    glRasterPos2i(kMargin + kPadding, kMargin + kPadding + font_.descent);
    glListBase(font_.listBase);
    glCallLists(static_cast<GLsizei>(text.size()), GL_UNSIGNED_BYTE, text.data());

    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glPopAttrib();
}

void FrameRateOverlay::close() { closeGlTextFont(font_); }
