// The shader pool reader, as a table of small files: statuses, what the pool
// holds afterwards and the load log.
//
// Sections:
//   Helpers and the table of small files
//   The table, the log and a failed close
//   What a load leaves
//   Messages and the scanner
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <GL/gl.h>
#include <GL/glext.h>

#include "shader/shader.h"
#include "shader/shader_layer.h"
#include "shader/shader_parser_internal.h"
#include "shader/shader_pool.h"
#include "shader_test_files.h"
#ifndef _WIN32
#include "support/fclose_hook.h"
#endif
#include "support/temporary_directory.h"

namespace {

// One layer of each single kind, in a fixed order. Tests reuse it wherever they need a file that
// loads without complaint as exactly one shader.
const char kExample[] =
    "surface00\n"
    "{\n"
    "texture: 0, linear_mipmap_linear, linear, repeat, repeat, modulate, <1, 1, 1, 1>\n"
    "blend: src_alpha, one\n"
    "color: <1, 1, 1, 0.5>\n"
    "}\n";

// These accessors cast without checking the layer's kind or the index. A wrong kind would read
// another type's fields, so where the layout is in doubt expectKinds should run first.
const ColorLayer& colorAt(const Shader& s, uint32_t i) { return *static_cast<const ColorLayer*>(s.layers[i]); }
const BlendLayer& blendAt(const Shader& s, uint32_t i) { return *static_cast<const BlendLayer*>(s.layers[i]); }
const TextureLayer& textureAt(const Shader& s, uint32_t i) { return *static_cast<const TextureLayer*>(s.layers[i]); }
// ---- Helpers and the table of small files -------------------------------

const MultitextureLayer& multiAt(const Shader& s, uint32_t i)
{
    return *static_cast<const MultitextureLayer*>(s.layers[i]);
}

void expectColor(const float* c, float r, float g, float b, float a)
{
    EXPECT_FLOAT_EQ(c[0], r);
    EXPECT_FLOAT_EQ(c[1], g);
    EXPECT_FLOAT_EQ(c[2], b);
    EXPECT_FLOAT_EQ(c[3], a);
}

// A fatal failure in here leaves only this helper, and the calling check goes on. The count is
// compared first, so that the loop cannot read past the last layer.
void expectKinds(const Shader& s, std::initializer_list<int> kinds)
{
    ASSERT_EQ(s.layerCount, kinds.size()) << s.name.text();
    uint32_t i = 0;
    for (int k : kinds)
        EXPECT_EQ(s.layers[i++]->kind(), k) << s.name.text() << " layer " << i - 1;
}

// The padded helper passes width minus the text's length as n. Both are unsigned, so a width
// shorter than the text would wrap round to a huge count.
std::string repeated(char c, size_t n) { return std::string(n, c); }

// A line of exactly `width` characters (line feed not counted) starting with
// `text` and padded with spaces.
std::string padded(const std::string& text, size_t width) { return text + repeated(' ', width - text.size()); }

// One small file with its expected outcome. A null check means that status and count say enough.
struct ParseCase {
    const char* title;
    // A std::string instead of a C string, because one case holds a NUL byte that must reach the
    // file.
    std::string file;
    int status;
    // Shaders in the pool after the load, including the one in which an error occurred. In the
    // case where b fails and c follows, a and b count and c is never reached, which gives 2.
    uint32_t count;
    std::function<void(const ShaderPool&)> check;
};

// An array, so sizeof sees past the inner NUL, and the table takes off one for the terminator. The
// line's text ends at the NUL, so the word after it is not read as a further parameter.
const char kNulFile[] = "s\n{\nblend: one, one\0 garbage\n}\n";

// The cases also pin down odd input. In "color : <1, 0, 0, 1>" the lone colon becomes a word of
// its own and reads as the number 0, which pushes the rest along: the colour is 0, 1, 0, 0 and the
// last 1 is dropped. On a texture line the colon likewise takes the index's place, so the 3 lands
// where a filter is expected and is an unknown parameter.
const ParseCase kParseCases[] = {
    {"six-line example", kExample, kShaderOk, 1,
     [](const ShaderPool& p) {
         const Shader& s = p.items[0];
         EXPECT_STREQ(s.name.text(), "surface00");
         expectKinds(s, {kTextureLayerKind, kBlendLayerKind, kColorLayerKind});
         EXPECT_TRUE(s.usesTexture && s.usesBlend && s.usesColor);
         const TextureLayer& t = textureAt(s, 0);
         EXPECT_EQ(t.textureIndex, 0);
         // In the file the minification filter comes before the magnification filter, the reverse
         // of the order in which a layer sends them to GL.
         EXPECT_EQ(t.minFilter, GL_LINEAR_MIPMAP_LINEAR);
         EXPECT_EQ(t.magFilter, GL_LINEAR);
         EXPECT_EQ(t.wrapS, GL_REPEAT);
         EXPECT_EQ(t.wrapT, GL_REPEAT);
         EXPECT_EQ(t.envMode, GL_MODULATE);
         expectColor(t.envColor, 1, 1, 1, 1);
         // Loading only fills in the layer. No texture name exists yet and nothing has been sent
         // to GL; the file's number is kept apart in textureIndex.
         EXPECT_FALSE(t.configured);
         EXPECT_EQ(t.glTexture, 0u);
         EXPECT_EQ(blendAt(s, 1).srcFactor, GL_SRC_ALPHA);
         EXPECT_EQ(blendAt(s, 1).dstFactor, GL_ONE);
         expectColor(colorAt(s, 2).color, 1, 1, 1, 0.5f);
     }},
    {"no letters at all", "12 {} ,. 7\n\n", kShaderOk, 0, nullptr},
    {"a comment line starts a shader that takes the next brace",
     "first\n{\ncolor: <1, 0, 0, 1>\n}\n# comment\nsecond\n{\nblend: one, one\n}\n", kShaderOk, 2,
     [](const ShaderPool& p) {
         // The reader knows no comment syntax. It skips '#' and the space as non-letters and takes
         // the first word as a name. The line "second" is then passed over on the way to the
         // brace, so the blend layer goes to "comment".
         EXPECT_STREQ(p.items[1].name.text(), "comment");
         expectKinds(p.items[1], {kBlendLayerKind});
     }},
    {"digits and punctuation between shaders are skipped", "a\n{\nblend: one, one\n}\n 42 -- {} ;\nb\n{\nblend: zero, one\n}\n",
     kShaderOk, 2, [](const ShaderPool& p) { EXPECT_STREQ(p.items[1].name.text(), "b"); }},
    {"a layer on the brace's line", "s\n{ color: <0, 1, 0, 1>\n}\n", kShaderOk, 1,
     [](const ShaderPool& p) { expectColor(colorAt(p.items[0], 0).color, 0, 1, 0, 1); }},
    {"a brace on the name line is lost with the line",
     "s {\ncolor: <1, 1, 1, 1>\n}\nt\n{\nblend: one, zero\n}\n", kShaderOk, 1,
     [](const ShaderPool& p) {
         // Everything after the name is dropped with its line. The search for a brace runs on past
         // the colour line, the closing brace and "t", and takes the brace meant for t. The result
         // is one shader, s, holding t's layer.
         EXPECT_STREQ(p.items[0].name.text(), "s");
         expectKinds(p.items[0], {kBlendLayerKind});
     }},
    {"the name ends at the first space", "long name here\n{\nblend: one, one\n}\n", kShaderOk, 1,
     [](const ShaderPool& p) { EXPECT_STREQ(p.items[0].name.text(), "long"); }},
    {"a body line starting with a tab is left out", "s\n{\n\tcolor: <1, 0, 0, 1>\nblend: one, one\n}\n", kShaderOk, 1,
     [](const ShaderPool& p) {
         // Only the blend layer is left, and the colour flag stays false. Unlike leading spaces, a
         // leading tab is not skipped.
         expectKinds(p.items[0], {kBlendLayerKind});
         EXPECT_FALSE(p.items[0].usesColor);
     }},
    {"leading spaces on body lines are fine", "s\n{\n    color: <1, 0, 0, 1>\n   }\n", kShaderOk, 1,
     [](const ShaderPool& p) { expectKinds(p.items[0], {kColorLayerKind}); }},
    {"a space before a texture line's colon",
     "s\n{\ntexture : 3, linear, linear, repeat, repeat, modulate, <1, 1, 1, 1>\n}\n", kShaderUnknownParameter, 1,
     [](const ShaderPool& p) { expectKinds(p.items[0], {}); }},
    {"a space before a color line's colon", "s\n{\ncolor : <1, 0, 0, 1>\n}\n", kShaderOk, 1,
     [](const ShaderPool& p) { expectColor(colorAt(p.items[0], 0).color, 0, 1, 0, 0); }},
    {"single spaces read like a colon and commas", "s\n{\nblend one_minus_src_alpha src_alpha\n}\n", kShaderOk, 1,
     [](const ShaderPool& p) {
         // The factors are taken in file order, source first, whether spaces or punctuation
         // separate them.
         EXPECT_EQ(blendAt(p.items[0], 0).srcFactor, GL_ONE_MINUS_SRC_ALPHA);
         EXPECT_EQ(blendAt(p.items[0], 0).dstFactor, GL_SRC_ALPHA);
     }},
    {"an empty body warns and loading goes on", "e\n{\n}\nf\n{}\ng\n{\ncolor: <1, 1, 1, 1>\n}\n", kShaderOk, 3,
     [](const ShaderPool& p) {
         // Both forms of an empty body, "{" and "}" on separate lines and "{}" on one, give a
         // shader with no layers. It stays in the pool and does not stop the load.
         EXPECT_STREQ(p.items[0].name.text(), "e");
         expectKinds(p.items[0], {});
         expectKinds(p.items[1], {});
         expectKinds(p.items[2], {kColorLayerKind});
     }},
    {"end of file right after a layer keeps the layer", "s\n{\ncolor: <1, 1, 1, 1>\n", kShaderMissingCloseBrace, 1,
     [](const ShaderPool& p) { expectKinds(p.items[0], {kColorLayerKind}); }},
    {"end of file after a layer without a line feed", "s\n{\nblend: one, one", kShaderMissingCloseBrace, 1,
     [](const ShaderPool& p) { expectKinds(p.items[0], {kBlendLayerKind}); }},
    {"a closing brace without a line feed", "s\n{\nblend: one, one\n}", kShaderOk, 1, nullptr},
    {"end of file before the brace", "lonely\n\n", kShaderMissingOpenBrace, 1, nullptr},
    {"end of file after the brace", "s\n{  \n\n", kShaderMissingCloseBrace, 1, nullptr},
    {"multitexture with no units sets usesTexture", "s\n{\nmultitexture: 0\n}\n", kShaderOk, 1,
     [](const ShaderPool& p) {
         expectKinds(p.items[0], {kMultitextureLayerKind});
         EXPECT_EQ(multiAt(p.items[0], 0).unitCount, 0u);
         // The flag follows from the layer's kind and not from its units, so it is set even when
         // there are none.
         EXPECT_TRUE(p.items[0].usesTexture);
     }},
    {"multitexture with two units",
     "s\n{\nmultitexture: 2, 3, nearest, nearest, clamp, clamp_to_edge, replace, <0.25, 0.5, 0.75, 1>, "
     "-1, linear_mipmap_nearest, linear, repeat, clamp, blend, <1, 0, 0, 0>\n}\n",
     kShaderOk, 1,
     [](const ShaderPool& p) {
         const MultitextureLayer& m = multiAt(p.items[0], 0);
         // Fatal, because the checks below index units[0] and units[1].
         ASSERT_EQ(m.unitCount, 2u);
         EXPECT_EQ(m.units[0].textureIndex, 3);
         EXPECT_EQ(m.units[0].minFilter, GL_NEAREST);
         EXPECT_EQ(m.units[0].wrapT, GL_CLAMP_TO_EDGE);
         EXPECT_EQ(m.units[0].envMode, GL_REPLACE);
         expectColor(m.units[0].envColor, 0.25f, 0.5f, 0.75f, 1);
         // A negative texture index is accepted and kept as it stands, while a negative unit count
         // is an unknown parameter.
         EXPECT_EQ(m.units[1].textureIndex, -1);
         EXPECT_EQ(m.units[1].minFilter, GL_LINEAR_MIPMAP_NEAREST);
         EXPECT_EQ(m.units[1].wrapS, GL_REPEAT);
         EXPECT_EQ(m.units[1].wrapT, GL_CLAMP);
         EXPECT_EQ(m.units[1].envMode, GL_BLEND);
         // The layer also has a textureIndex of its own. The parser leaves it at 0 and puts the
         // file's indices into the units.
         EXPECT_EQ(m.textureIndex, 0);
     }},
    {"multitexture with more units than tracked", "s\n{\nmultitexture: 5\n}\n", kShaderUnknownParameter, 1,
     [](const ShaderPool& p) { expectKinds(p.items[0], {}); }},
    {"multitexture with a negative unit count", "s\n{\nmultitexture: -1\n}\n", kShaderUnknownParameter, 1, nullptr},
    {"multitexture with a huge unit count", "s\n{\nmultitexture: 99999999999999999999\n}\n", kShaderUnknownParameter, 1, nullptr},
    {"multitexture missing a unit's parameter", "s\n{\nmultitexture: 2, 0, linear, linear, repeat, repeat, modulate, <1, 1, 1, 1>\n}\n",
     kShaderParameterCount, 1, [](const ShaderPool& p) { expectKinds(p.items[0], {}); }},
    {"a line longer than the buffer is read in pieces",
     "s\n{\n" + padded("color: <0.5, 0, 0, 1>", kLineBufferSize - 1) + padded("blend: one, one", 20000 - (kLineBufferSize - 1)) +
         "\n}\n",
     kShaderOk, 1,
     [](const ShaderPool& p) {
         // The first text is padded to kLineBufferSize - 1 characters, which with the terminator
         // fills the buffer exactly. The next read therefore starts at "blend", and that piece is
         // taken for a line of its own. Any piece after it holds only spaces and adds nothing.
         expectKinds(p.items[0], {kColorLayerKind, kBlendLayerKind});
         expectColor(colorAt(p.items[0], 0).color, 0.5f, 0, 0, 1);
     }},
    {"a long name line's rest is skipped up to the brace",
     padded("longname", 20000) + "\n{\nblend: one, one\n}\n", kShaderOk, 1,
     [](const ShaderPool& p) { EXPECT_STREQ(p.items[0].name.text(), "longname"); }},
    {"a word as texture index reads as 0",
     "s\n{\ntexture: seven, nearest, nearest, repeat, repeat, decal, <0, 0, 0, 0>\n}\n", kShaderOk, 1,
     [](const ShaderPool& p) {
         // A word without leading digits is not an error but reads as 0, and the parameters after
         // it keep their places.
         EXPECT_EQ(textureAt(p.items[0], 0).textureIndex, 0);
         EXPECT_EQ(textureAt(p.items[0], 0).envMode, GL_DECAL);
     }},
    {"numbers read up to their first other character",
     "s\n{\ntexture: 12abc, nearest, nearest, repeat, repeat, decal, <0.5x, -2e1, .25, 1e-1>\n}\n", kShaderOk, 1,
     [](const ShaderPool& p) {
         // "12abc" stops at the a and gives 12, and "0.5x" gives 0.5. Signs, exponents and a
         // missing leading zero are all accepted, so "-2e1" is -20 and ".25" is 0.25.
         EXPECT_EQ(textureAt(p.items[0], 0).textureIndex, 12);
         expectColor(textureAt(p.items[0], 0).envColor, 0.5f, -20, 0.25f, 0.1f);
     }},
    {"colour words that are no decimal number read as 0", "s\n{\ncolor: <inf, nan, 0x10, 1>\n}\n", kShaderOk, 1,
     [](const ShaderPool& p) { expectColor(colorAt(p.items[0], 0).color, 0, 0, 0, 1); }},
    {"a later brace on a layer line swallows the next shader",
     "a\n{\ncolor: <1, 1, 1, 1> }\nb\n{\nblend: one, one\n}\n", kShaderOk, 1,
     [](const ShaderPool& p) {
         // The brace after the colour is left over on that line and closes nothing. Still inside
         // a's body, "b" and "{" are ignored as unknown first words, the blend line becomes a's
         // second layer, and the next "}" closes a.
         EXPECT_STREQ(p.items[0].name.text(), "a");
         expectKinds(p.items[0], {kColorLayerKind, kBlendLayerKind});
     }},
    {"an unknown first word is ignored with its line", "s\n{\nshininess: 4\nblend: one, one\n}\n", kShaderOk, 1,
     [](const ShaderPool& p) { expectKinds(p.items[0], {kBlendLayerKind}); }},
    {"a lone brace word after a keyword is no closing",
     "s\n{\nblend: one, one }\n}\n", kShaderOk, 1, [](const ShaderPool& p) { expectKinds(p.items[0], {kBlendLayerKind}); }},
    {"words are compared case-sensitively", "s\n{\nblend: ONE, one\n}\n", kShaderUnknownParameter, 1, nullptr},
    {"a source factor that is only a destination factor", "s\n{\nblend: src_color, one\n}\n", kShaderUnknownParameter, 1, nullptr},
    {"a destination factor that is only a source factor", "s\n{\nblend: one, src_alpha_saturate\n}\n", kShaderUnknownParameter, 1, nullptr},
    {"a blend line missing its second factor", "s\n{\nblend: one\n}\n", kShaderParameterCount, 1, nullptr},
    {"a color line missing its alpha", "s\n{\ncolor: <1, 1, 1>\n}\n", kShaderParameterCount, 1, nullptr},
    {"a texture line missing its colour", "s\n{\ntexture: 0, linear, linear, repeat, repeat, modulate\n}\n", kShaderParameterCount, 1, nullptr},
    {"a magnification filter with mipmaps", "s\n{\ntexture: 0, linear, linear_mipmap_linear, repeat, repeat, modulate, <1, 1, 1, 1>\n}\n",
     kShaderUnknownParameter, 1, nullptr},
    {"an error keeps the layers read before it", "a\n{\nblend: one, one\n}\nb\n{\ncolor: <1, 1, 1, 1>\nblend: one, two\n}\nc\n",
     kShaderUnknownParameter, 2, [](const ShaderPool& p) { expectKinds(p.items[1], {kColorLayerKind}); }},
    {"carriage returns before line feeds are dropped", "s\r\n{\r\ncolor: <1, 0, 0, 1>\r\n}\r\nt\r\n{\r\n}\r\n", kShaderOk, 2,
     [](const ShaderPool& p) {
         // With a carriage return left in, the name would compare unequal to "s".
         EXPECT_STREQ(p.items[0].name.text(), "s");
         expectColor(colorAt(p.items[0], 0).color, 1, 0, 0, 1);
     }},
    {"NUL bytes end a line's text", std::string(kNulFile, sizeof kNulFile - 1), 0, 1,
     [](const ShaderPool& p) { expectKinds(p.items[0], {kBlendLayerKind}); }},
};

}  // namespace

// ---- The table, the log and a failed close ------------------------------

TEST(ShaderParser, FileTable)
{
    for (const ParseCase& c : kParseCases) {
        SCOPED_TRACE(c.title);
        TempFile file(c.file);
        ShaderPool pool;
        // A null log is allowed and makes the load silent.
        EXPECT_EQ(pool.load(file.path(), nullptr), c.status);
        // Fatal, because the check functions index the pool's items without looking at the count.
        ASSERT_EQ(pool.count, c.count);
        // The pool takes on the file's name only when the load succeeds. After an error it stays
        // empty here, even though shaders read before the error are in the pool.
        EXPECT_STREQ(pool.fileName.text(), c.status == kShaderOk ? file.path() : "");
        // The nullptr entries in the table become empty functions, and calling one would throw.
        if (c.check)
            c.check(pool);
    }
}

TEST(ShaderParser, LogLines)
{
    struct Case {
        std::string file;
        std::string log;  // after "Loading <path>... "
    };
    // Thirty-two shaders holding only blend layers. They show that the number in the log counts
    // shaders, whatever its wording says.
    std::string thirtyTwo;
    for (int i = 0; i < 32; ++i)
        thirtyTwo += "surface" + std::to_string(i) + "\n{\nblend: one, one\n}\n";
    // The plural begins at two, so both 0 and 1 are followed by "texture". A warning gets a line
    // of its own and the load still ends in ok, whereas an error takes the place of the ok line.
    const Case cases[] = {
        {kExample, "ok, 1 texture loaded\n"},
        {"1 2 3\n", "ok, 0 texture loaded\n"},
        {thirtyTwo, "ok, 32 textures loaded\n"},
        {"e\n{\n}\nf\n{\nblend: one, one\n}\n", "warning: empty shader\nok, 2 textures loaded\n"},
        {"s\n{\ntexture : 0, linear, linear, repeat, repeat, modulate, <1, 1, 1, 1>\n}\n",
         "error: unknown parameter\n"},
        {"s\n{\ncolor: <1>\n}\n", "error: incorrect number of parameters\n"},
        {"s\n{\nblend: one, one\n", "error: missing '}'\n"},
        {"s\n", "error: missing '{'\n"},
    };
    for (const Case& c : cases) {
        TempFile file(c.file);
        std::ostringstream log;
        ShaderPool pool;
        // The status is not looked at here, since the table test covers it. This test compares the
        // complete log.
        pool.load(file.path(), &log);
        EXPECT_EQ(log.str(), std::string("Loading ") + file.path() + "... " + c.log);
    }
}

#ifndef _WIN32  // a Windows program's fclose is the C runtime's import, which no hook replaces
TEST(ShaderParser, FailedCloseGivesCannotCloseWhateverCameBefore)
{
    struct Case {
        std::string file;
        std::string log;  // after "Loading <path>... "
    };
    // The close happens after success, after a warning and after an error alike. Whatever was
    // logged before is kept, and the close error follows as the last line. On success it takes the
    // place of the ok line.
    const Case cases[] = {
        {kExample, "error: cannot close file\n"},
        {"", "error: cannot close file\n"},
        {"e\n{\n}\n", "warning: empty shader\nerror: cannot close file\n"},
        {"s\n{\nblend: one, two\n}\n", "error: unknown parameter\nerror: cannot close file\n"},
        {"s\n", "error: missing '{'\nerror: cannot close file\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        TempFile file(c.file);
        std::ostringstream log;
        ShaderPool pool;
        // Declared outside the inner braces because the failing close is limited to that scope,
        // while the result is checked after it.
        int status = 0;
        {
            // By device and inode: the log is a temporary file too.
            FailingClose failing(streamOfFile(file.path()));
            status = pool.load(file.path(), &log);
        }
        // The failed close wins over the earlier status: the file with the unknown factor also
        // returns kShaderCannotClose.
        EXPECT_EQ(status, kShaderCannotClose);
        EXPECT_EQ(log.str(), std::string("Loading ") + file.path() + "... " + c.log);
        // The shaders may have been read without trouble, but the load as a whole failed, so the
        // pool does not take the file's name.
        EXPECT_STREQ(pool.fileName.text(), "");
    }
}
#endif

// ---- What a load leaves -------------------------------------------------

TEST(ShaderParser, MissingFileLeavesThePoolAlone)
{
    TempFile file(kExample);
    ShaderPool pool;
    // Fills the pool first, so that there is something the failed load could damage.
    ASSERT_EQ(pool.load(file.path(), nullptr), kShaderOk);
    std::ostringstream log;
    // Opening fails before anything in the pool is touched, so both the shader and the name of the
    // earlier file remain.
    EXPECT_EQ(pool.load("/nonexistent/shaders.txt", &log), kShaderCannotOpen);
    EXPECT_EQ(log.str(), "Loading /nonexistent/shaders.txt... error: cannot open file\n");
    EXPECT_EQ(pool.count, 1u);
    EXPECT_STREQ(pool.fileName.text(), file.path());
}

TEST(ShaderParser, OnlyRegularFilesAreOpened)
{
    // A directory, or a FIFO nobody writes to, would open (or block) on
    // Linux; neither is a shader pool, so both fail at once as unopenable.
    const std::string fifoDir = makeTemporaryDirectory("morva_shader_fifo");
    // Later steps build a path from this name and remove the directory, so an empty name must stop
    // the test here.
    ASSERT_FALSE(fifoDir.empty());
#ifdef _WIN32
    // Windows' file system has no FIFOs.
    const std::vector<std::string> names = {fifoDir};
#else
    const std::string fifo = fifoDir + "/pool";
    // Nothing ever opens the other end. A plain open for reading would wait for a writer and hang
    // the test instead of failing it.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::vector<std::string> names = {"/tmp", fifo};
#endif

    for (const std::string& name : names) {
        std::ostringstream log;
        ShaderPool pool;
        EXPECT_EQ(pool.load(name.c_str(), &log), kShaderCannotOpen) << name;
        EXPECT_EQ(log.str(), std::string("Loading ") + name + "... error: cannot open file\n");
        // Being refused at the door also means that no half-made shader is left in the pool.
        EXPECT_EQ(pool.count, 0u);
    }
#ifndef _WIN32
    // The FIFO has to go first, since rmdir removes only an empty directory.
    unlink(fifo.c_str());
#endif
    rmdir(fifoDir.c_str());
}

TEST(ShaderParser, LoadingAgainAppendsToThePool)
{
    TempFile file(kExample);
    ShaderPool pool;
    ASSERT_EQ(pool.load(file.path(), nullptr), kShaderOk);
    ASSERT_EQ(pool.load(file.path(), nullptr), kShaderOk);
    // The second load neither replaces the first shader nor objects to the repeated name, so the
    // pool then holds two shaders called "surface00".
    EXPECT_EQ(pool.count, 2u);
    EXPECT_STREQ(pool.items[1].name.text(), "surface00");
}

// ---- Messages and the scanner -------------------------------------------

TEST(ShaderParser, MessageTable)
{
    // The values are part of the file format's contract, the texts are
    // the load log's own words.
    const struct {
        // Code and value are listed separately, so renumbering a constant fails the test even if
        // its message still matches. Errors are positive and warnings negative.
        int code;
        int value;
        const char* text;
    } expected[] = {
        {kShaderOk, 0, "ok"},
        {kShaderMissingOpenBrace, 1, "error: missing '{'"},
        {kShaderMissingCloseBrace, 2, "error: missing '}'"},
        {kShaderReadError, 3, "error: read error"},
        {kShaderUnknownParameter, 4, "error: unknown parameter"},
        {kShaderParameterCount, 5, "error: incorrect number of parameters"},
        {kShaderCannotOpen, 6, "error: cannot open file"},
        {kShaderCannotClose, 7, "error: cannot close file"},
        {kShaderWriteError, 8, "error: write error"},
        {kShaderEmptyWarning, -1, "warning: empty shader"},
        {kShaderNothingToLoad, -2, "warning: nothing to load"},
    };
    for (const auto& e : expected) {
        EXPECT_EQ(e.code, e.value);
        EXPECT_STREQ(ShaderPool::message(e.code), e.text) << e.value;
    }
    // The nearest numbers outside the table, one past each end. They give an empty string and not
    // a null pointer, so callers can print the result unchecked.
    EXPECT_STREQ(ShaderPool::message(9), "");
    EXPECT_STREQ(ShaderPool::message(-3), "");
}

TEST(ShaderParser, TokensContinueWhereTheLastScanStopped)
{
    // The scanner works on one shared line buffer, which has to exist before the first readLine.
    // Neither readLine nor nextToken takes it as an argument.
    ensureLineBuffer();
    // Mixed separators, two lines, and no line feed at the end, so the last read also covers an
    // unfinished line.
    TempFile file("texture:<1 2>,x\nend");
    FILE* stream = std::fopen(file.path(), "r");
    ASSERT_TRUE(readLine(stream));
    EXPECT_STREQ(nextToken(kKeywordSeparators), "texture");
    // The keyword scan ate the ':', the next set does not know it.
    EXPECT_STREQ(nextToken(kScalarSeparators), "<1");
    // The set may change from call to call. The scalar set above kept the '<' as part of the word;
    // this one ends the word at '>', so "2" comes out bare. The comma that follows is skipped by
    // the next scan.
    EXPECT_STREQ(nextToken(kUnitColorSeparators), "2");
    EXPECT_STREQ(nextToken(kScalarSeparators), "x");
    EXPECT_EQ(nextToken(kScalarSeparators), nullptr);
    EXPECT_EQ(nextToken(kScalarSeparators), nullptr);  // stays at the end of the line
    // Reading a line also moves the scan position back to its start; otherwise the scan would stay
    // at the old end and find nothing.
    ASSERT_TRUE(readLine(stream));
    EXPECT_STREQ(nextToken(kScalarSeparators), "end");
    EXPECT_EQ(nextToken(kScalarSeparators), nullptr);
    // The second line had no line feed and was still delivered, so only this read reports the end
    // of the file.
    EXPECT_FALSE(readLine(stream));
    std::fclose(stream);
}

TEST(ShaderParser, ParseOnAnEmptyStreamHasNothingToLoad)
{
    TempFile file("");
    FILE* stream = std::fopen(file.path(), "r");
    Shader shader;
    // Calling parse directly shows the code that the pool keeps to itself: a load of a file
    // without any letters reports kShaderOk with no shaders. Here too the log may be null.
    EXPECT_EQ(shader.parse(stream, nullptr), kShaderNothingToLoad);
    std::fclose(stream);
}

TEST(ShaderParser, ManyShadersAndLayersLoadInLinearTime)
{
    // A file of many tiny shaders and one shader of many layers: the pool
    // and the layer list must not be copied whole for every addition.
    std::string file;
    // Copying the whole array for each of 20000 additions would move about 200 million entries,
    // for the pool and again for the layers. The test measures no time; such growth would show as
    // a very slow run.
    for (int i = 0; i < 20000; ++i)
        file += "e\n{}\n";
    file += "many\n{\n";
    // These lines use spaces alone, which the parser reads just like the colon and comma form.
    for (int i = 0; i < 20000; ++i)
        file += "blend one one\n";
    file += "}\n";
    TempFile temp(file);
    ShaderPool pool;
    EXPECT_EQ(pool.load(temp.path(), nullptr), kShaderOk);
    // The 20000 empty shaders count as well, plus the one with the many layers. The check is fatal
    // because the next line reads the last item, index 20000.
    ASSERT_EQ(pool.count, 20001u);
    EXPECT_EQ(pool.items[20000].layerCount, 20000u);
}
