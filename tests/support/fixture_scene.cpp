/*
 * Builds a scene's files under a fresh temporary directory: the data folder first, then a texture
 * drawn in memory and saved as BMP, then the texts that refer to one another. The paths inside
 * those texts are relative to the returned root. A step that fails ends the chain and the result
 * is empty.
 */
#include "support/fixture_scene.h"

#include <cmath>
#include <cstdlib>
#include <fstream>

#include <SDL/SDL.h>
#include <sys/stat.h>

#include "support/temporary_directory.h"

namespace {

constexpr int kTextureSize = 64;

bool writeText(const std::string& path, const std::string& text)
{
    std::ofstream out(path);
    out << text;
    return bool(out);
}

// Bright rings, so every shader frame lights the surface strongly.
bool writeTexture(const std::string& path)
{
    // These masks make red the lowest byte, so on a little-endian machine row[x * 3] below is red.
    SDL_Surface* image = SDL_CreateRGBSurface(SDL_SWSURFACE, kTextureSize, kTextureSize, 24,
                                              0x0000FF, 0x00FF00, 0xFF0000, 0);
    if (!image)
        return false;
    for (int y = 0; y < kTextureSize; ++y) {
        // Rows are found through pitch because SDL may pad them beyond 64 * 3 bytes.
        Uint8* row = static_cast<Uint8*>(image->pixels) + y * image->pitch;
        for (int x = 0; x < kTextureSize; ++x) {
            const double d = std::hypot(x - 31.5, y - 31.5);
            // The cosine keeps ring between 0.2 and 1, so red stays between about 51 and 255 and
            // no pixel is black.
            const double ring = 0.6 + 0.4 * std::cos(d * 0.6);
            row[x * 3 + 0] = Uint8(255 * ring);
            row[x * 3 + 1] = Uint8(200 * ring);
            row[x * 3 + 2] = Uint8(120 * ring);
        }
    }
    const int status = SDL_SaveBMP(image, path.c_str());
    SDL_FreeSurface(image);
    return status == 0;
}

std::string shaderPool(int shaderCount)
{
    std::string text;
    for (int i = 0; i < shaderCount; ++i) {
        text += "glow" + std::to_string(i) + "\n{\n";
        text += "texture: 0, linear, linear, repeat, repeat, modulate, <1, 1, 1, 1>\n";
        text += "blend: one, one\n";
        text += "color: <0.6, 0.5, 0.4, 1>\n";
        text += "}\n";
    }
    return text;
}

}  // namespace

std::string writeFixtureScene(int shaderCount)
{
    const std::string root = makeTemporaryDirectory("morva-scene");
    if (root.empty())
        return std::string();
    const std::string data = root + "/###morva!_data###";
    const bool written =
        mkdir(data.c_str(), 0755) == 0 && writeTexture(data + "/glow.bmp") &&
        writeText(data + "/textures.txt", "1\n###morva!_data###/glow.bmp\n") &&
        writeText(data + "/shaders.txt", shaderPool(shaderCount)) &&
        writeText(data + "/caustics.kvd",
                  "###morva!_data###/textures.txt\n###morva!_data###/shaders.txt\n");
    return written ? root : std::string();
}
