// The functions of gl/gl_state_cache.h that compare with the record, send
// and record, as the GL calls they make, recorded by the GL trace (no GL
// context exists). Shader application on top of them is
// tests/shader/shader_apply_calls_test.cpp.
//
// Sections:
//   Texture units
//   Binds
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <GL/gl.h>

#include "gl/gl_state_cache.h"
#include "gl/render_device.h"
#include "support/gl_record_fixture.h"
#include "support/gl_trace.h"

// A fresh record, no multitexture entry point (gl_record_fixture.h).
using GlStateCalls = GlRecordTest;

// ---- Texture units ------------------------------------------------------

TEST_F(GlStateCalls, SetTextureUnitsWithTheEntryPoint)
{
    useMultitexture(true);
    struct Step {
        unsigned mask;
        Calls expected;
    };
    const Step steps[] = {
        {1, {"glActiveTextureARB(GL_TEXTURE0_ARB)", "glEnable(GL_TEXTURE_2D)"}},
        {3, {"glActiveTextureARB(GL_TEXTURE1_ARB)", "glEnable(GL_TEXTURE_2D)"}},  // unit 1 stays active
        {3, {}},
        {1, {"glActiveTextureARB(GL_TEXTURE1_ARB)", "glDisable(GL_TEXTURE_2D)", "glActiveTextureARB(GL_TEXTURE0_ARB)"}},
        {2, {"glActiveTextureARB(GL_TEXTURE1_ARB)", "glEnable(GL_TEXTURE_2D)", "glActiveTextureARB(GL_TEXTURE0_ARB)", "glDisable(GL_TEXTURE_2D)"}},
        {0, {"glActiveTextureARB(GL_TEXTURE1_ARB)", "glDisable(GL_TEXTURE_2D)", "glActiveTextureARB(GL_TEXTURE0_ARB)"}},
    };
    for (const Step& step : steps) {
        EXPECT_EQ(callsMadeBy([&] { setTextureUnits(step.mask); }), step.expected) << "mask " << step.mask;
        EXPECT_EQ(glStateRecord().enabledUnits, step.mask);
    }
}

TEST_F(GlStateCalls, SetTextureUnitsWithoutTheEntryPointSwitchesTheActiveUnit)
{
    EXPECT_EQ(callsMadeBy([] { setTextureUnits(2); }), (Calls{"glEnable(GL_TEXTURE_2D)"}));
    // Any change of a non-zero mask enables again on the one unit it has.
    EXPECT_EQ(callsMadeBy([] { setTextureUnits(3); }), (Calls{"glEnable(GL_TEXTURE_2D)"}));
    EXPECT_EQ(callsMadeBy([] { setTextureUnits(3); }), (Calls{}));
    EXPECT_EQ(glStateRecord().enabledUnits, 3u);
    EXPECT_EQ(callsMadeBy([] { setTextureUnits(0); }), (Calls{"glDisable(GL_TEXTURE_2D)"}));
}

// ---- Binds ----------------------------------------------------------------

TEST_F(GlStateCalls, BindTextureSelectsOnlyWhatItSendsTo)
{
    struct Case {
        const char* what;
        bool multitexture;
        TextureUnitChoice unit;
        Calls expected;
    };
    const Case cases[] = {
        {"a selected unit", true, selectedUnit(1), {"glActiveTextureARB(GL_TEXTURE1_ARB)", "glBindTexture(GL_TEXTURE_2D, 8)"}},
        {"the active unit", true, kActiveUnit0, {"glBindTexture(GL_TEXTURE_2D, 8)"}},
        {"a unit without the entry point", false, selectedUnit(1), {"glBindTexture(GL_TEXTURE_2D, 8)"}},
    };
    for (const Case& c : cases) {
        glContextMade();
        useMultitexture(c.multitexture);
        EXPECT_EQ(callsMadeBy([&] { bindTexture(c.unit, 8); }), c.expected) << c.what;
        EXPECT_EQ(glStateRecord().boundTexture[c.unit.index], 8) << c.what;
        EXPECT_EQ(callsMadeBy([&] { bindTexture(c.unit, 8); }), Calls{}) << c.what << ": bound already";
    }
}

TEST_F(GlStateCalls, WithCachingOffEveryBindIsSent)
{
    setGlStateCaching(false);
    bindTexture(kActiveUnit0, 3);
    EXPECT_EQ(callsMadeBy([] { bindTexture(kActiveUnit0, 3); }), Calls{"glBindTexture(GL_TEXTURE_2D, 3)"});
}

TEST_F(GlStateCalls, AnUploadsBindMakesEveryUnitsBindingUnknown)
{
    // The upload binds on whichever unit is active, which may be unit 1
    // after a multitexture layer; neither unit's binding may be trusted.
    useMultitexture(true);
    bindTexture(selectedUnit(1), 8);
    bindTexture(selectedUnit(0), 7);
    EXPECT_EQ(callsMadeBy([] { bindTextureForUpload(30); }), Calls{"glBindTexture(GL_TEXTURE_2D, 30)"});
    for (int32_t bound : glStateRecord().boundTexture)
        EXPECT_EQ(bound, -1);
    EXPECT_EQ(callsMadeBy([] { bindTexture(selectedUnit(1), 8); }),
              (Calls{"glActiveTextureARB(GL_TEXTURE1_ARB)", "glBindTexture(GL_TEXTURE_2D, 8)"}));
}
