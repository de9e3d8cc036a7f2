// Frame composition: one frame of the saver, the scene's step and then each
// view drawn into the back buffer (drawFrame, saver_core.h). The hosts' loops
// draw it: the stand-alone saver's on every idle pass while its window is
// active and the monitor is awake (not in standby, suspend or off), the
// module's, the Wayland saver's and the preview's at their own pace. Nothing
// is cleared; the previous image is darkened so moving surfaces leave
// trails.
#pragma once

#include <cstdint>

#include "gl/trail_image.h"
#include "shell/saver_core.h"
#include "shell/scene_setup.h"  // the blobs' motion, which the frame moves them by

// The clock is kept in double precision: a float sum of 0.01 steps loses
// its step past 65536 and stops for good at 262144, which a saver left on
// over a weekend reaches. In double the step stays exact to 1e-9 for years.
extern double animTime;      // animation clock, +0.01 per frame; Tab rewinds it
extern uint32_t frameCount;  // frames drawn; selects the caustics frame

constexpr double kFrameTimeStep = 0.01;
constexpr uint32_t kCausticsFrameCount = 32;

// Pool index of the caustics shader for a frame: each of the 32 frames is
// shown twice; a pool with fewer shaders cycles through what it has.
// shaderCount must not be 0.
uint32_t causticsShaderIndex(uint32_t frame, uint32_t shaderCount);

// Red part of the surface colour, swinging in [0, 0.2] every 8 pi units.
float surfaceRed(double time);

// One step of the animation clock and the frame counter.
void advanceFrameClock();

// Drops the image kept between frames without touching GL: for programs that
// destroy the context the frames were drawn in and go on in a new one.
void forgetTrailImage();

// chooseTrails (saver_core.h) picks the scheme; these force and read it.
void useTrailScheme(TrailScheme scheme);
TrailScheme trailScheme();
