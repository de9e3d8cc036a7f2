#include "hosts/xscreensaver/frame_rate.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "gl/text_panel.h"

namespace {

constexpr double kMeasuringSpan = 1.0;  // seconds between two updates of the text

// Bold and large enough to read on a full screen where the server has such a
// font, asked for by pixel size (%d) so that it can follow the screen's
// resolution: scalable outline fonts and the scalable form of "fixed" come
// in any size. The last two have one size only; every X server has "fixed".
const char* const kSizedOverlayFonts[] = {
    "-*-helvetica-bold-r-normal--%d-*-*-*-p-*-iso8859-1",
    "-*-courier-bold-r-normal--%d-*-*-*-m-*-iso8859-1",
    "-misc-fixed-bold-r-normal--%d-*-*-*-c-*-iso8859-1",
};
const char* const kFixedSizeOverlayFonts[] = {"9x15bold", "fixed"};

constexpr int kTextPixels = 18;  // the font's pixel size at 96 dpi
constexpr int kMargin = 10;      // pixels from the viewport's left and bottom edges, at 96 dpi
constexpr int kPadding = 4;      // pixels of box around the text, at 96 dpi
constexpr float kTextGrey = 1.0f;
constexpr double kUsualDpi = 96;
constexpr double kLargestScale = 4;

int scaled(int pixels, double scale) { return static_cast<int>(std::lround(pixels * scale)); }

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

double overlayScale(double dpi) { return std::clamp(dpi / kUsualDpi, 1.0, kLargestScale); }

bool FrameRateOverlay::open(double scale)
{
    std::vector<std::string> names;
    for (const char* pattern : kSizedOverlayFonts) {
        char name[128];
        std::snprintf(name, sizeof name, pattern, scaled(kTextPixels, scale));
        names.emplace_back(name);
    }
    names.insert(names.end(), std::begin(kFixedSizeOverlayFonts), std::end(kFixedSizeOverlayFonts));
    std::vector<const char*> list;
    for (const std::string& name : names)
        list.push_back(name.c_str());
    list.push_back(nullptr);
    margin_ = scaled(kMargin, scale);
    padding_ = scaled(kPadding, scale);
    return openGlTextFont(list.data(), font_);
}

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
    panel.margin = margin_;
    panel.padding = padding_;
    panel.grey = kTextGrey;
    drawTextPanel(panel);
}

void FrameRateOverlay::close() { closeGlTextFont(font_); }
