// The render device against gl* functions of this executable that stand in
// for libGL's (no context is involved): the fade overlay's exact call
// sequence, and which extension lists give the multitexture entry point.
#include <string>
#include <vector>

#include <GL/gl.h>
#include <gtest/gtest.h>

#include "gl/render_device.h"

namespace {
std::vector<std::string> calls;

void record(const std::string& call) { calls.push_back(call); }
std::string hex(unsigned value)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", value);
    return text;
}
}  // namespace

extern "C" {
void glClear(GLbitfield mask) { record("glClear " + hex(mask)); }
void glPushAttrib(GLbitfield mask) { record("glPushAttrib " + hex(mask)); }
void glPopAttrib() { record("glPopAttrib"); }
void glEnable(GLenum cap) { record("glEnable " + hex(cap)); }
void glDisable(GLenum cap) { record("glDisable " + hex(cap)); }
void glMatrixMode(GLenum mode) { record("glMatrixMode " + hex(mode)); }
void glPushMatrix() { record("glPushMatrix"); }
void glPopMatrix() { record("glPopMatrix"); }
void glLoadIdentity() { record("glLoadIdentity"); }
void glColor4f(GLfloat r, GLfloat g, GLfloat b, GLfloat a)
{
    record("glColor4f " + std::to_string(r) + " " + std::to_string(g) + " " + std::to_string(b) + " " +
           std::to_string(a));
}
void glBegin(GLenum mode) { record("glBegin " + hex(mode)); }
void glEnd() { record("glEnd"); }
void glVertex2i(GLint x, GLint y) { record("glVertex2i " + std::to_string(x) + " " + std::to_string(y)); }
}

namespace {
const char* extensionList = nullptr;  // what glGetString(GL_EXTENSIONS) answers

void APIENTRY fakeActiveTexture(GLenum unit) { record("glActiveTextureARB " + hex(unit)); }

std::string lookedUp;
void* lookUpActiveTexture(const char* name)
{
    lookedUp = name;
    return reinterpret_cast<void*>(fakeActiveTexture);
}
}  // namespace

extern "C" const GLubyte* glGetString(GLenum name)
{
    return name == GL_EXTENSIONS ? reinterpret_cast<const GLubyte*>(extensionList) : nullptr;
}

TEST(FadeScreen, MakesTheGlCallsInOrder)
{
    calls.clear();
    RenderDevice device;
    device.fadeScreen(0.25f, 0);
    const std::vector<std::string> expected = {
        "glClear 0x0",
        "glPushAttrib 0x40040",
        "glDisable 0xB71",   // GL_DEPTH_TEST
        "glDisable 0xB50",   // GL_LIGHTING
        "glDisable 0xDE1",   // GL_TEXTURE_2D
        "glMatrixMode 0x1700",  // GL_MODELVIEW
        "glPushMatrix",
        "glLoadIdentity",
        "glMatrixMode 0x1701",  // GL_PROJECTION
        "glPushMatrix",
        "glLoadIdentity",
        "glColor4f 0.000000 0.000000 0.000000 0.250000",
        "glBegin 0x7",  // GL_QUADS
        "glVertex2i -1 -1",
        "glVertex2i 1 -1",
        "glVertex2i 1 1",
        "glVertex2i -1 1",
        "glEnd",
        "glPopMatrix",
        "glMatrixMode 0x1700",
        "glPopMatrix",
        "glEnable 0xB71",
        "glPopAttrib",
    };
    EXPECT_EQ(calls, expected);

    calls.clear();
    device.fadeScreen(1.0f, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front(), "glClear 0x4100");
}

TEST(FadeScreen, SwitchesTexturingOffOnBothUnitsWithMultitexture)
{
    // After a multitexture shader unit 1 may be textured, and either unit
    // active; the quad is drawn untextured on both, ending on unit 0 (the
    // attribute pop restores whichever unit was active).
    RenderDevice device;
    device.multitextureAvailable = 1;
    device.activeTexture = fakeActiveTexture;
    calls.clear();
    device.fadeScreen(0.1f, 0);
    const std::vector<std::string> head(calls.begin(), calls.begin() + 8);
    const std::vector<std::string> expected = {
        "glClear 0x0",
        "glPushAttrib 0x40040",
        "glDisable 0xB71",
        "glDisable 0xB50",
        "glActiveTextureARB 0x84C1",  // GL_TEXTURE1_ARB
        "glDisable 0xDE1",
        "glActiveTextureARB 0x84C0",  // GL_TEXTURE0_ARB
        "glDisable 0xDE1",
    };
    EXPECT_EQ(head, expected);
    EXPECT_EQ(calls.back(), "glPopAttrib");
}

TEST(LoadMultitexture, NeedsTheExtensionNamedAsAWholeWord)
{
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
        extensionList = c.extensions;
        lookedUp.clear();
        RenderDevice device;
        EXPECT_EQ(device.loadMultitexture(lookUpActiveTexture), c.available);
        EXPECT_EQ(device.multitextureAvailable, c.available ? 1 : 0);
        EXPECT_EQ(device.activeTexture != nullptr, c.available);
        EXPECT_EQ(lookedUp, c.available ? "glActiveTextureARB" : "");
    }
}
