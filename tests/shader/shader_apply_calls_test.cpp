// Shader application as a sequence of GL calls. The GL entry points used by
// the shader code are defined here, so they replace libGL's for this
// program and only record; no GL context exists.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <GL/gl.h>
#include <GL/glext.h>

#include "gl/gl_state_cache.h"
#include "gl/render_device.h"
#include "shader/shader.h"
#include "shader/shader_layer.h"

namespace {

std::vector<std::string> calls;

std::string enumName(GLenum e)
{
    switch (e) {
    case GL_BLEND: return "BLEND";
    case GL_TEXTURE_2D: return "TEXTURE_2D";
    case GL_TEXTURE_MAG_FILTER: return "MAG";
    case GL_TEXTURE_MIN_FILTER: return "MIN";
    case GL_TEXTURE_WRAP_S: return "WRAP_S";
    case GL_TEXTURE_WRAP_T: return "WRAP_T";
    case GL_TEXTURE_ENV: return "ENV";
    case GL_TEXTURE_ENV_MODE: return "ENV_MODE";
    case GL_TEXTURE_ENV_COLOR: return "ENV_COLOR";
    case GL_BLEND_SRC: return "BLEND_SRC";
    case GL_BLEND_DST: return "BLEND_DST";
    case GL_NEAREST: return "NEAREST";
    case GL_LINEAR: return "LINEAR";
    case GL_NEAREST_MIPMAP_LINEAR: return "NEAREST_MIPMAP_LINEAR";
    case GL_REPEAT: return "REPEAT";
    case GL_CLAMP: return "CLAMP";
    case GL_MODULATE: return "MODULATE";
    case GL_REPLACE: return "REPLACE";
    case GL_DECAL: return "DECAL";
    case GL_ZERO: return "ZERO";
    case GL_ONE: return "ONE";
    case GL_SRC_ALPHA: return "SRC_ALPHA";
    case GL_TEXTURE0_ARB: return "UNIT0";
    case GL_TEXTURE1_ARB: return "UNIT1";
    case GL_TEXTURE2_ARB: return "UNIT2";
    default: return std::to_string(e);
    }
}

void record(const std::string& call) { calls.push_back(call); }

std::string colorText(const GLfloat* v)
{
    char text[64];
    std::snprintf(text, sizeof text, "%g,%g,%g,%g", v[0], v[1], v[2], v[3]);
    return text;
}

// What the read-back calls answer.
GLint answerInt = 0;

void APIENTRY recordActiveTexture(GLenum unit) { record("active " + enumName(unit)); }

}  // namespace

extern "C" {
void GLAPIENTRY glEnable(GLenum cap) { record("enable " + enumName(cap)); }
void GLAPIENTRY glDisable(GLenum cap) { record("disable " + enumName(cap)); }
void GLAPIENTRY glColor4fv(const GLfloat* v) { record("color " + colorText(v)); }
void GLAPIENTRY glBlendFunc(GLenum s, GLenum d) { record("blendFunc " + enumName(s) + " " + enumName(d)); }
void GLAPIENTRY glGetIntegerv(GLenum p, GLint* v)
{
    record("getInteger " + enumName(p));
    *v = answerInt++;
}
void GLAPIENTRY glBindTexture(GLenum target, GLuint name) { record("bind " + enumName(target) + " " + std::to_string(name)); }
void GLAPIENTRY glTexParameteri(GLenum, GLenum p, GLint v) { record("texParameter " + enumName(p) + " " + enumName(v)); }
void GLAPIENTRY glTexEnvi(GLenum t, GLenum p, GLint v) { record("texEnv " + enumName(t) + " " + enumName(p) + " " + enumName(v)); }
void GLAPIENTRY glTexEnvfv(GLenum t, GLenum p, const GLfloat* v)
{
    record("texEnvColor " + enumName(t) + " " + enumName(p) + " " + colorText(v));
}
void GLAPIENTRY glGetTexParameteriv(GLenum, GLenum p, GLint* v)
{
    record("getTexParameter " + enumName(p));
    *v = answerInt++;
}
void GLAPIENTRY glGetTexEnviv(GLenum, GLenum p, GLint* v)
{
    record("getTexEnv " + enumName(p));
    *v = answerInt++;
}
void GLAPIENTRY glGetTexEnvfv(GLenum, GLenum p, GLfloat* v)
{
    record("getTexEnvColor " + enumName(p));
    for (int i = 0; i < 4; ++i)
        v[i] = static_cast<GLfloat>(answerInt++);
}
}

namespace {

using Calls = std::vector<std::string>;

// Each test starts from a fresh cache, and with or without the multitexture
// entry point.
class ApplyCalls : public ::testing::Test {
protected:
    void SetUp() override
    {
        glStateCache = GlStateCache{};
        useMultitexture(false);
        calls.clear();
        answerInt = 0;
    }
    void TearDown() override
    {
        useMultitexture(false);
        setGlStateCaching(true);
    }

    static void useMultitexture(bool on)
    {
        renderDevice.multitextureAvailable = on ? 1 : 0;
        renderDevice.activeTexture = on ? recordActiveTexture : nullptr;
    }

    // The calls made by f alone.
    template <typename F>
    static Calls callsOf(F f)
    {
        calls.clear();
        f();
        return calls;
    }

    static TextureLayer* texture(GLuint name, GLint envMode = GL_MODULATE)
    {
        auto* t = new TextureLayer;
        t->glTexture = name;
        t->envMode = envMode;
        return t;
    }

    // One unit per name, unit i bound to names[i], defaults otherwise.
    static void giveUnits(MultitextureLayer& m, std::initializer_list<GLuint> names)
    {
        m.setUnitCount(static_cast<uint32_t>(names.size()));
        uint32_t i = 0;
        for (GLuint name : names)
            m.units[i++].glTexture = name;
    }

    static Calls setUp(GLuint name, const std::string& env = "MODULATE", const std::string& min = "NEAREST_MIPMAP_LINEAR")
    {
        return {"bind TEXTURE_2D " + std::to_string(name),
                "texParameter MAG LINEAR",
                "texParameter MIN " + min,
                "texParameter WRAP_S REPEAT",
                "texParameter WRAP_T REPEAT",
                "texEnv ENV ENV_MODE " + env,
                "texEnvColor ENV ENV_COLOR 0,0,0,0"};
    }

    static Calls join(std::initializer_list<Calls> parts)
    {
        Calls all;
        for (const Calls& p : parts)
            all.insert(all.end(), p.begin(), p.end());
        return all;
    }
};

}  // namespace

TEST_F(ApplyCalls, SameShaderTwiceSendsOnlyTheSwitchAndSingleCallLayers)
{
    Shader s;
    s.addLayer(texture(5));
    auto* blend = new BlendLayer;
    blend->srcFactor = GL_SRC_ALPHA;
    s.addLayer(blend);
    auto* color = new ColorLayer;
    color->setColor(1, 0.5f, 0, 1);
    s.addLayer(color);

    EXPECT_EQ(callsOf([&] { s.apply(); }),
              join({{"enable BLEND", "enable TEXTURE_2D"}, setUp(5), {"blendFunc SRC_ALPHA ZERO", "color 1,0.5,0,1"}}));
    EXPECT_EQ(callsOf([&] { s.apply(); }), (Calls{"enable BLEND", "blendFunc SRC_ALPHA ZERO", "color 1,0.5,0,1"}));
    EXPECT_TRUE(static_cast<TextureLayer*>(s.layers[0])->configured);
    EXPECT_EQ(glStateCache.boundTexture[0], 5);
    EXPECT_TRUE(glStateCache.colorDirty);
}

TEST_F(ApplyCalls, ShaderWithoutTexturesDisablesTexturingOnce)
{
    Shader textured;
    textured.addLayer(texture(3));
    Shader plain;
    plain.addLayer(new BlendLayer);
    textured.apply();
    EXPECT_EQ(callsOf([&] { plain.apply(); }), (Calls{"enable BLEND", "disable TEXTURE_2D", "blendFunc ONE ZERO"}));
    EXPECT_EQ(callsOf([&] { plain.apply(); }), (Calls{"enable BLEND", "blendFunc ONE ZERO"}));
    // Texturing comes back with the next texture shader; the binding is known.
    EXPECT_EQ(callsOf([&] { textured.apply(); }), (Calls{"disable BLEND", "enable TEXTURE_2D"}));
}

TEST_F(ApplyCalls, ShaderWithoutColourResetsToWhiteOnce)
{
    Shader colored;
    auto* color = new ColorLayer;
    color->setColor(0, 0, 1, 0);
    colored.addLayer(color);
    Shader plain;
    EXPECT_EQ(callsOf([&] { plain.apply(); }), (Calls{"disable BLEND"})) << "nothing to reset at first";
    colored.apply();
    EXPECT_EQ(callsOf([&] { plain.apply(); }), (Calls{"disable BLEND", "color 1,1,1,1"}));
    EXPECT_EQ(callsOf([&] { plain.apply(); }), (Calls{"disable BLEND"}));
    EXPECT_FALSE(glStateCache.colorDirty);
}

TEST_F(ApplyCalls, TwoTextureLayersAlternatingOnlyBind)
{
    Shader first;
    first.addLayer(texture(1, GL_REPLACE));
    Shader second;
    second.addLayer(texture(2, GL_DECAL));
    EXPECT_EQ(callsOf([&] { first.apply(); }), join({{"disable BLEND", "enable TEXTURE_2D"}, setUp(1, "REPLACE")}));
    EXPECT_EQ(callsOf([&] { second.apply(); }), join({{"disable BLEND"}, setUp(2, "DECAL")}));
    // The environment stays the one sent last by a first apply (DECAL).
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(callsOf([&] { first.apply(); }), (Calls{"disable BLEND", "bind TEXTURE_2D 1"}));
        EXPECT_EQ(callsOf([&] { second.apply(); }), (Calls{"disable BLEND", "bind TEXTURE_2D 2"}));
    }
}

TEST_F(ApplyCalls, TwoTextureLayersInOneShaderBothBindOnUnitZero)
{
    Shader s;
    s.addLayer(texture(1));
    s.addLayer(texture(2));
    s.apply();
    EXPECT_EQ(glStateCache.boundTexture[0], 2);
    EXPECT_EQ(callsOf([&] { s.apply(); }), (Calls{"disable BLEND", "bind TEXTURE_2D 1", "bind TEXTURE_2D 2"}));
}

TEST_F(ApplyCalls, NoBindingIsKnownAtStart)
{
    for (int32_t bound : glStateCache.boundTexture)
        EXPECT_EQ(bound, -1);
    // A configured layer (say, shared with a shader applied on another
    // context) still binds: -1 matches no name, 0 included.
    TextureLayer* t = texture(0);
    t->configured = true;
    Shader s;
    s.addLayer(t);
    EXPECT_EQ(callsOf([&] { s.apply(); }), (Calls{"disable BLEND", "enable TEXTURE_2D", "bind TEXTURE_2D 0"}));
}

// The switch that proves the cache changes nothing, and the reset after a
// new context: both make the next apply send what the cache would skip.
TEST_F(ApplyCalls, CachingOffOrANewContextSendsEverythingAgain)
{
    Shader s;
    s.addLayer(texture(4));
    s.apply();
    const Calls everything = join({{"disable BLEND", "enable TEXTURE_2D"}, setUp(4)});

    setGlStateCaching(false);
    EXPECT_EQ(callsOf([&] { s.apply(); }), everything);
    EXPECT_EQ(callsOf([&] { s.apply(); }), everything) << "every time, not once";
    Shader plain;
    EXPECT_EQ(callsOf([&] { plain.apply(); }), (Calls{"disable BLEND", "disable TEXTURE_2D"}));
    setGlStateCaching(true);
    s.apply();
    EXPECT_EQ(callsOf([&] { s.apply(); }), (Calls{"disable BLEND"}));

    glContextMade();
    EXPECT_FALSE(static_cast<TextureLayer*>(s.layers[0])->configured);
    EXPECT_EQ(callsOf([&] { s.apply(); }), everything);
    EXPECT_EQ(callsOf([&] { s.apply(); }), (Calls{"disable BLEND"}));
}

TEST_F(ApplyCalls, CachingOffSwitchesEveryUnitOnEveryApply)
{
    useMultitexture(true);
    MultitextureLayer* m = new MultitextureLayer;
    giveUnits(*m, {10, 11});
    Shader s;
    s.addLayer(m);
    s.usesTexture = true;  // as the parser sets it for a multitexture layer
    s.apply();
    setGlStateCaching(false);
    const Calls everything = join({{"disable BLEND", "active UNIT1", "enable TEXTURE_2D", "active UNIT0", "enable TEXTURE_2D",
                                    "active UNIT1"},
                                   setUp(11),
                                   {"active UNIT0"},
                                   setUp(10)});
    EXPECT_EQ(callsOf([&] { s.apply(); }), everything);
    EXPECT_EQ(callsOf([&] { s.apply(); }), everything);
}

TEST_F(ApplyCalls, SetTextureUnitsWithTheEntryPoint)
{
    useMultitexture(true);
    struct Step {
        unsigned mask;
        Calls expected;
    };
    const Step steps[] = {
        {1, {"active UNIT0", "enable TEXTURE_2D"}},
        {3, {"active UNIT1", "enable TEXTURE_2D"}},  // unit 1 stays active
        {3, {}},
        {1, {"active UNIT1", "disable TEXTURE_2D", "active UNIT0"}},
        {2, {"active UNIT1", "enable TEXTURE_2D", "active UNIT0", "disable TEXTURE_2D"}},
        {0, {"active UNIT1", "disable TEXTURE_2D", "active UNIT0"}},
    };
    for (const Step& step : steps) {
        EXPECT_EQ(callsOf([&] { setTextureUnits(step.mask); }), step.expected) << "mask " << step.mask;
        EXPECT_EQ(glStateCache.enabledUnits, step.mask);
    }
}

TEST_F(ApplyCalls, SetTextureUnitsWithoutTheEntryPointSwitchesTheActiveUnit)
{
    EXPECT_EQ(callsOf([] { setTextureUnits(2); }), (Calls{"enable TEXTURE_2D"}));
    // Any change of a non-zero mask enables again on the one unit it has.
    EXPECT_EQ(callsOf([] { setTextureUnits(3); }), (Calls{"enable TEXTURE_2D"}));
    EXPECT_EQ(callsOf([] { setTextureUnits(3); }), (Calls{}));
    EXPECT_EQ(glStateCache.enabledUnits, 3u);
    EXPECT_EQ(callsOf([] { setTextureUnits(0); }), (Calls{"disable TEXTURE_2D"}));
}

TEST_F(ApplyCalls, MultitextureLayerVisitsUnitsFromTheLast)
{
    useMultitexture(true);
    auto* m = new MultitextureLayer;
    giveUnits(*m, {10, 11});
    m->units[1].envMode = GL_REPLACE;
    Shader s;
    s.addLayer(m);
    s.usesTexture = true;  // as the parser sets it
    EXPECT_EQ(callsOf([&] { s.apply(); }),
              join({{"disable BLEND", "active UNIT1", "enable TEXTURE_2D", "active UNIT0", "enable TEXTURE_2D",
                     "active UNIT1"},
                    setUp(11, "REPLACE"),
                    {"active UNIT0"},
                    setUp(10)}));
    EXPECT_TRUE(glStateCache.unitSelectionDirty);
    EXPECT_EQ(glStateCache.boundTexture[0], 10);
    EXPECT_EQ(glStateCache.boundTexture[1], 11);
    EXPECT_EQ(callsOf([&] { s.apply(); }), (Calls{"disable BLEND"}));
    m->units[0].glTexture = 12;
    EXPECT_EQ(callsOf([&] { s.apply(); }), (Calls{"disable BLEND", "active UNIT0", "bind TEXTURE_2D 12"}));

    // A texture layer afterwards switches unit 1 off and works on unit 0.
    Shader single;
    single.addLayer(texture(12));
    EXPECT_EQ(callsOf([&] { single.apply(); }),
              join({{"disable BLEND", "active UNIT1", "disable TEXTURE_2D", "active UNIT0"}, setUp(12)}));
}

TEST_F(ApplyCalls, MultitextureLayerWithoutTheEntryPointSetsUpUnitZeroOnly)
{
    auto* m = new MultitextureLayer;
    giveUnits(*m, {20, 21, 22});
    Shader s;
    s.addLayer(m);
    s.usesTexture = true;
    EXPECT_EQ(callsOf([&] { s.apply(); }), join({{"disable BLEND", "enable TEXTURE_2D"}, setUp(20)}));
    EXPECT_EQ(glStateCache.boundTexture[1], -1);
    EXPECT_FALSE(glStateCache.unitSelectionDirty);
    EXPECT_EQ(callsOf([&] { m->reapply(); }), setUp(20));
    const Calls captured = callsOf([&] { m->capture(); });
    ASSERT_EQ(captured.size(), 7u);
    EXPECT_EQ(captured.front(), "bind TEXTURE_2D 20");
}

TEST_F(ApplyCalls, ReapplySendsEverythingAndCaptureReadsBack)
{
    TextureLayer* t = texture(4);
    Shader s;
    s.addLayer(t);
    s.apply();
    EXPECT_EQ(callsOf([&] { t->reapply(); }), setUp(4));

    BlendLayer blend;
    EXPECT_EQ(callsOf([&] { blend.reapply(); }), (Calls{"blendFunc ONE ZERO"}));
    answerInt = GL_SRC_ALPHA;
    EXPECT_EQ(callsOf([&] { blend.capture(); }), (Calls{"getInteger BLEND_SRC", "getInteger BLEND_DST"}));
    EXPECT_EQ(blend.srcFactor, GL_SRC_ALPHA);
    EXPECT_EQ(blend.dstFactor, GL_SRC_ALPHA + 1);

    ColorLayer color;
    EXPECT_EQ(callsOf([&] { color.capture(); }), (Calls{}));

    answerInt = 100;
    EXPECT_EQ(callsOf([&] { t->capture(); }),
              (Calls{"bind TEXTURE_2D 4", "getTexParameter MAG", "getTexParameter MIN", "getTexParameter WRAP_S",
                     "getTexParameter WRAP_T", "getTexEnv ENV_MODE", "getTexEnvColor ENV_COLOR"}));
    EXPECT_EQ(t->magFilter, 100);
    EXPECT_EQ(t->minFilter, 101);
    EXPECT_EQ(t->wrapS, 102);
    EXPECT_EQ(t->wrapT, 103);
    EXPECT_EQ(t->envMode, 104);
    EXPECT_EQ(t->envColor[3], 108.0f);

    TextureLayer unconfigured;
    EXPECT_EQ(callsOf([&] { unconfigured.capture(); }), (Calls{}));
}

TEST_F(ApplyCalls, ReapplyAndCaptureKeepTheCacheTrue)
{
    // After another layer's reapply or capture bound its texture, a
    // configured layer must bind its own again.
    Shader a;
    a.addLayer(texture(1));
    TextureLayer* other = texture(2);
    Shader b;
    b.addLayer(other);
    a.apply();
    b.apply();
    a.apply();
    other->reapply();
    EXPECT_EQ(callsOf([&] { a.apply(); }), (Calls{"disable BLEND", "bind TEXTURE_2D 1"}));
    other->capture();
    EXPECT_EQ(callsOf([&] { a.apply(); }), (Calls{"disable BLEND", "bind TEXTURE_2D 1"}));
}

TEST_F(ApplyCalls, MultitextureCaptureReadsEachUnitOnItsOwnUnit)
{
    useMultitexture(true);
    MultitextureLayer m;
    giveUnits(m, {7, 8});
    m.apply();
    calls.clear();
    m.capture();
    ASSERT_EQ(calls.size(), 16u);
    EXPECT_EQ(calls[0], "active UNIT0");
    EXPECT_EQ(calls[1], "bind TEXTURE_2D 7");
    EXPECT_EQ(calls[8], "active UNIT1");
    EXPECT_EQ(calls[9], "bind TEXTURE_2D 8");
    EXPECT_TRUE(glStateCache.unitSelectionDirty);

    // A texture layer's capture first returns to unit 0.
    TextureLayer t;
    t.configured = true;
    calls.clear();
    t.capture();
    EXPECT_EQ(calls[0], "active UNIT0");
    EXPECT_FALSE(glStateCache.unitSelectionDirty);
}

TEST_F(ApplyCalls, MultitextureReapplyGoesUpwards)
{
    useMultitexture(true);
    MultitextureLayer m;
    giveUnits(m, {7, 8});
    EXPECT_EQ(callsOf([&] { m.reapply(); }),
              join({{"active UNIT1", "enable TEXTURE_2D", "active UNIT0", "enable TEXTURE_2D", "active UNIT0"}, setUp(7),
                    {"active UNIT1"}, setUp(8)}));
    EXPECT_TRUE(m.configured);
    MultitextureLayer none;
    EXPECT_EQ(callsOf([&] { none.reapply(); }), (Calls{}));
    EXPECT_TRUE(none.configured);
}
