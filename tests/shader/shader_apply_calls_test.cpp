// Shader application as a sequence of GL calls, recorded by the GL trace
// (no GL context exists; queries answer successive numbers).
//
// Sections:
//   The fixture
//   Shaders applied one after another
//   Multitexture layers
//   Reapply and capture
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <GL/gl.h>

#include "gl/gl_state_cache.h"
#include "gl/render_device.h"
#include "shader/layer_registry.h"
#include "shader/shader.h"
#include "shader/shader_layer.h"
#include "support/gl_record_fixture.h"
#include "support/gl_trace.h"

namespace {

// ---- The fixture --------------------------------------------------------

// A fresh record, no multitexture entry point (gl_record_fixture.h).
class ApplyCalls : public GlRecordTest {
protected:
    // The layer comes from new because a shader keeps the pointer in its layers array, and no test
    // here deletes one. Filters, wraps and the environment colour stay at the layer's defaults,
    // which are the values setUp expects by default.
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
        // The units exist only once their count is set, so this has to come before the loop writes
        // to units[i].
        m.setUnitCount(static_cast<uint32_t>(names.size()));
        uint32_t i = 0;
        for (GLuint name : names)
            m.units[i++].glTexture = name;
    }

    // The seven calls a texture layer sends when nothing may be skipped: on its first apply, on
    // reapply, and with caching off. The bind comes first because glTexParameteri acts on whatever
    // texture is bound. The two glTexEnv calls belong to the texture unit and not to the texture,
    // so binding another texture does not undo them.
    static Calls setUp(GLuint name, const std::string& env = "GL_MODULATE",
                       const std::string& min = "GL_NEAREST_MIPMAP_LINEAR")
    {
        return {"glBindTexture(GL_TEXTURE_2D, " + std::to_string(name) + ")",
                "glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR)",
                "glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, " + min + ")",
                "glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT)",
                "glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT)",
                "glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, " + env + ")",
                "glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, {0, 0, 0, 0})"};
    }

    // Strings the pieces together in argument order, so an expected record can mix literal calls
    // with setUp blocks. The comparison is then exact in both order and number of calls.
    static Calls join(std::initializer_list<Calls> parts)
    {
        Calls all;
        for (const Calls& p : parts)
            all.insert(all.end(), p.begin(), p.end());
        return all;
    }
};

}  // namespace

// ---- Shaders applied one after another ----------------------------------

TEST_F(ApplyCalls, SameShaderTwiceSendsOnlyTheSwitchAndSingleCallLayers)
{
    Shader s;
    s.addLayer(texture(5));
    // Only the source factor is changed, so the GL_ZERO in the expected glBlendFunc is the layer's
    // default destination factor.
    auto* blend = new BlendLayer;
    blend->srcFactor = GL_SRC_ALPHA;
    s.addLayer(blend);
    auto* color = new ColorLayer;
    color->setColor(1, 0.5f, 0, 1);
    s.addLayer(color);

    // The blend and texturing switches go out before any layer runs, then the layers follow in the
    // order they were added.
    EXPECT_EQ(callsMadeBy([&] { s.apply(); }),
              join({{"glEnable(GL_BLEND)", "glEnable(GL_TEXTURE_2D)"}, setUp(5), {"glBlendFunc(GL_SRC_ALPHA, GL_ZERO)", "glColor4fv({1, 0.5, 0, 1})"}}));
    // Texturing is known to be on, texture 5 is known to be bound and the layer is configured, so
    // eight calls drop out. The blend switch, the blend function and the colour are not cached and
    // go out again.
    EXPECT_EQ(callsMadeBy([&] { s.apply(); }), (Calls{"glEnable(GL_BLEND)", "glBlendFunc(GL_SRC_ALPHA, GL_ZERO)", "glColor4fv({1, 0.5, 0, 1})"}));
    EXPECT_TRUE(static_cast<TextureLayer*>(s.layers[0])->configured);
    EXPECT_EQ(glStateRecord().boundTexture[0], 5);
    // The flag must stay set after a colour layer, since it is what tells a later shader without
    // one to reset the colour to white.
    EXPECT_TRUE(glStateRecord().colorDirty);
}

TEST_F(ApplyCalls, ShaderWithoutTexturesDisablesTexturingOnce)
{
    Shader textured;
    textured.addLayer(texture(3));
    Shader plain;
    plain.addLayer(new BlendLayer);
    // Turns texturing on, so that the plain shader has something to switch off.
    textured.apply();
    EXPECT_EQ(callsMadeBy([&] { plain.apply(); }), (Calls{"glEnable(GL_BLEND)", "glDisable(GL_TEXTURE_2D)", "glBlendFunc(GL_ONE, GL_ZERO)"}));
    // Texturing is recorded as off by now, so only the uncached blend calls remain.
    EXPECT_EQ(callsMadeBy([&] { plain.apply(); }), (Calls{"glEnable(GL_BLEND)", "glBlendFunc(GL_ONE, GL_ZERO)"}));
    // Texturing comes back with the next texture shader; the binding is known.
    EXPECT_EQ(callsMadeBy([&] { textured.apply(); }), (Calls{"glDisable(GL_BLEND)", "glEnable(GL_TEXTURE_2D)"}));
}

TEST_F(ApplyCalls, ShaderWithoutColourResetsToWhiteOnce)
{
    Shader colored;
    auto* color = new ColorLayer;
    color->setColor(0, 0, 1, 0);
    colored.addLayer(color);
    Shader plain;
    // No colour layer has run in this fresh record, so the colour is left alone.
    EXPECT_EQ(callsMadeBy([&] { plain.apply(); }), (Calls{"glDisable(GL_BLEND)"})) << "nothing to reset at first";
    colored.apply();
    // The colour layer left (0, 0, 1, 0) behind. A shader without a colour layer sends opaque
    // white and clears colorDirty, which is why the next apply sends no colour.
    EXPECT_EQ(callsMadeBy([&] { plain.apply(); }), (Calls{"glDisable(GL_BLEND)", "glColor4fv({1, 1, 1, 1})"}));
    EXPECT_EQ(callsMadeBy([&] { plain.apply(); }), (Calls{"glDisable(GL_BLEND)"}));
    EXPECT_FALSE(glStateRecord().colorDirty);
}

TEST_F(ApplyCalls, TwoTextureLayersAlternatingOnlyBind)
{
    Shader first;
    first.addLayer(texture(1, GL_REPLACE));
    Shader second;
    second.addLayer(texture(2, GL_DECAL));
    // The first apply of an unconfigured layer sends the full block after the two switches.
    EXPECT_EQ(callsMadeBy([&] { first.apply(); }), join({{"glDisable(GL_BLEND)", "glEnable(GL_TEXTURE_2D)"}, setUp(1, "GL_REPLACE")}));
    // Texturing is already on, so its switch is missing here, but this layer is new and still
    // sends its own seven calls.
    EXPECT_EQ(callsMadeBy([&] { second.apply(); }), join({{"glDisable(GL_BLEND)"}, setUp(2, "GL_DECAL")}));
    // The environment stays the one sent last by a first apply (DECAL).
    for (int round = 0; round < 2; ++round) {
        // Filters and wraps are stored in the texture object and come back with the bind alone.
        // The binding changes on each apply, so the bind can never be skipped here.
        EXPECT_EQ(callsMadeBy([&] { first.apply(); }), (Calls{"glDisable(GL_BLEND)", "glBindTexture(GL_TEXTURE_2D, 1)"}));
        EXPECT_EQ(callsMadeBy([&] { second.apply(); }), (Calls{"glDisable(GL_BLEND)", "glBindTexture(GL_TEXTURE_2D, 2)"}));
    }
}

TEST_F(ApplyCalls, TwoTextureLayersInOneShaderBothBindOnUnitZero)
{
    Shader s;
    s.addLayer(texture(1));
    s.addLayer(texture(2));
    s.apply();
    // Both layers work on unit 0, so the later one wins and the record holds 2.
    EXPECT_EQ(glStateRecord().boundTexture[0], 2);
    // The second apply starts with 2 bound: layer one finds 2 instead of 1 and binds, then layer
    // two finds 1 instead of 2 and binds. Neither bind can be dropped, although the shader did not
    // change.
    EXPECT_EQ(callsMadeBy([&] { s.apply(); }), (Calls{"glDisable(GL_BLEND)", "glBindTexture(GL_TEXTURE_2D, 1)", "glBindTexture(GL_TEXTURE_2D, 2)"}));
}

TEST_F(ApplyCalls, NoBindingIsKnownAtStart)
{
    for (int32_t bound : glStateRecord().boundTexture)
        EXPECT_EQ(bound, -1);
    // A configured layer (say, shared with a shader applied on another
    // context) still binds: -1 matches no name, 0 included.
    TextureLayer* t = texture(0);
    // Setting the flag by hand suppresses the parameter and environment calls, which leaves the
    // binding decision as the only thing on show.
    t->configured = true;
    Shader s;
    s.addLayer(t);
    EXPECT_EQ(callsMadeBy([&] { s.apply(); }), (Calls{"glDisable(GL_BLEND)", "glEnable(GL_TEXTURE_2D)", "glBindTexture(GL_TEXTURE_2D, 0)"}));
}

// The switch that proves the cache changes nothing, and the reset after a
// new context: both make the next apply send what the cache would skip.
TEST_F(ApplyCalls, CachingOffOrANewContextSendsEverythingAgain)
{
    Shader s;
    s.addLayer(texture(4));
    s.apply();
    // The same list as a first apply sends. It serves as the yardstick for both halves of the
    // test.
    const Calls everything = join({{"glDisable(GL_BLEND)", "glEnable(GL_TEXTURE_2D)"}, setUp(4)});

    setGlStateCaching(false);
    // The layer is configured and its texture is bound, so with caching on only the blend switch
    // would go out. With caching off neither fact is used.
    EXPECT_EQ(callsMadeBy([&] { s.apply(); }), everything);
    EXPECT_EQ(callsMadeBy([&] { s.apply(); }), everything) << "every time, not once";
    Shader plain;
    EXPECT_EQ(callsMadeBy([&] { plain.apply(); }), (Calls{"glDisable(GL_BLEND)", "glDisable(GL_TEXTURE_2D)"}));
    setGlStateCaching(true);
    // The plain shader has just switched texturing off, so this apply switches it on again and is
    // not compared. Only the one after it shows the steady state.
    s.apply();
    EXPECT_EQ(callsMadeBy([&] { s.apply(); }), (Calls{"glDisable(GL_BLEND)"}));

    // Both steps are needed. Resetting the record alone would bring back the switch and the bind,
    // but a layer still marked configured would not send its filters, wraps and environment to the
    // new context.
    glContextMade();
    layerRegistry.forgetConfigured();
    // The registry reaches a layer that sits inside a shader, without going through the shader.
    EXPECT_FALSE(static_cast<TextureLayer*>(s.layers[0])->configured);
    EXPECT_EQ(callsMadeBy([&] { s.apply(); }), everything);
    EXPECT_EQ(callsMadeBy([&] { s.apply(); }), (Calls{"glDisable(GL_BLEND)"}));
}

TEST_F(ApplyCalls, CachingOffSwitchesEveryUnitOnEveryApply)
{
    useMultitexture(true);
    MultitextureLayer* m = new MultitextureLayer;
    giveUnits(*m, {10, 11});
    Shader s;
    s.addLayer(m);
    s.usesTexture = true;  // as the parser sets it for a multitexture layer
    // Brings the record and the layer up to date first. A cached apply would now send nothing but
    // the blend switch, so the long list below is due to caching being off.
    s.apply();
    setGlStateCaching(false);
    // The switches run from unit 1 down to unit 0, then the layer sets its units up in the same
    // downward order. That makes 6 + 7 + 1 + 7 = 21 calls, with unit 0 selected at the end.
    const Calls everything = join({{"glDisable(GL_BLEND)", "glActiveTextureARB(GL_TEXTURE1_ARB)", "glEnable(GL_TEXTURE_2D)", "glActiveTextureARB(GL_TEXTURE0_ARB)", "glEnable(GL_TEXTURE_2D)",
                                    "glActiveTextureARB(GL_TEXTURE1_ARB)"},
                                   setUp(11),
                                   {"glActiveTextureARB(GL_TEXTURE0_ARB)"},
                                   setUp(10)});
    EXPECT_EQ(callsMadeBy([&] { s.apply(); }), everything);
    EXPECT_EQ(callsMadeBy([&] { s.apply(); }), everything);
}

// ---- Multitexture layers ------------------------------------------------

TEST_F(ApplyCalls, MultitextureLayerVisitsUnitsFromTheLast)
{
    useMultitexture(true);
    auto* m = new MultitextureLayer;
    giveUnits(*m, {10, 11});
    // Different environments make the two units' blocks distinguishable beyond their texture
    // names.
    m->units[1].envMode = GL_REPLACE;
    Shader s;
    s.addLayer(m);
    s.usesTexture = true;  // as the parser sets it
    // Each unit has to be selected before its block, since binds and environment calls act on the
    // active unit. Going downwards leaves unit 0 selected for whatever is drawn or set next.
    EXPECT_EQ(callsMadeBy([&] { s.apply(); }),
              join({{"glDisable(GL_BLEND)", "glActiveTextureARB(GL_TEXTURE1_ARB)", "glEnable(GL_TEXTURE_2D)", "glActiveTextureARB(GL_TEXTURE0_ARB)", "glEnable(GL_TEXTURE_2D)",
                     "glActiveTextureARB(GL_TEXTURE1_ARB)"},
                    setUp(11, "GL_REPLACE"),
                    {"glActiveTextureARB(GL_TEXTURE0_ARB)"},
                    setUp(10)}));
    // The flag is set although unit 0 was selected last. A later single-texture layer uses it to
    // know that it must select unit 0 itself.
    EXPECT_TRUE(glStateRecord().unitSelectionDirty);
    EXPECT_EQ(glStateRecord().boundTexture[0], 10);
    EXPECT_EQ(glStateRecord().boundTexture[1], 11);
    // Both units hold their textures and the layer is configured, so not even a unit selection is
    // sent.
    EXPECT_EQ(callsMadeBy([&] { s.apply(); }), (Calls{"glDisable(GL_BLEND)"}));
    // Changing a name does not clear the configured flag. Unit 0 is selected and bound to 12
    // without its parameters being sent again, and unit 1 still holds 11, so it is not visited.
    m->units[0].glTexture = 12;
    EXPECT_EQ(callsMadeBy([&] { s.apply(); }), (Calls{"glDisable(GL_BLEND)", "glActiveTextureARB(GL_TEXTURE0_ARB)", "glBindTexture(GL_TEXTURE_2D, 12)"}));

    // A texture layer afterwards switches unit 1 off and works on unit 0.
    Shader single;
    single.addLayer(texture(12));
    // Texture 12 is already bound on unit 0, yet the bind goes out with the rest of the block
    // because this layer has never been configured.
    EXPECT_EQ(callsMadeBy([&] { single.apply(); }),
              join({{"glDisable(GL_BLEND)", "glActiveTextureARB(GL_TEXTURE1_ARB)", "glDisable(GL_TEXTURE_2D)", "glActiveTextureARB(GL_TEXTURE0_ARB)"}, setUp(12)}));
}

TEST_F(ApplyCalls, MultitextureLayerWithoutTheEntryPointSetsUpUnitZeroOnly)
{
    auto* m = new MultitextureLayer;
    // Three units are given so that two would be visibly left out: without the entry point no
    // other unit can be selected, and binding 21 or 22 would overwrite 20 on unit 0.
    giveUnits(*m, {20, 21, 22});
    Shader s;
    s.addLayer(m);
    s.usesTexture = true;
    EXPECT_EQ(callsMadeBy([&] { s.apply(); }), join({{"glDisable(GL_BLEND)", "glEnable(GL_TEXTURE_2D)"}, setUp(20)}));
    // Still -1, so the record does not claim a binding that was never sent.
    EXPECT_EQ(glStateRecord().boundTexture[1], -1);
    EXPECT_FALSE(glStateRecord().unitSelectionDirty);
    // Reapply and capture follow the same rule as apply and stay on unit 0 without a selection
    // call.
    EXPECT_EQ(callsMadeBy([&] { m->reapply(); }), setUp(20));
    const Calls captured = callsMadeBy([&] { m->capture(); });
    // One bind plus six queries for a single unit. A second unit would make it fourteen.
    ASSERT_EQ(captured.size(), 7u);
    EXPECT_EQ(captured.front(), "glBindTexture(GL_TEXTURE_2D, 20)");
}

// ---- Reapply and capture ------------------------------------------------

TEST_F(ApplyCalls, ReapplySendsEverythingAndCaptureReadsBack)
{
    TextureLayer* t = texture(4);
    Shader s;
    s.addLayer(t);
    s.apply();
    // The layer is configured and bound, and still the whole block goes out: reapply does not
    // consult the cache.
    EXPECT_EQ(callsMadeBy([&] { t->reapply(); }), setUp(4));

    BlendLayer blend;
    EXPECT_EQ(callsMadeBy([&] { blend.reapply(); }), (Calls{"glBlendFunc(GL_ONE, GL_ZERO)"}));
    // Successive queries get successive numbers, so the source factor, queried first, receives
    // GL_SRC_ALPHA and the destination factor the number after it. Swapped reads would show in the
    // two checks.
    glTrace.answers.next = GL_SRC_ALPHA;
    EXPECT_EQ(callsMadeBy([&] { blend.capture(); }), (Calls{"glGetIntegerv(GL_BLEND_SRC)", "glGetIntegerv(GL_BLEND_DST)"}));
    EXPECT_EQ(blend.srcFactor, GL_SRC_ALPHA);
    EXPECT_EQ(blend.dstFactor, GL_SRC_ALPHA + 1);

    ColorLayer color;
    // A colour layer has no GL state to read back here, so its capture makes no call.
    EXPECT_EQ(callsMadeBy([&] { color.capture(); }), (Calls{}));

    // The four filter and wrap queries take 100 to 103 and the mode takes 104. The environment
    // colour uses up four answers, 105 to 108, so its last component is 108.
    glTrace.answers.next = 100;
    EXPECT_EQ(callsMadeBy([&] { t->capture(); }),
              (Calls{"glBindTexture(GL_TEXTURE_2D, 4)", "glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER)", "glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER)", "glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S)",
                     "glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T)", "glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE)", "glGetTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR)"}));
    EXPECT_EQ(t->magFilter, 100);
    EXPECT_EQ(t->minFilter, 101);
    EXPECT_EQ(t->wrapS, 102);
    EXPECT_EQ(t->wrapT, 103);
    EXPECT_EQ(t->envMode, 104);
    EXPECT_EQ(t->envColor[3], 108.0f);

    TextureLayer unconfigured;
    // A layer that was never configured has sent nothing to GL, and its capture makes no call at
    // all, not even the bind.
    EXPECT_EQ(callsMadeBy([&] { unconfigured.capture(); }), (Calls{}));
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
    // These three applies configure both layers and end with texture 1 bound and recorded, so
    // another apply of a would skip its bind.
    a.apply();
    b.apply();
    a.apply();
    // Reapply binds texture 2 outside any shader's apply. If it did not update the record, the
    // cache would still believe in texture 1 and a would draw with the wrong texture.
    other->reapply();
    EXPECT_EQ(callsMadeBy([&] { a.apply(); }), (Calls{"glDisable(GL_BLEND)", "glBindTexture(GL_TEXTURE_2D, 1)"}));
    // Capture only reads parameters, but it must bind texture 2 to do so, and that has to reach
    // the record in the same way.
    other->capture();
    EXPECT_EQ(callsMadeBy([&] { a.apply(); }), (Calls{"glDisable(GL_BLEND)", "glBindTexture(GL_TEXTURE_2D, 1)"}));
}

TEST_F(ApplyCalls, MultitextureCaptureReadsEachUnitOnItsOwnUnit)
{
    useMultitexture(true);
    MultitextureLayer m;
    giveUnits(m, {7, 8});
    // The layer is applied on its own, without a shader. This also marks it configured before
    // capture is tried.
    m.apply();
    const Calls calls = callsMadeBy([&] { m.capture(); });
    // Two units at one selection, one bind and six queries each. Unit 1's part therefore starts at
    // index 8, and the units are read upwards.
    ASSERT_EQ(calls.size(), 16u);
    EXPECT_EQ(calls[0], "glActiveTextureARB(GL_TEXTURE0_ARB)");
    EXPECT_EQ(calls[1], "glBindTexture(GL_TEXTURE_2D, 7)");
    EXPECT_EQ(calls[8], "glActiveTextureARB(GL_TEXTURE1_ARB)");
    EXPECT_EQ(calls[9], "glBindTexture(GL_TEXTURE_2D, 8)");
    // Capture ended on unit 1, so the next single-texture layer has to select unit 0.
    EXPECT_TRUE(glStateRecord().unitSelectionDirty);

    // A texture layer's capture first returns to unit 0.
    TextureLayer t;
    // Without this flag capture would make no calls and there would be no selection to look at.
    t.configured = true;
    const Calls single = callsMadeBy([&] { t.capture(); });
    ASSERT_FALSE(single.empty());
    EXPECT_EQ(single[0], "glActiveTextureARB(GL_TEXTURE0_ARB)");
    // With unit 0 selected again the flag is cleared, and single-texture layers need no further
    // selection.
    EXPECT_FALSE(glStateRecord().unitSelectionDirty);
}

TEST_F(ApplyCalls, MultitextureReapplyGoesUpwards)
{
    useMultitexture(true);
    MultitextureLayer m;
    giveUnits(m, {7, 8});
    // The switches still run downwards and end on unit 0. The set-up then runs upwards and selects
    // unit 0 once more without checking, which is why that selection appears twice in a row.
    EXPECT_EQ(callsMadeBy([&] { m.reapply(); }),
              join({{"glActiveTextureARB(GL_TEXTURE1_ARB)", "glEnable(GL_TEXTURE_2D)", "glActiveTextureARB(GL_TEXTURE0_ARB)", "glEnable(GL_TEXTURE_2D)", "glActiveTextureARB(GL_TEXTURE0_ARB)"}, setUp(7),
                    {"glActiveTextureARB(GL_TEXTURE1_ARB)"}, setUp(8)}));
    EXPECT_TRUE(m.configured);
    // With no units there is nothing to send, but the layer still counts as configured afterwards.
    MultitextureLayer none;
    EXPECT_EQ(callsMadeBy([&] { none.reapply(); }), (Calls{}));
    EXPECT_TRUE(none.configured);
}
