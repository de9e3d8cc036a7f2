// A line of bitmap text on a black box at the bottom left of the viewport,
// drawn over a finished frame (the module's frame-rate overlay). The glyphs
// are display lists made elsewhere (platform/'s X fonts); this only draws.
//
// Invariants: everything it changes is restored (attribute and matrix
// stacks), so the GL state cache stays right; texturing is off on every
// unit while it draws, since bitmaps are textured like any fragment.
#pragma once

#include <cstddef>

struct TextPanel {
    const char* text = nullptr;
    size_t length = 0;
    int textWidth = 0;      // pixels, as the font measures the text
    int ascent = 0;         // pixels above the baseline
    int descent = 0;        // pixels below it
    unsigned listBase = 0;  // list of character c is listBase + c
    int margin = 0;         // pixels from the viewport's left and bottom edges
    int padding = 0;        // pixels of box around the text
    float grey = 1.0f;      // of the text
};

void drawTextPanel(const TextPanel& panel);
