// The layers' text forms, in the syntax of the shader pool file: write()
// prints the indented line to a stream, toText() puts it unindented into a
// string with texture colours at four decimals. Neither adds a line feed.
// A field whose value has no word is left out with the separator after it.
#include <cstdio>
#include <string>

#include "shader/shader_keywords_internal.h"
#include "shader/shader_layer.h"

namespace {

const char* keyword(int index) { return kShaderKeywords[index].word; }

// Appends a printf-formatted piece; texts here are short, but a colour of
// huge values prints long, so the size is measured first.
template <typename... Args>
void appendf(std::string& out, const char* format, Args... args)
{
    const int length = std::snprintf(nullptr, 0, format, args...);
    if (length <= 0)
        return;
    const size_t start = out.size();
    out.resize(start + static_cast<size_t>(length) + 1);
    std::snprintf(&out[start], static_cast<size_t>(length) + 1, format, args...);
    out.resize(start + static_cast<size_t>(length));
}

void appendWord(std::string& out, const KeywordList& list, int32_t value, const char* format)
{
    if (const char* word = wordForValue(list, value))
        appendf(out, format, word);
}

void appendColor(std::string& out, const char* format, const float c[4])
{
    appendf(out, format, double(c[0]), double(c[1]), double(c[2]), double(c[3]));
}

// The five words of a texture or unit, each followed by ", ".
template <typename TextureSettings>
void appendTextureWords(std::string& out, const TextureSettings& t)
{
    appendWord(out, kMinFilterWords, t.minFilter, "%s, ");
    appendWord(out, kMagFilterWords, t.magFilter, "%s, ");
    appendWord(out, kWrapWords, t.wrapS, "%s, ");
    appendWord(out, kWrapWords, t.wrapT, "%s, ");
    appendWord(out, kEnvModeWords, t.envMode, "%s, ");
}

// Colours: six decimals in the stream form, four in the string form.
constexpr const char* kStreamColor = "<%f, %f, %f, %f>";
constexpr const char* kStreamColorThen = "<%f, %f, %f, %f>, ";
constexpr const char* kTextColor = "<%.4f, %.4f, %.4f, %.4f>";
constexpr const char* kTextColorThen = "<%.4f, %.4f, %.4f, %.4f>, ";

// Each line is built once, with or without the indentation and with the
// colour formats of its form.
struct LineForm {
    const char* indent;
    const char* color;
    const char* colorThen;
};

constexpr LineForm kStreamForm = {"  ", kStreamColor, kStreamColorThen};
constexpr LineForm kTextForm = {"", kTextColor, kTextColorThen};

std::string blendLine(const BlendLayer& layer, const char* indent)
{
    std::string out = indent;
    appendf(out, "%s: ", keyword(kWordBlend));
    appendWord(out, kSrcFactorWords, layer.srcFactor, "%s, ");
    appendWord(out, kDstFactorWords, layer.dstFactor, "%s");
    return out;
}

// A colour line keeps six decimals in both forms.
std::string colorLine(const ColorLayer& layer, const char* indent)
{
    std::string out = indent;
    appendf(out, "%s: ", keyword(kWordColor));
    appendColor(out, kStreamColor, layer.color);
    return out;
}

std::string textureLine(const TextureLayer& layer, const LineForm& form)
{
    std::string out = form.indent;
    appendf(out, "%s: %d, ", keyword(kWordTexture), int(layer.textureIndex));
    appendTextureWords(out, layer);
    appendColor(out, form.color, layer.envColor);
    return out;
}

std::string multitextureLine(const MultitextureLayer& layer, const LineForm& form)
{
    std::string out = form.indent;
    appendf(out, "%s: %d, ", keyword(kWordMultitexture), int(layer.unitCount));
    for (uint32_t i = 0; i < layer.unitCount; ++i) {
        const TextureUnit& unit = layer.units[i];
        appendf(out, "%d, ", int(unit.textureIndex));
        appendTextureWords(out, unit);
        appendColor(out, i + 1 < layer.unitCount ? form.colorThen : form.color, unit.envColor);
    }
    return out;
}

void put(FILE* stream, const std::string& line) { std::fputs(line.c_str(), stream); }

}  // namespace

void BlendLayer::write(FILE* stream) const { put(stream, blendLine(*this, kStreamForm.indent)); }
void BlendLayer::toText(ByteString& out) const { out.assign(blendLine(*this, kTextForm.indent).c_str()); }

void ColorLayer::write(FILE* stream) const { put(stream, colorLine(*this, kStreamForm.indent)); }
void ColorLayer::toText(ByteString& out) const { out.assign(colorLine(*this, kTextForm.indent).c_str()); }

void TextureLayer::write(FILE* stream) const { put(stream, textureLine(*this, kStreamForm)); }
void TextureLayer::toText(ByteString& out) const { out.assign(textureLine(*this, kTextForm).c_str()); }

void MultitextureLayer::write(FILE* stream) const { put(stream, multitextureLine(*this, kStreamForm)); }
void MultitextureLayer::toText(ByteString& out) const
{
    out.assign(multitextureLine(*this, kTextForm).c_str());
}
