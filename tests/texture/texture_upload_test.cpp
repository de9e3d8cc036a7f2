// GL texture objects with real Mesa: one object per record, the upload
// format table read back from GL, full mipmap chains, and the status a GL
// error during an upload gives. The render device's own suites are in
// tests/gl/render_device_test.cpp, the resource set's upload in
// tests/resources/resource_upload_test.cpp.
//
// Sections:
//   Texture objects and their formats
//   The GL error status of an upload
#include <cstdlib>
#include <string>
#include <vector>

#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>

#include "image_fixtures.h"
#include "platform/gl_window.h"
#include "support/gl_window_fixture.h"
#include "texture/texture.h"

namespace {

// ---- Texture objects and their formats -----------------------------------

// A 64 x 64 window (gl_window_fixture.h), in a scratch directory.
class TextureUploadTest : public GlWindowTest {
protected:
    TextureUploadTest() : GlWindowTest(64, 64, "texture upload test") {}

    GLint levelParameter(GLint level, GLenum name)
    {
        GLint value = -1;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, level, name, &value);
        return value;
    }

    ScratchDirectory scratch;
};

TEST_F(TextureUploadTest, TwoUploadsMakeOneTextureObject)
{
    saveBmp24("rgb.bmp", 8, 4, coordinatePattern);
    Texture texture;
    ASSERT_EQ(texture.loadImage("rgb.bmp", nullptr), 0);
    ASSERT_EQ(texture.upload(), kTextureUploadOk);
    const uint32_t name = texture.glName;
    ASSERT_NE(name, 0u);
    EXPECT_TRUE(glIsTexture(name));
    EXPECT_EQ(texture.upload(), kTextureUploadOk);
    EXPECT_EQ(texture.glName, name);
    // GL hands out the lowest free names, so the next one shows that the
    // second upload made no object of its own.
    GLuint next = 0;
    glGenTextures(1, &next);
    EXPECT_EQ(next, name + 1);
    glDeleteTextures(1, &next);
    EXPECT_NE(texture.image, nullptr);  // the image is kept after upload
}

TEST_F(TextureUploadTest, RgbaRowsArriveTopRowFirst)
{
    saveBmp24("rgb.bmp", 8, 4, coordinatePattern);
    Texture texture;
    ASSERT_EQ(texture.loadImage("rgb.bmp", nullptr), 0);
    texture.upload();
    EXPECT_EQ(levelParameter(0, GL_TEXTURE_WIDTH), 8);
    EXPECT_EQ(levelParameter(0, GL_TEXTURE_HEIGHT), 4);
    EXPECT_GT(levelParameter(0, GL_TEXTURE_RED_SIZE), 0);
    EXPECT_GT(levelParameter(0, GL_TEXTURE_ALPHA_SIZE), 0);
    uint8_t pixels[8 * 4 * 4] = {};
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) {
            const uint8_t* p = pixels + (y * 8 + x) * 4;
            EXPECT_EQ(p[0], x);
            EXPECT_EQ(p[1], y);
            EXPECT_EQ(p[3], 255);
        }
}

TEST_F(TextureUploadTest, GreyImagesBecomeLuminanceOrAlphaTextures)
{
    // Width 6: rows of an 8-bit surface are padded to four bytes, which is
    // GL's default unpack alignment.
    saveBmp8("grey.bmp", 6, 3, greyPalette(), 256, [](int x, int y) { return uint8_t(40 * y + x); });
    for (const bool mask : {false, true}) {
        SCOPED_TRACE(mask ? "mask" : "no mask");
        Texture texture;
        ASSERT_EQ(texture.loadImage("grey.bmp", nullptr), 0);
        texture.grey = 1;
        texture.mask = mask;
        texture.upload();
        const GLint luminance = levelParameter(0, GL_TEXTURE_LUMINANCE_SIZE);
        const GLint alpha = levelParameter(0, GL_TEXTURE_ALPHA_SIZE);
        EXPECT_EQ(luminance > 0, !mask);
        EXPECT_EQ(alpha > 0, mask);
        EXPECT_EQ(levelParameter(0, GL_TEXTURE_RED_SIZE), 0);

        uint8_t values[6 * 3] = {};
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, mask ? GL_ALPHA : GL_LUMINANCE, GL_UNSIGNED_BYTE, values);
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 6; ++x)
                EXPECT_EQ(values[y * 6 + x], 40 * y + x) << x << "," << y;
    }
}

TEST_F(TextureUploadTest, MipmappedTexturesHaveTheirFullChain)
{
    const struct {
        int width, height;
    } sizes[] = {{64, 16}, {300, 200}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        saveBmp24("rgb.bmp", size.width, size.height, coordinatePattern);
        Texture texture;
        ASSERT_EQ(texture.loadImage("rgb.bmp", nullptr), 0);
        texture.mipmap = 1;
        texture.upload();
        int width = levelParameter(0, GL_TEXTURE_WIDTH);
        int height = levelParameter(0, GL_TEXTURE_HEIGHT);
        ASSERT_GT(width, 0);
        int level = 0;
        while (width > 1 || height > 1) {
            ++level;
            width = width > 1 ? width / 2 : 1;
            height = height > 1 ? height / 2 : 1;
            ASSERT_EQ(levelParameter(level, GL_TEXTURE_WIDTH), width) << "level " << level;
            ASSERT_EQ(levelParameter(level, GL_TEXTURE_HEIGHT), height) << "level " << level;
        }
        EXPECT_GE(level, 6);
    }
}

// Every level of the bound texture, as (width, height, texels) one after
// the other.
struct TextureLevel {
    int width, height;
    std::vector<uint8_t> texels;
    bool operator==(const TextureLevel& o) const
    {
        return width == o.width && height == o.height && texels == o.texels;
    }
};

std::vector<TextureLevel> readLevels(GLenum format, int bytesPerTexel)
{
    std::vector<TextureLevel> levels;
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    for (GLint level = 0;; ++level) {
        TextureLevel read{};
        glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &read.width);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &read.height);
        if (read.width <= 0)
            break;
        read.texels.resize(size_t(read.width * read.height * bytesPerTexel));
        glGetTexImage(GL_TEXTURE_2D, level, format, GL_UNSIGNED_BYTE, read.texels.data());
        levels.push_back(read);
    }
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    return levels;
}

// Only 8-bit images get a chain made ahead of the upload; it gives the
// texture GLU builds from the same image, level for level and byte for byte,
// and leaves GL's pixel storage as GLU does. An RGBA image, or one GLU would
// rescale first, has no chain and is built by GLU. 8-bit levels narrower
// than 4 texels are the exception (texture/mip_chain.h), checked on their
// own below.
TEST_F(TextureUploadTest, ChainUploadsGiveTheTexturesGluBuilds)
{
    const struct Case {
        const char* name;
        int width, height;
        bool eightBit, mask;
        bool chained;
    } cases[] = {
        {"square RGBA", 64, 64, false, false, false},
        {"wide RGBA, one side reaches 1 first", 32, 4, false, false, false},
        {"tall RGBA", 2, 16, false, false, false},
        {"one row", 8, 1, false, false, false},
        {"luminance", 16, 8, true, false, true},
        {"alpha mask", 32, 2, true, true, true},
        {"not a power of two", 12, 8, false, false, false},
        {"a single texel", 1, 1, false, false, false},
    };
    // Every byte differs from its neighbours, so a wrong block, row or
    // rounding shows.
    const auto noise = [](int x, int y) {
        const uint32_t h = uint32_t(x) * 2654435761u ^ uint32_t(y) * 40503u;
        return Rgba{uint8_t(h), uint8_t(h >> 8), uint8_t(h >> 16), uint8_t(h >> 24)};
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.eightBit)
            saveBmp8("image.bmp", c.width, c.height, greyPalette(), 256,
                     [&](int x, int y) { return noise(x, y).g; });
        else
            saveTga32("image.tga", c.width, c.height, noise);
        const GLenum format = c.eightBit ? (c.mask ? GL_ALPHA : GL_LUMINANCE) : GL_RGBA;
        const int bytes = c.eightBit ? 1 : 4;

        std::vector<TextureLevel> levels[2];  // by GLU, from the chain
        for (const bool chained : {false, true}) {
            Texture texture;
            ASSERT_EQ(texture.loadImage(c.eightBit ? "image.bmp" : "image.tga", nullptr), 0);
            texture.mipmap = 1;
            texture.grey = c.eightBit;
            texture.mask = c.mask;
            if (chained)
                texture.prepareMipChain();
            EXPECT_EQ(!texture.mipChain.empty(), chained && c.chained);
            ASSERT_EQ(texture.upload(), kTextureUploadOk);
            GLint alignment = 0;
            glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
            EXPECT_EQ(alignment, 4);
            levels[chained] = readLevels(format, bytes);
        }
        ASSERT_FALSE(levels[0].empty());
        ASSERT_EQ(levels[1].size(), levels[0].size());
        for (size_t level = 0; level < levels[0].size(); ++level) {
            if (levels[0][level].width * bytes % 4 != 0)
                continue;  // a level GLU gets wrong
            EXPECT_TRUE(levels[1][level] == levels[0][level]) << "level " << level;
        }
    }
}

// The narrow levels of an 8-bit texture hold the means of the level above
// (GLU's own read past its buffer gave them whatever lay there).
TEST_F(TextureUploadTest, NarrowEightBitLevelsHoldTheirTrueMeans)
{
    saveBmp8("grey.bmp", 4, 8, greyPalette(), 256, [](int x, int y) { return uint8_t(10 * y + x); });
    Texture texture;
    ASSERT_EQ(texture.loadImage("grey.bmp", nullptr), 0);
    texture.mipmap = texture.grey = 1;
    texture.prepareMipChain();
    ASSERT_EQ(texture.upload(), kTextureUploadOk);
    const std::vector<TextureLevel> levels = readLevels(GL_LUMINANCE, 1);
    ASSERT_EQ(levels.size(), 4u);
    EXPECT_TRUE(levels[1] == (TextureLevel{2, 4, {6, 8, 26, 28, 46, 48, 66, 68}}));  // (a+b+c+d+2)/4
    EXPECT_TRUE(levels[2] == (TextureLevel{1, 2, {17, 57}}));
    EXPECT_TRUE(levels[3] == (TextureLevel{1, 1, {37}}));  // (17 + 57) / 2
}

TEST_F(TextureUploadTest, RecordWithoutImageUploadsNothing)
{
    Texture texture;
    EXPECT_EQ(texture.upload(), kTextureUploadOk);
    EXPECT_EQ(texture.glName, 0u);
    GLuint next = 0;
    glGenTextures(1, &next);
    EXPECT_EQ(next, 1u);
}

// ---- The GL error status of an upload ------------------------------------

// Not in the Windows build: under Wine, Mesa reads the overrides below from
// the Unix environment, which a Windows program cannot change.
#ifndef _WIN32

// What a death-test child makes before its upload ends the process. The
// upload leaves through exit(), which destroys static objects but never a
// function's locals, so each child keeps its window and texture in one
// static object and both are released on the way out: the texture first,
// while its context is still current, then the window.
struct WindowCloser {
    GlWindow* window = nullptr;
    ~WindowCloser()
    {
        if (window != nullptr)
            closeGlWindow(window);
    }
};

struct ExitingUpload {
    WindowCloser window;  // declared first, so destroyed last
    Texture texture;
};

ExitingUpload& openExitingUpload(const char* title)
{
    static ExitingUpload upload;
    upload.window.window = openGlWindow(32, 32, title);
    if (upload.window.window == nullptr)
        std::exit(3);
    return upload;
}

// A texture taller than any GL accepts makes the upload itself fail.
void uploadTooTallTexture()
{
    Texture& texture = openExitingUpload("texture upload error").texture;
    GLint largest = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    texture.image = SDL_CreateRGBSurface(0, 1, largest + 1, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000);
    if (texture.image == nullptr)
        std::exit(4);
    std::exit(texture.upload());
}

void uploadAfterPendingError()
{
    Texture& texture = openExitingUpload("texture upload error").texture;
    glMatrixMode(GL_TEXTURE_2D);  // not a matrix mode: GL_INVALID_ENUM stays pending
    std::exit(texture.upload());  // no image, but the error is read all the same
}

// Mesa made into a GL that takes only power-of-two sizes: version 1.5,
// without GL_ARB_texture_non_power_of_two. A 300 x 200 image fails as level
// 0 alone; gluBuild2DMipmaps scales it to a power of two itself. Exits with
// the upload's status, or 5 when it made no texture object.
void uploadOnPowerOfTwoOnlyGl(bool mipmap)
{
    setenv("MESA_GL_VERSION_OVERRIDE", "1.5", 1);
    setenv("MESA_EXTENSION_OVERRIDE", "-GL_ARB_texture_non_power_of_two", 1);
    Texture& texture = openExitingUpload("power-of-two upload").texture;
    texture.image = SDL_CreateRGBSurface(0, 300, 200, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000);
    if (texture.image == nullptr)
        std::exit(4);
    texture.mipmap = mipmap;
    const int status = texture.upload();
    std::exit(status != kTextureUploadOk ? status : glIsTexture(texture.glName) ? 0 : 5);
}

// Each case in a process of its own: the GL overrides must be set before
// the first context, and a failed upload may leave GL in any state.
TEST(GlErrorReportDeathTest, UploadErrorIsReportedAndGivesItsStatus)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(uploadTooTallTexture(), testing::ExitedWithCode(kTextureUploadGlError),
                "^OpenGL error code 1281 : numeric argument out of range\\.\n$");
    EXPECT_EXIT(uploadAfterPendingError(), testing::ExitedWithCode(kTextureUploadGlError),
                "^OpenGL error code 1280 : GLenum argument out of range\\.\n$");
    EXPECT_EXIT(uploadOnPowerOfTwoOnlyGl(false), testing::ExitedWithCode(kTextureUploadGlError),
                "^OpenGL error code 1281 : numeric argument out of range\\.\n$");
    EXPECT_EXIT(uploadOnPowerOfTwoOnlyGl(true), testing::ExitedWithCode(kTextureUploadOk), "^$");
}
#endif

}  // namespace
