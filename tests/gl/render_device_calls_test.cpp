// The render device against the GL trace in its recording mode (no context
// is involved): the fade overlay's exact call sequence, and which extension
// lists give the multitexture entry point.
#include <string>
#include <vector>

#include <GL/gl.h>
#include <gtest/gtest.h>

#include "gl/render_device.h"
#include "support/gl_trace.h"

namespace {
// The name last asked of lookUpActiveTexture. It stays empty while no lookup happens, so the table
// test can tell a skipped lookup from a wrong name.
std::string lookedUp;
// Answers every name with the trace's function, so a misspelt name shows in lookedUp and not as a
// null result.
void* lookUpActiveTexture(const char* name)
{
    lookedUp = name;
    return reinterpret_cast<void*>(glTraceActiveTexture);
}

std::vector<std::string> fadeCalls(RenderDevice& device, float alpha, GLbitfield clearMask)
{
    return callsMadeBy([&] { device.fadeScreen(alpha, clearMask); });
}
}  // namespace

TEST(FadeScreen, MakesTheGlCallsInOrder)
{
    RenderDevice device;
    // Depth testing belongs to neither pushed attribute group, so it needs its own glEnable at the
    // end. The projection matrix is popped first because that mode is still current; the mode then
    // returns to modelview for the second pop. With both matrices identity, corners at -1 and 1
    // span the whole viewport.
    const std::vector<std::string> expected = {
        "glClear(0)",
        "glPushAttrib(GL_LIGHTING_BIT|GL_TEXTURE_BIT)",
        "glDisable(GL_DEPTH_TEST)",
        "glDisable(GL_LIGHTING)",
        "glDisable(GL_TEXTURE_2D)",
        "glMatrixMode(GL_MODELVIEW)",
        "glPushMatrix()",
        "glLoadIdentity()",
        "glMatrixMode(GL_PROJECTION)",
        "glPushMatrix()",
        "glLoadIdentity()",
        "glColor4f(0, 0, 0, 0.25)",
        "glBegin(GL_QUADS)",
        "glVertex2i(-1, -1)",
        "glVertex2i(1, -1)",
        "glVertex2i(1, 1)",
        "glVertex2i(-1, 1)",
        "glEnd()",
        "glPopMatrix()",
        "glMatrixMode(GL_MODELVIEW)",
        "glPopMatrix()",
        "glEnable(GL_DEPTH_TEST)",
        "glPopAttrib()",
    };
    EXPECT_EQ(fadeCalls(device, 0.25f, 0), expected);

    // Only the clear mask matters here. The trace names the depth bit first, whatever the order in
    // the argument.
    const std::vector<std::string> clearing = fadeCalls(device, 1.0f, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    ASSERT_FALSE(clearing.empty());
    EXPECT_EQ(clearing.front(), "glClear(GL_DEPTH_BUFFER_BIT|GL_COLOR_BUFFER_BIT)");
}

TEST(FadeScreen, SwitchesTexturingOffOnBothUnitsWithMultitexture)
{
    // After a multitexture shader unit 1 may be textured, and either unit
    // active; the quad is drawn untextured on both, ending on unit 0 (the
    // attribute pop restores whichever unit was active).
    RenderDevice device;
    device.multitextureAvailable = 1;
    device.activeTexture = glTraceActiveTexture;
    const std::vector<std::string> calls = fadeCalls(device, 0.1f, 0);
    // Guards the iterator range below, which needs at least eight calls.
    ASSERT_GE(calls.size(), 8u);
    const std::vector<std::string> head(calls.begin(), calls.begin() + 8);
    const std::vector<std::string> expected = {
        "glClear(0)",
        "glPushAttrib(GL_LIGHTING_BIT|GL_TEXTURE_BIT)",
        "glDisable(GL_DEPTH_TEST)",
        "glDisable(GL_LIGHTING)",
        "glActiveTextureARB(GL_TEXTURE1_ARB)",
        "glDisable(GL_TEXTURE_2D)",
        "glActiveTextureARB(GL_TEXTURE0_ARB)",
        "glDisable(GL_TEXTURE_2D)",
    };
    EXPECT_EQ(head, expected);
    EXPECT_EQ(calls.back(), "glPopAttrib()");
}

TEST(LoadMultitexture, NeedsTheExtensionNamedAsAWholeWord)
{
    // A match must be bounded on both sides by a space or an end of the list. In the third row a
    // longer name comes first and must not end the search; XGL_ fails on its leading letter. The
    // null row is a GL that gives no list at all.
    const struct {
        const char* extensions;
        bool available;
    } cases[] = {
        {"GL_ARB_multitexture", true},
        {"GL_EXT_bgra GL_ARB_multitexture GL_EXT_abgr", true},
        {"GL_ARB_multitexture_extra GL_ARB_multitexture", true},
        {"GL_EXT_bgra GL_ARB_multitexture", true},
        {"GL_ARB_multitexture_extra", false},
        {"XGL_ARB_multitexture", false},
        {"GL_ARB_multitexturing GL_EXT_bgra", false},
        {"", false},
        {nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.extensions != nullptr ? c.extensions : "(no list)");
        glTrace.answers.extensions = c.extensions;
        // The name is global, so one left by an earlier row would fail the rows that expect no
        // lookup.
        lookedUp.clear();
        RenderDevice device;
        EXPECT_EQ(device.loadMultitexture(lookUpActiveTexture), c.available);
        EXPECT_EQ(device.multitextureAvailable, c.available ? 1 : 0);
        EXPECT_EQ(device.activeTexture != nullptr, c.available);
        EXPECT_EQ(lookedUp, c.available ? "glActiveTextureARB" : "");
    }
}
