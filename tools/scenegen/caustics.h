// Caustic texture synthesis for the shipped scene: an animated, periodic water
// surface refracts vertical light onto a flat floor, and the light gathered on
// the floor becomes one grey texture frame.
//
// Everything is periodic twice over. In space, every wave has whole wave
// numbers per tile and splats wrap around, so a frame tiles with repeat wrap.
// In time, every wave's phase turns by a whole number of cycles over the
// animation, so the last frame runs on into the first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace scenegen {

// One travelling wave of the height field:
//   h(x, y, f) = amplitude * cos(2 pi (kx x + ky y) / tile - 2 pi cycles f / frames + phase)
// with x, y in texels and f the animation frame.
struct Wave {
    int kx = 0;            // whole cycles across the tile along x
    int ky = 0;            // whole cycles across the tile along y
    int cycles = 0;        // whole phase cycles over one run of the animation
    float amplitude = 0;   // in texels
    float phase = 0;       // radians
};

struct CausticSettings {
    int tileSize = 256;          // texels along each side of a frame
    int samplesPerTexel = 4;     // light samples per texel along each axis
    int frameCount = 32;         // frames in one loop of the animation
    int waveCount = 10;
    uint32_t seed = 0x6d6f7276;  // fixed: the shipped scene is the same on every build
    float waveHeight = 1.0f;     // amplitude scale, texels
    float floorDepth = 380.0f;   // from the mean water level to the floor, texels
    float refractiveIndex = 1.33f;
    // Tone-map gain on the normalised light. The frame adds the surface up
    // about tenfold, but through a dark colour and the water tint, which pass
    // barely a tenth of the light: at 0.45 the water between the lines glows
    // a deep blue without washing out, while the lines, where light gathers
    // to ten times the mean and more, go up to full level.
    float exposure = 0.45f;
};

// Height and slopes of the water at one point.
struct SurfacePoint {
    double height = 0;
    double slopeX = 0;  // dh/dx
    double slopeY = 0;  // dh/dy
};

struct GreyImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // row-major, top row first, width * height bytes

    uint8_t at(int x, int y) const { return pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }
};

// The waves of the shipped water surface, drawn from settings.seed.
std::vector<Wave> makeWaves(const CausticSettings& settings);

// The water surface at a point (texels, any real value) and frame (any real
// value, so that the time period can be checked between frames too).
SurfacePoint sampleSurface(const std::vector<Wave>& waves, int tileSize, int frameCount,
                           double x, double y, double frame);

// Where a vertical ray that meets the water at a surface point lands on the
// floor, as an offset from where it entered (texels).
struct FloorOffset {
    double dx = 0;
    double dy = 0;
};
FloorOffset refractToFloor(const SurfacePoint& point, double refractiveIndex, double floorDepth);

// Light gathered on the floor for one frame: tileSize * tileSize values, row
// major, normalised so that calm water would give 1 everywhere. Light is
// conserved, so the mean is always 1.
std::vector<float> gatherLight(const CausticSettings& settings, const std::vector<Wave>& waves,
                               int frame);

// Maps gathered light to grey levels: 255 * (1 - exp(-exposure * light)).
GreyImage toneMap(const std::vector<float>& light, int size, float exposure);

// One finished frame: gatherLight then toneMap.
GreyImage renderCausticFrame(const CausticSettings& settings, const std::vector<Wave>& waves,
                             int frame);

// All frames of the loop, rendered on every core the machine offers.
std::vector<GreyImage> renderCausticFrames(const CausticSettings& settings);

}  // namespace scenegen
