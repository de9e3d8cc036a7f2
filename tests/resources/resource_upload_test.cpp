// The resource set's upload on real Mesa: every layer given the GL name of
// its texture (an index outside the pool takes texture 0), the upload
// stopping at the first GL error, and an empty pool changing nothing.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include "image_fixtures.h"
#include "resources/resource_set.h"
#include "shader/shader_layer.h"
#include "support/gl_window_fixture.h"

namespace {

// A 64 x 64 window (gl_window_fixture.h), in a scratch directory.
class ResourceUpload : public GlWindowTest {
protected:
    ResourceUpload() : GlWindowTest(64, 64, "resource upload test") {}

    ScratchDirectory scratch;
};

TEST_F(ResourceUpload, ResourceSetUploadGivesLayersTheirTextureNames)
{
    saveBmp24("a.bmp", 4, 4, coordinatePattern);
    saveBmp8("b.bmp", 4, 4, greyPalette(), 256, [](int x, int) { return uint8_t(x); });
    writeTextFile("pool.txt", "2\na.bmp\nb.bmp grey\n");

    ResourceSet set;
    ASSERT_EQ(set.textures.load("pool.txt", nullptr), kTexturePoolOk);
    set.shaders.resize(2);
    auto* second = new TextureLayer;
    second->textureIndex = 1;
    auto* outside = new TextureLayer;
    outside->textureIndex = 7;
    auto* multi = new MultitextureLayer;
    multi->setUnitCount(2);
    multi->units[0].textureIndex = 1;
    multi->units[1].textureIndex = -1;
    set.shaders.items[0].addLayer(second);
    set.shaders.items[1].addLayer(outside);
    set.shaders.items[1].addLayer(multi);

    set.upload();
    const uint32_t name0 = set.textures.records[0].glName;
    const uint32_t name1 = set.textures.records[1].glName;
    ASSERT_NE(name0, 0u);
    ASSERT_NE(name1, 0u);
    EXPECT_NE(name0, name1);
    EXPECT_EQ(second->glTexture, name1);
    EXPECT_EQ(outside->glTexture, name0);
    EXPECT_EQ(multi->units[0].glTexture, name1);
    EXPECT_EQ(multi->units[1].glTexture, name0);
}

// A GL error ends the upload where it is met: later textures make no
// object and no layer is given a name.
TEST_F(ResourceUpload, ResourceSetUploadStopsAtTheFirstGlError)
{
    saveBmp24("a.bmp", 4, 4, coordinatePattern);
    writeTextFile("pool.txt", "2\na.bmp\na.bmp\n");
    ResourceSet set;
    ASSERT_EQ(set.textures.load("pool.txt", nullptr), kTexturePoolOk);
    set.shaders.resize(1);
    auto* layer = new TextureLayer;
    layer->textureIndex = 1;
    layer->glTexture = 42;
    set.shaders.items[0].addLayer(layer);

    glMatrixMode(GL_TEXTURE_2D);  // not a matrix mode: GL_INVALID_ENUM stays pending
    testing::internal::CaptureStderr();
    EXPECT_EQ(set.upload(), kTextureUploadGlError);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "OpenGL error code 1280 : GLenum argument out of range.\n");
    EXPECT_NE(set.textures.records[0].glName, 0u) << "made before the error was read";
    EXPECT_EQ(set.textures.records[1].glName, 0u);
    EXPECT_EQ(layer->glTexture, 42u);

    EXPECT_EQ(set.upload(), kTextureUploadOk) << "the error was read and reported once";
    EXPECT_EQ(layer->glTexture, set.textures.records[1].glName);
}

TEST_F(ResourceUpload, EmptyPoolChangesNoLayer)
{
    ResourceSet set;
    set.shaders.resize(1);
    auto* layer = new TextureLayer;
    layer->glTexture = 42;
    set.shaders.items[0].addLayer(layer);
    set.upload();
    EXPECT_EQ(layer->glTexture, 42u);
    GLuint next = 0;
    glGenTextures(1, &next);
    EXPECT_EQ(next, 1u);  // no texture object was made
}

}  // namespace
