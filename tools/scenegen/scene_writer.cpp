#include "tools/scenegen/scene_writer.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace scenegen {

namespace {

// How the caustics are drawn.
//
// The frame sets a dark colour, glColor3f(0..0.2, 0.04, 0.132), and lets the
// surface keep it, so no frame shader has a colour layer (a colour layer
// would replace it, and the state cache would then reset the colour to white
// for the next shader without one; either all frames have one or none).
//
// The texture layer modulates that colour by the caustic's tinted light, and
// the blend layer adds the result to the screen (one, one). Nothing is
// cleared and every frame keeps 0.9 of the last, so a surface that stays put
// builds up to about ten times one frame's light: the dark tint becomes a
// glow, bright where the caustic lines are and deep blue between them, and
// moving blobs leave trails of fading light.
//
// The texture coordinates come from the surface normal, so one frame is
// spread over a whole blob and seen at every scale from the front to the
// grazing rim: the frames are mipmapped and filtered trilinearly. Repeat
// wrap matches the frames, which tile.
constexpr const char* kFrameLayers =
    "texture: %d, linear_mipmap_linear, linear, repeat, repeat, modulate, <1, 1, 1, 1>\n"
    "blend: one, one\n";

// 8-bit images with a tinted palette, not flagged grey: the pool turns them
// into RGBA through the palette, so the tint reaches the texture. Mipmap for
// the trilinear filter above.
constexpr const char* kFrameImageFlags = "mipmap";

std::string scenePath(const char* name)
{
    return std::string(kSceneFolder) + "/" + name;
}

void putLittleEndian(std::vector<uint8_t>& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(uint8_t(value >> (8 * i)));
}

bool writeText(const std::filesystem::path& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
    out.close();
    return bool(out);
}

}  // namespace

std::string frameImageName(int frame)
{
    char name[32];
    std::snprintf(name, sizeof name, "caustic%02d.bmp", frame);
    return name;
}

std::string frameShaderName(int frame)
{
    char name[32];
    std::snprintf(name, sizeof name, "caustic%02d", frame);
    return name;
}

std::string sceneFileText()
{
    return scenePath(kTexturePoolFile) + "\n" + scenePath(kShaderPoolFile) + "\n";
}

std::string texturePoolText(int frameCount)
{
    std::string text = std::to_string(frameCount) + "\n";
    for (int f = 0; f < frameCount; ++f)
        text += scenePath(frameImageName(f).c_str()) + ", " + kFrameImageFlags + "\n";
    return text;
}

std::string shaderPoolText(int frameCount)
{
    std::string text;
    for (int f = 0; f < frameCount; ++f) {
        char layers[256];
        std::snprintf(layers, sizeof layers, kFrameLayers, f);
        text += frameShaderName(f) + "\n{\n" + layers + "}\n";
    }
    return text;
}

bool writeRampBmp(const std::string& path, const GreyImage& image, const RampColour& top)
{
    constexpr uint32_t kFileHeaderSize = 14;
    constexpr uint32_t kInfoHeaderSize = 40;
    constexpr uint32_t kPaletteSize = 256 * 4;
    const uint32_t rowSize = (uint32_t(image.width) + 3u) & ~3u;  // rows pad to 4 bytes
    const uint32_t pixelOffset = kFileHeaderSize + kInfoHeaderSize + kPaletteSize;
    const uint32_t pixelBytes = rowSize * uint32_t(image.height);

    std::vector<uint8_t> out;
    out.reserve(pixelOffset + pixelBytes);
    out.push_back('B');
    out.push_back('M');
    putLittleEndian(out, pixelOffset + pixelBytes, 4);
    putLittleEndian(out, 0, 4);  // reserved
    putLittleEndian(out, pixelOffset, 4);

    putLittleEndian(out, kInfoHeaderSize, 4);
    putLittleEndian(out, uint32_t(image.width), 4);
    putLittleEndian(out, uint32_t(image.height), 4);  // positive: rows run bottom up
    putLittleEndian(out, 1, 2);                       // planes
    putLittleEndian(out, 8, 2);                       // bits per pixel
    putLittleEndian(out, 0, 4);                       // no compression
    putLittleEndian(out, pixelBytes, 4);
    putLittleEndian(out, 2835, 4);  // 72 dpi, in pixels per metre
    putLittleEndian(out, 2835, 4);
    putLittleEndian(out, 256, 4);  // palette entries
    putLittleEndian(out, 0, 4);    // all of them matter

    auto level = [](uint32_t i, float channel) { return uint8_t(float(i) * channel + 0.5f); };
    for (uint32_t i = 0; i < 256; ++i) {  // B, G, R, reserved
        out.push_back(level(i, top.b));
        out.push_back(level(i, top.g));
        out.push_back(level(i, top.r));
        out.push_back(0);
    }
    for (int y = image.height - 1; y >= 0; --y) {
        const uint8_t* row = &image.pixels[size_t(y) * size_t(image.width)];
        out.insert(out.end(), row, row + image.width);
        out.resize(out.size() + (rowSize - uint32_t(image.width)), 0);
    }

    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(out.data()), std::streamsize(out.size()));
    file.close();
    return bool(file);
}

bool writeScene(const std::string& outputDir, const CausticSettings& settings,
                std::string& error)
{
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(outputDir) / kSceneFolder;
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) {
        error = "cannot create " + folder.string() + ": " + ec.message();
        return false;
    }

    const std::vector<GreyImage> frames = renderCausticFrames(settings);
    for (size_t f = 0; f < frames.size(); ++f) {
        const fs::path image = folder / frameImageName(int(f));
        if (!writeRampBmp(image.string(), frames[f], kWaterTint)) {
            error = "cannot write " + image.string();
            return false;
        }
    }

    const struct {
        const char* name;
        std::string text;
    } textFiles[] = {
        {kTexturePoolFile, texturePoolText(settings.frameCount)},
        {kShaderPoolFile, shaderPoolText(settings.frameCount)},
        // Last, so that a scene data file is only there once everything it names is.
        {kSceneFile, sceneFileText()},
    };
    for (const auto& file : textFiles) {
        if (!writeText(folder / file.name, file.text)) {
            error = "cannot write " + (folder / file.name).string();
            return false;
        }
    }
    return true;
}

}  // namespace scenegen
