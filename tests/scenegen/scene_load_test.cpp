// The shipped scene, as the build writes it, read by the program's own
// loaders: the scene data file, the texture pool with its images and the
// shader pool. Loading needs no GL context; uploading would.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <SDL.h>
#include <unistd.h>

#include <climits>
#include <sstream>
#include <string>

#include "resources/resource_set.h"
#include "shader/shader_layer.h"
#include "tools/scenegen/scene_writer.h"

namespace {

// Relative paths in the scene files are taken from the Windows directory,
// so the test stands there while it loads, as scene set-up does.
class ShippedSceneLoader : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(getcwd(previous_, sizeof previous_), nullptr);
        ASSERT_EQ(chdir(MORVA_TEST_WINDOWS_DIR), 0) << MORVA_TEST_WINDOWS_DIR;
    }
    void TearDown() override { ASSERT_EQ(chdir(previous_), 0); }

    static std::string scenePath() { return std::string(scenegen::kSceneFolder) + "/" + scenegen::kSceneFile; }

private:
    char previous_[PATH_MAX] = {};
};

TEST_F(ShippedSceneLoader, ShippedSceneLoadsWith32TintedMipmappedFramesAnd32AdditiveShaders)
{
    ResourceSet scene;
    ASSERT_EQ(scene.load(scenePath().c_str(), nullptr), kSceneOk);

    ASSERT_EQ(scene.textures.count, 32u);
    for (uint32_t i = 0; i < scene.textures.count; ++i) {
        const Texture& t = scene.textures.records[i];
        ASSERT_NE(t.image, nullptr) << i;
        EXPECT_EQ(t.image->format->BytesPerPixel, 4) << i;  // RGBA through the tinted palette
        EXPECT_EQ(t.image->w, 256) << i;
        EXPECT_EQ(t.image->h, 256) << i;
        EXPECT_TRUE(t.mipmap && !t.grey && !t.mask) << i;
        EXPECT_EQ(std::string(t.fileName.text()),
                  std::string(scenegen::kSceneFolder) + "/" + scenegen::frameImageName(int(i)));
    }

    ASSERT_EQ(scene.shaders.count, 32u);
    for (uint32_t i = 0; i < scene.shaders.count; ++i) {
        const Shader& s = scene.shaders.items[i];
        EXPECT_EQ(std::string(s.name.text()), scenegen::frameShaderName(int(i)));
        EXPECT_TRUE(s.usesTexture && s.usesBlend && !s.usesColor) << i;
        ASSERT_EQ(s.layerCount, 2u) << i;
        ASSERT_EQ(s.layers[0]->kind(), kTextureLayerKind) << i;
        const auto* texture = static_cast<const TextureLayer*>(s.layers[0]);
        EXPECT_EQ(texture->textureIndex, int32_t(i));
        EXPECT_EQ(texture->minFilter, GL_LINEAR_MIPMAP_LINEAR);
        EXPECT_EQ(texture->magFilter, GL_LINEAR);
        EXPECT_EQ(texture->wrapS, GL_REPEAT);
        EXPECT_EQ(texture->wrapT, GL_REPEAT);
        EXPECT_EQ(texture->envMode, GL_MODULATE);
        ASSERT_EQ(s.layers[1]->kind(), kBlendLayerKind) << i;
        const auto* blend = static_cast<const BlendLayer*>(s.layers[1]);
        EXPECT_EQ(blend->srcFactor, GL_ONE);
        EXPECT_EQ(blend->dstFactor, GL_ONE);
    }
}

// With a log, a clean load says exactly one thing: that the texture pool loaded.
TEST_F(ShippedSceneLoader, ShippedSceneLoadsWithoutAWarning)
{
    ResourceSet scene;
    std::ostringstream log;
    ASSERT_EQ(scene.load(scenePath().c_str(), &log), kSceneOk);
    EXPECT_EQ(log.str(), "Successfully loaded `" + std::string(scenegen::kSceneFolder) + "/"
                             + scenegen::kTexturePoolFile + "'\n");
}

}  // namespace
