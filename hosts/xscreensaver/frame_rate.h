// The frame-rate overlay the bundled GL modules draw with -fps: "N.N FPS" at
// the bottom left, on a black box so it stays legible over any scene.
//
// FrameRateCounter turns the times frames are shown into that text, updated
// about once a second; it is plain arithmetic on the times it is given.
// FrameRateOverlay draws the text over the finished frame. It is drawn after
// the frame has kept its image for the trails and before the swap, so it is
// seen in this frame only and never fades into the next ones. It leaves the
// GL state as it found it, so the shader state cache stays right. Its size
// follows the screen's resolution: 96 dpi draws it at its own size, 192 dpi
// twice as large (overlayScale), as the bundled hacks' overlay grows.
#pragma once

#include <string>

#include "platform/gl_text.h"

class FrameRateCounter {
public:
    // One frame shown at this time (seconds on any steady clock).
    void frameShown(double seconds);
    // "N.N FPS" over the last measuring span; empty until a first span of a
    // second or more has passed.
    const std::string& text() const { return text_; }

private:
    bool started_ = false;
    double spanStart_ = 0;
    int framesInSpan_ = 0;
    std::string text_;
};

// How much larger than at 96 dpi the overlay is drawn on a screen of this
// resolution: dpi / 96, never less than 1 (smaller text would be hard to
// read) nor more than 4.
double overlayScale(double dpi);

class FrameRateOverlay {
public:
    // Needs the window's GL context current. The text's font is asked for at
    // `scale` times its size at 96 dpi, its box and margin likewise. False
    // when no font can be had (the frames are then drawn without the
    // overlay).
    bool open(double scale);
    // Draws the text into the bottom left corner of the current viewport.
    void draw(const std::string& text) const;
    // While the context is still current.
    void close();

private:
    GlTextFont font_;
    int margin_ = 0;
    int padding_ = 0;
};
