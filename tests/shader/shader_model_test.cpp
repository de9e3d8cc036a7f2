// Shader model: flags from added layers, texture resolution, pool resizing,
// copies sharing layers, and the registry's ownership of layers.
//
// Sections:
//   Helpers
//   Layers, their flags and defaults
//   Texture resolution
//   Pool resizing and copies
//   The layer registry and the built-in shaders
#include <gtest/gtest.h>

#include <GL/gl.h>

#include "shader/builtin_shaders.h"
#include "shader/layer_registry.h"
#include "shader/shader.h"
#include "shader/shader_layer.h"
#include "shader/shader_pool.h"
#include "texture/texture_pool.h"

namespace {

// ---- Helpers ------------------------------------------------------------

// A blend layer that counts its deletions.
int deletedLayers = 0;
// The counter lives outside the object so that it can be read after the layers are gone, and a
// test that uses it sets it to 0 first. The destructor overrides a virtual one, so a delete
// through a ShaderLayer pointer counts too.
struct CountedLayer : BlendLayer {
    ~CountedLayer() override { ++deletedLayers; }
};

// Returns a bare pointer and keeps nothing. The callers pass it to addLayer, which enters it in
// layerRegistry, and the registry deletes it later.
TextureLayer* textureLayer(int32_t index)
{
    auto* layer = new TextureLayer;
    layer->textureIndex = index;
    return layer;
}

// A texture pool whose records carry the GL names 100 + i.
void fillPool(TexturePool& pool, uint32_t n)
{
    // Every record is rewritten, so a second call on the same pool undoes names set by hand in
    // between. With n = 3 the names are 100, 101 and 102.
    pool.resize(n);
    for (uint32_t i = 0; i < n; ++i)
        pool.records[i].glName = 100 + i;
}

}  // namespace

// ---- Layers, their flags and defaults -----------------------------------

TEST(ShaderModel, FlagsFollowTheLayersAdded)
{
    Shader none;
    EXPECT_FALSE(none.usesBlend || none.usesTexture || none.usesColor);
    EXPECT_EQ(none.layerCount, 0u);

    struct Case {
        ShaderLayer* (*make)();
        bool blend, texture, color;
    };
    const Case cases[] = {
        {[]() -> ShaderLayer* { return new BlendLayer; }, true, false, false},
        {[]() -> ShaderLayer* { return new TextureLayer; }, false, true, false},
        {[]() -> ShaderLayer* { return new ColorLayer; }, false, false, true},
        // Only the parser marks a multitexture shader as texturing.
        {[]() -> ShaderLayer* { return new MultitextureLayer; }, false, false, false},
    };
    for (const Case& c : cases) {
        Shader shader;
        shader.addLayer(c.make());
        EXPECT_EQ(shader.usesBlend, c.blend);
        EXPECT_EQ(shader.usesTexture, c.texture);
        EXPECT_EQ(shader.usesColor, c.color);
    }
}

TEST(ShaderModel, LayersKeepTheirOrderAndKinds)
{
    Shader shader;
    // ColorLayer appears twice, so only the pointer comparison below can tell position 0 from
    // position 4; their kinds are equal.
    ShaderLayer* added[] = {new ColorLayer, new TextureLayer, new BlendLayer, new MultitextureLayer, new ColorLayer};
    for (ShaderLayer* layer : added)
        shader.addLayer(layer);
    ASSERT_EQ(shader.layerCount, 5u);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(shader.layers[i], added[i]);
    EXPECT_EQ(shader.layers[0]->kind(), kColorLayerKind);
    EXPECT_EQ(shader.layers[1]->kind(), kTextureLayerKind);
    EXPECT_EQ(shader.layers[2]->kind(), kBlendLayerKind);
    EXPECT_EQ(shader.layers[3]->kind(), kMultitextureLayerKind);
    EXPECT_TRUE(shader.usesBlend && shader.usesTexture && shader.usesColor);
}

TEST(ShaderModel, LayerDefaults)
{
    TextureLayer t;
    EXPECT_EQ(t.textureIndex, 0);
    EXPECT_FALSE(t.configured);
    EXPECT_EQ(t.glTexture, 0u);
    // The filters, wraps and environment mode are also OpenGL's own initial values, so an
    // untouched layer asks for nothing but the default state.
    EXPECT_EQ(t.magFilter, GL_LINEAR);
    EXPECT_EQ(t.minFilter, GL_NEAREST_MIPMAP_LINEAR);
    EXPECT_EQ(t.wrapS, GL_REPEAT);
    EXPECT_EQ(t.wrapT, GL_REPEAT);
    EXPECT_EQ(t.envMode, GL_MODULATE);
    BlendLayer b;
    EXPECT_EQ(b.srcFactor, GL_ONE);
    EXPECT_EQ(b.dstFactor, GL_ZERO);
    ColorLayer c;
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(c.color[i], 0.0f);
    MultitextureLayer m;
    // Without units there is no array at all, so units must not be indexed before setUnitCount.
    EXPECT_EQ(m.unitCount, 0u);
    EXPECT_EQ(m.units, nullptr);
}

// ---- Texture resolution -------------------------------------------------

TEST(ShaderModel, TextureIndicesResolveToGlNames)
{
    TexturePool pool;
    fillPool(pool, 3);
    // Three records make 0 to 2 the valid indices: 3 is the first one past the end, and -1 covers
    // the negative side.
    struct Case {
        int32_t index;
        uint32_t expected;
    };
    // Indices that name no texture take texture 0's name.
    const Case cases[] = {{0, 100}, {2, 102}, {-1, 100}, {3, 100}, {1000000, 100}};
    for (const Case& c : cases) {
        Shader shader;
        shader.addLayer(textureLayer(c.index));
        shader.resolveTextures(pool);
        EXPECT_EQ(static_cast<TextureLayer*>(shader.layers[0])->glTexture, c.expected) << c.index;
    }

    auto* multi = new MultitextureLayer;
    multi->setUnitCount(3);
    multi->units[0].textureIndex = 1;
    // Units resolve one by one: the bad index -5 takes record 0's name, 100, and does not disturb
    // the units beside it.
    multi->units[1].textureIndex = -5;
    multi->units[2].textureIndex = 2;
    Shader shader;
    shader.addLayer(multi);
    shader.resolveTextures(pool);
    EXPECT_EQ(multi->units[0].glTexture, 101u);
    EXPECT_EQ(multi->units[1].glTexture, 100u);
    EXPECT_EQ(multi->units[2].glTexture, 102u);

    // Resolving again after another upload overwrites the names.
    fillPool(pool, 3);
    // fillPool has just put 101 back here, so a 7 in unit 0, whose index is 1, can only come from
    // the second resolve.
    pool.records[1].glName = 7;
    shader.resolveTextures(pool);
    EXPECT_EQ(multi->units[0].glTexture, 7u);
}

TEST(ShaderModel, EmptyTexturePoolLeavesNamesAlone)
{
    // With no records there is no texture 0 to fall back on, so resolving must write nothing. The
    // names 9 and 5 are set by hand to tell an untouched field from one cleared to 0.
    TexturePool empty;
    TextureLayer* fresh = textureLayer(0);
    TextureLayer* named = textureLayer(0);
    named->glTexture = 9;
    auto* multi = new MultitextureLayer;
    multi->setUnitCount(1);
    multi->units[0].glTexture = 5;
    ShaderPool pool;
    pool.resize(1);
    pool.items[0].addLayer(fresh);
    pool.items[0].addLayer(named);
    pool.items[0].addLayer(multi);
    pool.resolveTextures(empty);
    EXPECT_EQ(fresh->glTexture, 0u);
    EXPECT_EQ(named->glTexture, 9u);
    EXPECT_EQ(multi->units[0].glTexture, 5u);
}

// ---- Pool resizing and copies -------------------------------------------

TEST(ShaderModel, ResizeKeepsNamesFlagsAndTheSameLayers)
{
    ShaderPool pool;
    pool.resize(0);
    EXPECT_EQ(pool.count, 0u);
    EXPECT_EQ(pool.items, nullptr);

    ShaderLayer* layersAdded[3][2];
    for (uint32_t k = 0; k < 3; ++k) {
        pool.resize(k + 1);
        // The reference is taken after the resize, because growing may move the shaders and leave
        // an earlier reference dangling.
        Shader& s = pool.items[k];
        s.name.assign(("shader" + std::to_string(k)).c_str());
        layersAdded[k][0] = new ColorLayer;
        // Shader 1 gets the blend layer and shaders 0 and 2 a texture layer, so flags that slipped
        // to a neighbour would show. The cast gives both branches one pointer type, which the
        // conditional operator needs.
        layersAdded[k][1] = k == 1 ? static_cast<ShaderLayer*>(new BlendLayer) : new TextureLayer;
        s.addLayer(layersAdded[k][0]);
        s.addLayer(layersAdded[k][1]);
    }
    pool.resize(40);  // well past any spare room
    ASSERT_EQ(pool.count, 40u);
    for (uint32_t k = 0; k < 3; ++k) {
        const Shader& s = pool.items[k];
        EXPECT_STREQ(s.name.text(), ("shader" + std::to_string(k)).c_str());
        ASSERT_EQ(s.layerCount, 2u);
        EXPECT_EQ(s.layers[0], layersAdded[k][0]);
        EXPECT_EQ(s.layers[1], layersAdded[k][1]);
        EXPECT_TRUE(s.usesColor);
        EXPECT_EQ(s.usesBlend, k == 1);
        EXPECT_EQ(s.usesTexture, k != 1);
    }
    for (uint32_t k = 3; k < 40; ++k) {
        EXPECT_EQ(pool.items[k].layerCount, 0u);
        EXPECT_STREQ(pool.items[k].name.text(), "");
    }

    // Shrinking and growing again gives fresh shaders past the old end.
    pool.resize(2);
    EXPECT_EQ(pool.count, 2u);
    pool.resize(3);
    // The shrink cut off shader 2 with its name, two layers and usesColor flag; none of that may
    // come back. Shader 1 lay inside the kept range and still has its layers.
    EXPECT_EQ(pool.items[2].layerCount, 0u);
    EXPECT_FALSE(pool.items[2].usesColor);
    EXPECT_STREQ(pool.items[2].name.text(), "");
    EXPECT_EQ(pool.items[1].layers[1], layersAdded[1][1]);
}

TEST(ShaderModel, CopyAssignmentSharesLayersAndCopiesNameAndFlags)
{
    Shader a;
    a.name.assign("first");
    ShaderLayer* layer = new TextureLayer;
    a.addLayer(layer);
    Shader b;
    // b starts with a layer and a flag of its own, so the checks show replacement: the count is 1
    // afterwards, not 2. The dropped BlendLayer stays in the registry.
    b.addLayer(new BlendLayer);
    b = a;
    EXPECT_STREQ(b.name.text(), "first");
    ASSERT_EQ(b.layerCount, 1u);
    EXPECT_EQ(b.layers[0], layer);
    EXPECT_NE(b.layers, a.layers);  // its own reference array
    EXPECT_FALSE(b.usesBlend);      // flags are taken, not merged
    EXPECT_TRUE(b.usesTexture);
    Shader& same = b;
    b = same;  // self-assignment keeps everything
    EXPECT_EQ(b.layers[0], layer);
    EXPECT_STREQ(b.name.text(), "first");
}

TEST(ShaderModel, LayerCopiesOwnTheirArrays)
{
    ColorLayer c;
    c.setColor(0.1f, 0.2f, 0.3f, 0.4f);
    ColorLayer copy(c);
    // Compares addresses, not values: each copy needs its own four floats, which is what lets
    // c.color[0] change below while assigned still reads 0.1.
    EXPECT_NE(copy.color, c.color);
    EXPECT_EQ(copy.color[3], 0.4f);
    ColorLayer assigned;
    assigned.assign(c);
    c.color[0] = 9.0f;
    EXPECT_EQ(assigned.color[0], 0.1f);

    MultitextureLayer m;
    m.setUnitCount(2);
    m.units[1].textureIndex = 4;
    m.configured = true;
    MultitextureLayer mc(m);
    EXPECT_NE(mc.units, m.units);
    EXPECT_EQ(mc.unitCount, 2u);
    EXPECT_EQ(mc.units[1].textureIndex, 4);
    EXPECT_TRUE(mc.configured);
    MultitextureLayer ma;
    // ma starts larger than its source, so assign has to bring the count down from 3 to 2 and not
    // just fill the first units.
    ma.setUnitCount(3);
    ma.assign(m);
    EXPECT_EQ(ma.unitCount, 2u);
    m.units[1].textureIndex = 0;
    EXPECT_EQ(ma.units[1].textureIndex, 4);
    m.setUnitCount(1);
    EXPECT_EQ(m.units[0].textureIndex, 0);
    EXPECT_EQ(m.units[0].minFilter, GL_NEAREST_MIPMAP_LINEAR);
}

// ---- The layer registry and the built-in shaders ------------------------

TEST(ShaderModel, SharedLayerIsDeletedOnceByTheRegistry)
{
    // The global registry already holds the built-in shaders' layers and may hold those of earlier
    // tests. Its count serves as a mark, so the cleanup below removes only what this test added.
    const uint32_t mark = layerRegistry.count;
    deletedLayers = 0;
    CountedLayer* layer = new CountedLayer;
    {
        ShaderPool pool;
        pool.resize(1);
        pool.items[0].addLayer(layer);
        pool.resize(5);
        Shader copy;
        // Neither the resize nor the assignment registers the layer again; only addLayer did. A
        // second entry would mean a second delete of the same object.
        copy = pool.items[0];
        EXPECT_EQ(layerRegistry.count, mark + 1);
        EXPECT_EQ(layerRegistry.tail->layer, layer);
    }
    EXPECT_EQ(deletedLayers, 0);  // shaders and pools never delete layers
    // Runs after the block, when neither pool nor copy still points to the layer deleted here.
    layerRegistry.deleteLayersAfter(mark);
    EXPECT_EQ(deletedLayers, 1);
    EXPECT_EQ(layerRegistry.count, mark);
}

TEST(ShaderModel, RegistryDeletesEveryLayerItHolds)
{
    deletedLayers = 0;
    {
        LayerRegistry registry;
        EXPECT_EQ(registry.head, nullptr);
        for (int i = 0; i < 3; ++i)
            registry.append(new CountedLayer);
        EXPECT_EQ(registry.count, 3u);
        // Keeps the first layer and deletes the other two, so one entry is left and head and tail
        // meet.
        registry.deleteLayersAfter(1);
        EXPECT_EQ(deletedLayers, 2);
        EXPECT_EQ(registry.head, registry.tail);
        // Appending after a cut must link to the new tail. Two layers are then left for the
        // destructor, which takes the deletions from 2 to 4.
        registry.append(new CountedLayer);
        EXPECT_EQ(registry.count, 2u);
    }
    EXPECT_EQ(deletedLayers, 4);
}

TEST(ShaderModel, BuiltinShadersAreSixColours)
{
    struct Case {
        const Shader* shader;
        float r, g, b;
    };
    const Case cases[] = {
        {&builtinShaders.red, 1, 0, 0},   {&builtinShaders.green, 0, 1, 0},
        {&builtinShaders.blue, 0, 0, 1},  {&builtinShaders.white, 1, 1, 1},
        {&builtinShaders.grey, 0.5f, 0.5f, 0.5f}, {&builtinShaders.yellow, 1, 1, 0},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(c.shader->layerCount, 1u);
        EXPECT_TRUE(c.shader->usesColor);
        EXPECT_FALSE(c.shader->usesBlend || c.shader->usesTexture);
        EXPECT_STREQ(c.shader->name.text(), "");
        const auto* layer = static_cast<const ColorLayer*>(c.shader->layers[0]);
        ASSERT_EQ(layer->kind(), kColorLayerKind);
        EXPECT_EQ(layer->color[0], c.r);
        EXPECT_EQ(layer->color[1], c.g);
        EXPECT_EQ(layer->color[2], c.b);
        EXPECT_EQ(layer->color[3], 0.0f);
    }
    // The six layers were the first ones the registry got, in build order.
    EXPECT_EQ(layerRegistry.head->layer, builtinShaders.red.layers[0]);
    // Building again must not add to shaders that already have their layer: the count stays 1
    // instead of becoming 2.
    builtinShaders.build();
    EXPECT_EQ(builtinShaders.red.layerCount, 1u);
}
