// The layers' text forms, and reading them back through the pool reader.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include <GL/gl.h>
#include <GL/glext.h>

#include "shader/shader.h"
#include "shader/shader_layer.h"
#include "shader/shader_pool.h"
#include "shader_test_files.h"

namespace {

// Captures what write() puts on a FILE*. The layer adds no newline of its own, so callers that
// build a shader file append one after each layer.
std::string streamForm(const ShaderLayer& layer)
{
    CapturedFile out;
    layer.write(out.stream());
    return out.text();
}

// The same layer through toText(), which has no leading indent and rounds texture colours to four
// decimals instead of six.
std::string stringForm(const ShaderLayer& layer)
{
    ByteString out;
    // The buffer starts out filled so that a toText() which appended instead of replacing would
    // fail every comparison made through this helper.
    out.assign("previous content that must go");
    layer.toText(out);
    return out.text();
}

// A pool file of one shader holding the given layer lines.
std::string shaderFile(const std::string& lines) { return "written\n{\n" + lines + "}\n"; }

// Each field differs from the TextureLayer defaults, so one that is skipped when writing or
// reading can't pass by luck. The two wraps differ from each other to expose a swap, and the first
// two colour parts have more decimals than either form keeps: 0.123456789 becomes 0.123457 in the
// stream form and 0.1235 in the string form.
TextureLayer sampleTexture()
{
    TextureLayer t;
    t.textureIndex = -7;
    t.minFilter = GL_LINEAR_MIPMAP_NEAREST;
    t.magFilter = GL_NEAREST;
    t.wrapS = GL_CLAMP;
    t.wrapT = GL_CLAMP_TO_EDGE;
    t.envMode = GL_BLEND;
    t.envColor[0] = 0.123456789f;
    t.envColor[1] = 1.0f / 3.0f;
    t.envColor[2] = -2.5f;
    t.envColor[3] = 1.0f;
    return t;
}

}  // namespace

// Pins the defaults that the later tests lean on when they set only some of the fields.
TEST(ShaderWriter, DefaultTextureLayer)
{
    TextureLayer t;
    EXPECT_EQ(streamForm(t), "  texture: 0, nearest_mipmap_linear, linear, repeat, repeat, modulate, "
                             "<0.000000, 0.000000, 0.000000, 0.000000>");
    EXPECT_EQ(stringForm(t), "texture: 0, nearest_mipmap_linear, linear, repeat, repeat, modulate, "
                             "<0.0000, 0.0000, 0.0000, 0.0000>");
}

TEST(ShaderWriter, LayerLines)
{
    BlendLayer blend;
    ColorLayer color;
    color.setColor(1.0f, 0.5f, 0.25f, 0.125f);
    MultitextureLayer none;
    MultitextureLayer two;
    two.setUnitCount(2);
    two.units[0].textureIndex = 1;
    two.units[0].envColor[0] = 0.5f;
    two.units[1].textureIndex = -2;
    two.units[1].minFilter = GL_NEAREST;
    two.units[1].envMode = GL_REPLACE;
    TextureLayer negative = sampleTexture();
    TextureLayer noWrapWord;
    // A value with no word in the text form. The single "repeat" left in the expected line is
    // wrapT's.
    noWrapWord.wrapS = 0x1234;
    BlendLayer noSourceWord;
    // The comma belongs to the source word: without a source factor the line is "blend: zero",
    // while without a destination factor it keeps the separator, "blend: one, ".
    noSourceWord.srcFactor = GL_SRC_COLOR;  // a destination factor only
    BlendLayer noDestinationWord;
    noDestinationWord.dstFactor = GL_SRC_ALPHA_SATURATE;

    struct Case {
        const char* title;
        // Held by reference, so each layer is written as its own kind, and the locals above must
        // outlive the table.
        const ShaderLayer& layer;
        const char* stream;
        const char* text;
    };
    const Case cases[] = {
        {"blend one zero", blend, "  blend: one, zero", "blend: one, zero"},
        {"colour keeps six decimals in both forms", color, "  color: <1.000000, 0.500000, 0.250000, 0.125000>",
         "color: <1.000000, 0.500000, 0.250000, 0.125000>"},
        {"multitexture without units", none, "  multitexture: 0, ", "multitexture: 0, "},
        {"multitexture with two units", two,
         "  multitexture: 2, 1, nearest_mipmap_linear, linear, repeat, repeat, modulate, "
         "<0.500000, 0.000000, 0.000000, 0.000000>, -2, nearest, linear, repeat, repeat, replace, "
         "<0.000000, 0.000000, 0.000000, 0.000000>",
         "multitexture: 2, 1, nearest_mipmap_linear, linear, repeat, repeat, modulate, "
         "<0.5000, 0.0000, 0.0000, 0.0000>, -2, nearest, linear, repeat, repeat, replace, "
         "<0.0000, 0.0000, 0.0000, 0.0000>"},
        {"negative index and every other word", negative,
         "  texture: -7, linear_mipmap_nearest, nearest, clamp, clamp_to_edge, blend, "
         "<0.123457, 0.333333, -2.500000, 1.000000>",
         "texture: -7, linear_mipmap_nearest, nearest, clamp, clamp_to_edge, blend, "
         "<0.1235, 0.3333, -2.5000, 1.0000>"},
        {"a field without a word is left out with its separator", noWrapWord,
         "  texture: 0, nearest_mipmap_linear, linear, repeat, modulate, <0.000000, 0.000000, 0.000000, 0.000000>",
         "texture: 0, nearest_mipmap_linear, linear, repeat, modulate, <0.0000, 0.0000, 0.0000, 0.0000>"},
        {"a source factor without a word", noSourceWord, "  blend: zero", "blend: zero"},
        {"a destination factor without a word", noDestinationWord, "  blend: one, ", "blend: one, "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(streamForm(c.layer), c.stream);
        EXPECT_EQ(stringForm(c.layer), c.text);
    }
}

// write() must continue at the stream's current position, neither rewinding nor truncating,
// because a caller puts several layers in one file.
TEST(ShaderWriter, StreamFormAppends)
{
    CapturedFile out;
    std::fputs("before|", out.stream());
    BlendLayer().write(out.stream());
    EXPECT_EQ(out.text(), "before|  blend: one, zero");
}

// A dropped word leaves the line one value short and moves the later ones forward: without wrapS,
// "modulate" lands where wrapT's word belongs. Loading must fail, but whether the reader objects
// to the word or to the count is left open.
TEST(ShaderWriter, LineWithoutAWordDoesNotReadBack)
{
    TextureLayer noWrapWord;
    noWrapWord.wrapS = 0x1234;
    TextureLayer noFilterWord;
    noFilterWord.minFilter = 0x1234;
    BlendLayer noDestinationWord;
    noDestinationWord.dstFactor = GL_SRC_ALPHA_SATURATE;
    const ShaderLayer* layers[] = {&noWrapWord, &noFilterWord, &noDestinationWord};
    for (const ShaderLayer* layer : layers) {
        TempFile file(shaderFile(streamForm(*layer) + "\n"));
        ShaderPool pool;
        const int status = pool.load(file.path(), nullptr);
        EXPECT_TRUE(status == kShaderUnknownParameter || status == kShaderParameterCount)
            << streamForm(*layer) << " gave " << ShaderPool::message(status);
    }
}

// Every kind written in both forms, read back, compares equal to what was
// written; colours come back at the decimals of their form.
TEST(ShaderWriter, RoundTripThroughTheReader)
{
    TextureLayer texture = sampleTexture();
    BlendLayer blend;
    blend.srcFactor = GL_ONE_MINUS_DST_ALPHA;
    blend.dstFactor = GL_ONE_MINUS_SRC_COLOR;
    ColorLayer color;
    // The last part, 1e-7, is written as 0.000000 and reads back as zero, which is still within
    // the 5e-7 allowed below.
    color.setColor(0.987654321f, -0.5f, 12.25f, 1e-7f);
    MultitextureLayer multi;
    multi.setUnitCount(3);
    // Gives each unit its own values so that mixed-up units show: the indices are -4, 7 and 18,
    // and unit i sets only colour part i, to 0.654321, 1.654321 and 2.654321.
    for (uint32_t i = 0; i < 3; ++i) {
        multi.units[i].textureIndex = static_cast<int32_t>(i) * 11 - 4;
        multi.units[i].minFilter = i == 1 ? GL_NEAREST_MIPMAP_NEAREST : GL_LINEAR_MIPMAP_LINEAR;
        multi.units[i].wrapT = i == 2 ? GL_CLAMP : GL_REPEAT;
        multi.units[i].envMode = i == 0 ? GL_DECAL : GL_MODULATE;
        multi.units[i].envColor[i] = 0.654321f + static_cast<float>(i);
    }
    MultitextureLayer noUnits;
    // The order matters: the checks below pick layers by position and cast them to the kind
    // written there.
    const ShaderLayer* written[] = {&texture, &blend, &color, &multi, &noUnits};

    for (bool streamed : {true, false}) {
        SCOPED_TRACE(streamed ? "stream form" : "string form");
        std::string lines;
        for (const ShaderLayer* layer : written)
            lines += (streamed ? streamForm(*layer) : stringForm(*layer)) + "\n";
        TempFile file(shaderFile(lines));
        ShaderPool pool;
        // These asserts guard the indexing that follows. A failure leaves the whole test, so the
        // string form isn't tried once the stream form has failed.
        ASSERT_EQ(pool.load(file.path(), nullptr), kShaderOk) << lines;
        ASSERT_EQ(pool.count, 1u);
        const Shader& s = pool.items[0];
        ASSERT_EQ(s.layerCount, 5u);
        // Half a unit of the last decimal written, the most that rounding can lose: 1/3 comes back
        // from the string form as 0.3333, about 3.3e-5 off and inside 5e-5.
        const float textureTolerance = streamed ? 5e-7f : 5e-5f;

        const auto& t = *static_cast<const TextureLayer*>(s.layers[0]);
        EXPECT_EQ(t.textureIndex, texture.textureIndex);
        EXPECT_EQ(t.minFilter, texture.minFilter);
        EXPECT_EQ(t.magFilter, texture.magFilter);
        EXPECT_EQ(t.wrapS, texture.wrapS);
        EXPECT_EQ(t.wrapT, texture.wrapT);
        EXPECT_EQ(t.envMode, texture.envMode);
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(t.envColor[k], texture.envColor[k], textureTolerance);

        const auto& b = *static_cast<const BlendLayer*>(s.layers[1]);
        EXPECT_EQ(b.srcFactor, blend.srcFactor);
        EXPECT_EQ(b.dstFactor, blend.dstFactor);

        const auto& c = *static_cast<const ColorLayer*>(s.layers[2]);
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(c.color[k], color.color[k], 5e-7f);  // six decimals in both forms

        const auto& m = *static_cast<const MultitextureLayer*>(s.layers[3]);
        // Must hold before units[0] to units[2] are read.
        ASSERT_EQ(m.unitCount, 3u);
        for (uint32_t i = 0; i < 3; ++i) {
            EXPECT_EQ(m.units[i].textureIndex, multi.units[i].textureIndex);
            EXPECT_EQ(m.units[i].minFilter, multi.units[i].minFilter);
            EXPECT_EQ(m.units[i].magFilter, multi.units[i].magFilter);
            EXPECT_EQ(m.units[i].wrapS, multi.units[i].wrapS);
            EXPECT_EQ(m.units[i].wrapT, multi.units[i].wrapT);
            EXPECT_EQ(m.units[i].envMode, multi.units[i].envMode);
            for (int k = 0; k < 4; ++k)
                EXPECT_NEAR(m.units[i].envColor[k], multi.units[i].envColor[k], textureTolerance);
        }
        // The line "multitexture: 0, " with its trailing separator is valid input and gives a
        // layer without units.
        EXPECT_EQ(static_cast<const MultitextureLayer*>(s.layers[4])->unitCount, 0u);
        // The flags describe the shader as a whole. With a plain texture layer present,
        // usesTexture doesn't show whether a multitexture layer alone would set it.
        EXPECT_TRUE(s.usesTexture && s.usesBlend && s.usesColor);
    }
}
