// Shader application against real Mesa: after applying, GL's own state and
// the pixels drawn are what the layers say.
//
// Sections:
//   Textures, read-backs and the fixture
//   Texture and colour layers
//   Blend and multitexture layers
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glext.h>

#include "gl/gl_state_cache.h"
#include "gl/render_device.h"
#include "platform/gl_window.h"
#include "shader/layer_registry.h"
#include "shader/shader.h"
#include "shader/shader_layer.h"
#include "support/read_back.h"

namespace {

// ---- Textures, read-backs and the fixture -------------------------------

constexpr int kSize = 32;

// Makes a 4 by 4 texture with level 0 only and leaves it bound. GL's default minification filter
// needs mipmaps, so a layer that draws with it must choose GL_NEAREST or GL_LINEAR.
GLuint solidTexture(unsigned char r, unsigned char g, unsigned char b)
{
    // Sixteen texels of four bytes, 64 in all. The last texel, i = 15, fills bytes 60 to 63.
    unsigned char pixels[4 * 4 * 4];
    for (int i = 0; i < 16; ++i) {
        pixels[4 * i] = r;
        pixels[4 * i + 1] = g;
        pixels[4 * i + 2] = b;
        pixels[4 * i + 3] = 255;
    }
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    return name;
}

// Reads from the texture bound on the active unit, so the right texture must be bound before the
// call.
GLint textureParameter(GLenum p)
{
    GLint v = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, p, &v);
    return v;
}

GLint integer(GLenum p)
{
    GLint v = 0;
    glGetIntegerv(p, &v);
    return v;
}

// A quad over the whole viewport, read back at its centre.
void drawQuad()
{
    // No matrix is set, so corners at -1 and 1 reach the edges of the viewport. No colour is set
    // either: the quad takes the current one, which the colour tests rely on. The clear keeps an
    // earlier quad from passing for a new one.
    glClear(GL_COLOR_BUFFER_BIT);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0); glVertex2f(-1, -1);
    glTexCoord2f(1, 0); glVertex2f(1, -1);
    glTexCoord2f(1, 1); glVertex2f(1, 1);
    glTexCoord2f(0, 1); glVertex2f(-1, 1);
    glEnd();
}

// Plain ints, so that the differences taken in expectPixel can go below zero.
struct Rgb {
    int r, g, b;
};

// With kSize at 32 this reads pixel (16, 16), well away from the quad's edges.
Rgb centrePixel()
{
    const Pixels p = readBackPixel(kSize / 2, kSize / 2);
    return {p[0], p[1], p[2]};
}

// A tolerance of 2 per channel leaves room for rounding but still separates the pure colours used
// here.
void expectPixel(Rgb got, int r, int g, int b)
{
    EXPECT_NEAR(got.r, r, 2);
    EXPECT_NEAR(got.g, g, 2);
    EXPECT_NEAR(got.b, b, 2);
}

class ApplyGl : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = openGlWindow(kSize, kSize, "shader apply test");
        // A fatal check, since the GL calls below need a current context.
        ASSERT_NE(window, nullptr);
        // The cache describes one context: a fresh context, a fresh cache,
        // and no layer's set-up sent to it yet.
        glContextMade();
        layerRegistry.forgetConfigured();
        // Each test starts on a single unit. The one that needs more loads the entry point itself.
        renderDevice.multitextureAvailable = 0;
        renderDevice.activeTexture = nullptr;
        red = solidTexture(255, 0, 0);
        green = solidTexture(0, 255, 0);
        // Leaves no fixture texture bound, so a test that sees red or green bound knows that a
        // layer did it.
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    void TearDown() override
    {
        // The device is shared between tests, so an entry point loaded for this context must not
        // be carried over to the next one.
        renderDevice.multitextureAvailable = 0;
        renderDevice.activeTexture = nullptr;
        // TearDown also runs after a failed SetUp, where the window is still null.
        if (window != nullptr)
            closeGlWindow(window);
    }

    GlWindow* window = nullptr;
    GLuint red = 0;
    GLuint green = 0;
};

}  // namespace

// ---- Texture and colour layers ------------------------------------------

TEST_F(ApplyGl, TextureLayerStateReadsBackAsTheLayerSays)
{
    auto* t = new TextureLayer;
    t->glTexture = red;
    // The values from here to the environment colour all differ from GL's initial ones, so each
    // read-back shows that the layer really sent it. S and T differ too, which would expose a
    // swap.
    t->magFilter = GL_NEAREST;
    t->minFilter = GL_LINEAR;
    t->wrapS = GL_CLAMP_TO_EDGE;
    t->wrapT = GL_CLAMP;
    t->envMode = GL_DECAL;
    const float envColor[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    for (int i = 0; i < 4; ++i)
        t->envColor[i] = envColor[i];
    Shader s;
    s.addLayer(t);
    s.apply();

    // Checked before the queries, so an error here comes from the apply.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(integer(GL_TEXTURE_BINDING_2D), static_cast<GLint>(red));
    EXPECT_EQ(textureParameter(GL_TEXTURE_MAG_FILTER), GL_NEAREST);
    EXPECT_EQ(textureParameter(GL_TEXTURE_MIN_FILTER), GL_LINEAR);
    EXPECT_EQ(textureParameter(GL_TEXTURE_WRAP_S), GL_CLAMP_TO_EDGE);
    EXPECT_EQ(textureParameter(GL_TEXTURE_WRAP_T), GL_CLAMP);
    GLint envMode = 0;
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &envMode);
    EXPECT_EQ(envMode, GL_DECAL);
    float gotColor[4] = {};
    glGetTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, gotColor);
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(gotColor[i], envColor[i]);

    // capture reads the same state into a layer of its own.
    TextureLayer back;
    back.glTexture = red;
    // Capture does nothing on an unconfigured layer, so the flag is set by hand. Naming the same
    // texture makes it read the parameters just sent.
    back.configured = true;
    back.capture();
    EXPECT_EQ(back.magFilter, t->magFilter);
    EXPECT_EQ(back.minFilter, t->minFilter);
    EXPECT_EQ(back.wrapS, t->wrapS);
    EXPECT_EQ(back.wrapT, t->wrapT);
    EXPECT_EQ(back.envMode, t->envMode);
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(back.envColor[i], envColor[i]);
}

TEST_F(ApplyGl, DrawsWithTheShadersTexturesAndColours)
{
    auto makeTextured = [](Shader& s, GLuint name) {
        auto* t = new TextureLayer;
        t->glTexture = name;
        t->minFilter = GL_NEAREST;  // the textures have no mipmaps
        // GL_REPLACE ignores the current colour, so the pixel shows the texture alone whatever
        // colour was set before.
        t->envMode = GL_REPLACE;
        s.addLayer(t);
    };
    Shader redShader;
    makeTextured(redShader, red);
    Shader greenShader;
    makeTextured(greenShader, green);
    Shader blueColor;
    auto* c = new ColorLayer;
    c->setColor(0, 0, 1, 1);
    blueColor.addLayer(c);
    Shader plain;

    redShader.apply();
    drawQuad();
    expectPixel(centrePixel(), 255, 0, 0);
    greenShader.apply();
    drawQuad();
    expectPixel(centrePixel(), 0, 255, 0);
    redShader.apply();  // configured: only the bind
    drawQuad();
    expectPixel(centrePixel(), 255, 0, 0);

    blueColor.apply();  // no texture: texturing off, the colour layer's colour
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    drawQuad();
    expectPixel(centrePixel(), 0, 0, 255);
    // Green is set behind the shader's back. If the plain shader did not reset the colour, the
    // quad would come out green instead of white.
    glColor3f(0.0f, 1.0f, 0.0f);
    plain.apply();  // a colour layer ran: back to opaque white
    drawQuad();
    expectPixel(centrePixel(), 255, 255, 255);
    // The reset has cleared the flag, so the same green now stays: the reset happens once per
    // colour layer, not on each apply.
    glColor3f(0.0f, 1.0f, 0.0f);
    plain.apply();  // the caller's colour survives now
    drawQuad();
    expectPixel(centrePixel(), 0, 255, 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// ---- Blend and multitexture layers --------------------------------------

TEST_F(ApplyGl, BlendLayerSetsTheBlendFunction)
{
    auto* b = new BlendLayer;
    b->srcFactor = GL_SRC_ALPHA;
    b->dstFactor = GL_ONE_MINUS_SRC_ALPHA;
    Shader s;
    s.addLayer(b);
    s.apply();
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(integer(GL_BLEND_SRC), GL_SRC_ALPHA);
    EXPECT_EQ(integer(GL_BLEND_DST), GL_ONE_MINUS_SRC_ALPHA);
    // A blend layer's capture needs no configured flag. A fresh layer reads the current factors
    // straight away.
    BlendLayer back;
    back.capture();
    EXPECT_EQ(back.srcFactor, GL_SRC_ALPHA);
    EXPECT_EQ(back.dstFactor, GL_ONE_MINUS_SRC_ALPHA);
    // An empty shader still sends the blend switch, so blending does not leak into the next draw.
    Shader plain;
    plain.apply();
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
}

TEST_F(ApplyGl, MultitextureLayerDrivesTwoUnits)
{
    // Must succeed before renderDevice.activeTexture is called further down, as the fixture left
    // that pointer null.
    ASSERT_TRUE(renderDevice.loadMultitexture(glProcAddress));
    auto* m = new MultitextureLayer;
    m->setUnitCount(2);
    m->units[0].glTexture = red;
    m->units[0].minFilter = GL_NEAREST;
    m->units[0].envMode = GL_REPLACE;
    m->units[1].glTexture = green;
    m->units[1].minFilter = GL_NEAREST;
    m->units[1].envMode = GL_ADD;
    Shader s;
    s.addLayer(m);
    s.usesTexture = true;
    s.apply();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    // The units were set up from 1 down to 0, so unit 0 is the active one afterwards.
    EXPECT_EQ(integer(GL_ACTIVE_TEXTURE_ARB), GL_TEXTURE0_ARB);

    const GLuint expectedTexture[2] = {red, green};
    const GLint expectedEnv[2] = {GL_REPLACE, GL_ADD};
    for (GLenum unit = 0; unit < 2; ++unit) {
        // Binding, enable and environment are kept per unit, and queries answer for the active
        // one.
        renderDevice.activeTexture(GL_TEXTURE0_ARB + unit);
        EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D)) << unit;
        EXPECT_EQ(integer(GL_TEXTURE_BINDING_2D), static_cast<GLint>(expectedTexture[unit])) << unit;
        GLint env = 0;
        glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &env);
        EXPECT_EQ(env, expectedEnv[unit]) << unit;
    }
    // Puts back the selection the apply had left, since the loop changed it without telling the
    // state record.
    renderDevice.activeTexture(GL_TEXTURE0_ARB);
    // Red replaced, then green added: yellow.
    drawQuad();
    // Unit 0 gives (255, 0, 0) and unit 1 adds (0, 255, 0). The quad sends coordinates for unit 0
    // only, which does no harm because the green texture has the same colour everywhere.
    expectPixel(centrePixel(), 255, 255, 0);

    // A plain texture shader afterwards switches unit 1 off again.
    Shader single;
    auto* t = new TextureLayer;
    t->glTexture = green;
    t->minFilter = GL_NEAREST;
    t->envMode = GL_REPLACE;
    single.addLayer(t);
    single.apply();
    drawQuad();
    // Had unit 1 stayed on, its GL_ADD with green would give the same pixel here, so the direct
    // check of unit 1 below is what settles it.
    expectPixel(centrePixel(), 0, 255, 0);
    renderDevice.activeTexture(GL_TEXTURE1_ARB);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    renderDevice.activeTexture(GL_TEXTURE0_ARB);
}
