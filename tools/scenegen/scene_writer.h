// Writers for the files of the shipped scene folder: grey BMP images, the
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

// An 8-bit palettised BMP with a grey ramp palette, so that palette index and
// grey level agree: SDL_image decodes it to an 8-bit surface that uploads as
// a luminance texture with the same values. Returns false when the file
// cannot be written.
bool writeGreyBmp(const std::string& path, const GreyImage& image);

// Writes the whole folder outputDir/###morva!_data###/ (created as needed).
// On failure returns false and sets error to a line saying what failed.
bool writeScene(const std::string& outputDir, const CausticSettings& settings,
                std::string& error);

}  // namespace scenegen
