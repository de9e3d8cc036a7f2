// Writers for the files of the shipped scene folder: tinted BMP images, the
// texture pool file, the shader pool file and the scene data file, laid out
// exactly as the scene loaders read them.
#pragma once

#include <string>
#include <vector>

#include "tools/scenegen/caustics.h"

namespace scenegen {

// The scene folder, relative to the Windows directory; every name written
// into the scene files starts with it.
inline constexpr const char* kSceneFolder = "###morva!_data###";
inline constexpr const char* kSceneFile = "caustics.kvd";
inline constexpr const char* kTexturePoolFile = "caustics_textures.txt";
inline constexpr const char* kShaderPoolFile = "caustics_shaders.txt";

// "caustic07.bmp" for frame 7: the image file name inside the scene folder.
std::string frameImageName(int frame);
// "caustic07": the name of frame 7's shader.
std::string frameShaderName(int frame);

// Contents of the text files, each line ended by a line feed.
std::string sceneFileText();
std::string texturePoolText(int frameCount);
std::string shaderPoolText(int frameCount);

// The colour a palette ramp reaches at level 255, each channel 0 to 1.
struct RampColour {
    float r, g, b;
};

// The water tint of the shipped frames. The frame's own colour is a dark
// violet, (0 to 0.2, 0.04, 0.132), and modulate multiplies it channel by
// channel, so the tint has to favour green over blue and keep red low for
// the light to come out as blue under water rather than magenta.
inline constexpr RampColour kWaterTint = {0.12f, 1.0f, 0.55f};

// An 8-bit palettised BMP whose palette ramps from black at index 0 to top at
// index 255, so palette index and light level agree. Returns false when the
// file cannot be written.
bool writeRampBmp(const std::string& path, const GreyImage& image, const RampColour& top);

// Writes the whole folder outputDir/###morva!_data###/ (created as needed).
// On failure returns false and sets error to a line saying what failed.
bool writeScene(const std::string& outputDir, const CausticSettings& settings,
                std::string& error);

}  // namespace scenegen
