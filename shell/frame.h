// Frame composition: one frame of the saver, drawn into the back buffer by
// the main loop on every idle pass while the window is active. Nothing is
// cleared; the previous image is darkened so moving surfaces leave trails.
#pragma once

#include <cstdint>

extern double animTime;    // animation clock, +0.01 per frame; Tab rewinds it
extern uint32_t frameCount;  // frames drawn; selects the caustics frame

void drawFrame();
