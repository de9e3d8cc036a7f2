#include "xscreensaver/frame_rate.h"

#include <cstdio>

#include "gl/text_panel.h"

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
constexpr float kTextGrey = 1.0f;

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
    TextPanel panel;
    panel.text = text.data();
    panel.length = text.size();
    panel.textWidth = glTextWidth(font_, text.c_str());
    panel.ascent = font_.ascent;
    panel.descent = font_.descent;
    panel.listBase = font_.listBase;
    panel.margin = kMargin;
    panel.padding = kPadding;
    panel.grey = kTextGrey;
    drawTextPanel(panel);
}

void FrameRateOverlay::close() { closeGlTextFont(font_); }
