/*
 * Checks the core value types and helpers against results worked out by hand: vector arithmetic, 4
 * x 4 matrices, a string that counts its terminator, the null guard and a whole-word search. Where
 * one rule has several inputs, a table of cases runs through a single loop; the string test
 * instead takes one object through a chain of changes, so its steps depend on their order. Each
 * test builds its own values, and none relies on another having run.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "core/byte_string.h"
#include "core/cexception.h"
#include "core/matrix4.h"
#include "core/vector3.h"
#include "core/word_list.h"
#include "support/vector_expect.h"

namespace {

struct NormaliseCase {
    Vector3 in;
    Vector3 out;
};

TEST(Vector3, NormaliseKeepsZeroAndScalesOthersToUnitLength)
{
    // The zero vector has no direction, and dividing it by its length would give NaN, so it must
    // come back unchanged. (3, 0, 4) has length 5, hence (0.6, 0, 0.8).
    const NormaliseCase cases[] = {
        {{0, 0, 0}, {0, 0, 0}},
        {{3, 0, 4}, {0.6f, 0, 0.8f}},
        {{0, -5, 0}, {0, -1, 0}},
    };
    for (const auto& c : cases) {
        Vector3 v = c.in;
        v.normalise();
        expectVector(v, c.out.x, c.out.y, c.out.z);
        EXPECT_FALSE(std::isnan(v.x) || std::isnan(v.y) || std::isnan(v.z));
    }
}

struct CrossCase {
    Vector3 a, b, expected;
};

TEST(Vector3, CrossFollowsArgumentOrder)
{
    // Swapping the arguments flips the sign, as the first two rows show. In the last row x = 3*7 -
    // 4*6 = -3, y = 4*5 - 2*7 = 6 and z = 2*6 - 3*5 = -3.
    const CrossCase cases[] = {
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}},
        {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
        {{2, 3, 4}, {5, 6, 7}, {-3, 6, -3}},
    };
    for (const auto& c : cases) {
        const Vector3 r = cross(c.a, c.b);
        expectVector(r, c.expected.x, c.expected.y, c.expected.z);
    }
}

TEST(Vector3, ArithmeticIsComponentWise)
{
    expectVector(Vector3(2, 4, 8) / Vector3(2, 2, 2), 1, 2, 4);
    expectVector(Vector3(1, -2, 3) / Vector3(-1, 4, 0.5f), -1, -0.5f, 6);
    expectVector(Vector3(1, 2, 3) + Vector3(4, 5, 6), 5, 7, 9);
    expectVector(Vector3(1, 2, 3) - Vector3(4, 5, 6), -3, -3, -3);
    expectVector(Vector3(1, 2, 3) * 2.0f, 2, 4, 6);
    expectVector(Vector3(7.0f), 7, 7, 7);
    expectVector(Vector3(), 0, 0, 0);

    // The chained form works only if += returns the vector itself; on a copy the subtraction would
    // be lost and x would end at 2, not 1 + 1 - 0.5 = 1.5.
    Vector3 v(1, 1, 1);
    (v += Vector3(1, 2, 3)) -= Vector3(0.5f, 0.5f, 0.5f);
    expectVector(v, 1.5f, 2.5f, 3.5f);
    v.set(9, 8, 7);
    expectVector(v, 9, 8, 7);
    EXPECT_FLOAT_EQ(Vector3(3, 4, 12).length(), 13.0f);
}

TEST(Matrix4, TranslationMovesTheOrigin)
{
    Matrix4 t;
    t.setTranslation(1, 2, 3);
    expectVector(t.transformPoint(Vector3(0, 0, 0)), 1, 2, 3);
    // Elements are stored row by row, so the translation sits at the end of the first three rows.
    EXPECT_FLOAT_EQ(t.m[3], 1);
    EXPECT_FLOAT_EQ(t.m[7], 2);
    EXPECT_FLOAT_EQ(t.m[11], 3);
}

TEST(Matrix4, ProductAppliesTheRightFactorFirst)
{
    Matrix4 m;
    m.setTranslation(1, 0, 0);
    Matrix4 n;
    // These rows send (x, y, z) to (y, -x, z).
    n.setRows(Vector3(0, 1, 0), Vector3(-1, 0, 0), Vector3(0, 0, 1));

    expectVector(n.transformPoint(Vector3(1, 0, 0)), 0, -1, 0);
    const Matrix4 mn = m * n;
    expectVector(mn.transformPoint(Vector3(1, 0, 0)), 1, -1, 0);
    // The other order translates first, then rotates: a different point.
    expectVector((n * m).transformPoint(Vector3(1, 0, 0)), 0, -2, 0);

    // Must equal m * n, not n * m: the right operand is still the one applied first.
    Matrix4 inPlace = m;
    inPlace *= n;
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(inPlace.m[i], mn.m[i]) << "element " << i;
}

TEST(Matrix4, DefaultIsIdentityAndTransformIgnoresRowThree)
{
    Matrix4 m;
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(m.m[i], i % 5 == 0 ? 1.0f : 0.0f);
    // With these values w would be 5*1 + 3 = 8 for the point below.
    m.m[12] = 5;  // would matter if w were divided out
    m.m[15] = 3;
    expectVector(m.transformPoint(Vector3(1, 2, 3)), 1, 2, 3);
}

TEST(ByteString, LengthsFollowEveryChange)
{
    // The length includes the terminating zero, so an empty string has length 1.
    ByteString s;
    EXPECT_EQ(s.length(), 1u);
    EXPECT_STREQ(s.text(), "");

    s.assign("abc");
    EXPECT_EQ(s.length(), 4u);
    EXPECT_STREQ(s.text(), "abc");

    s.append("de");
    EXPECT_EQ(s.length(), 6u);
    EXPECT_STREQ(s.text(), "abcde");

    s.append("");
    EXPECT_EQ(s.length(), 6u);
    EXPECT_STREQ(s.text(), "abcde");

    // Null empties the string, whereas the empty text above left it alone.
    s.append(nullptr);
    EXPECT_EQ(s.length(), 1u);
    EXPECT_STREQ(s.text(), "");

    s.assign("xy");
    s.assign(nullptr);
    EXPECT_EQ(s.length(), 1u);
    EXPECT_STREQ(s.text(), "");

    s.assign("keep");
    s.clear();
    EXPECT_EQ(s.length(), 1u);
    EXPECT_STREQ(s.text(), "");
}

TEST(ByteString, AssignFromOwnTextIsSafe)
{
    // The argument points into the string's own buffer, so it must be read before that buffer is
    // released or overwritten.
    ByteString s;
    s.assign("self");
    s.assign(s.text());
    EXPECT_STREQ(s.text(), "self");
    s.append(s.text());
    EXPECT_STREQ(s.text(), "selfself");
    EXPECT_EQ(s.length(), 9u);
}

TEST(Cexception, GuardedNullThrowsOneTwo)
{
    int value = 0;
    EXPECT_EQ(guarded(&value), &value);
    try {
        guarded(static_cast<int*>(nullptr));
        FAIL() << "no throw";
    } catch (const Cexception& e) {
        EXPECT_EQ(e.category, 1);
        EXPECT_EQ(e.code, 2);
    }
}

}  // namespace

// The extension lookup of GL, GLX and EGL: whole words only.
TEST(WordList, OnlyAWholeWordIsListed)
{
    // The longer name stands first, so a search that gave up after its first partial match would
    // miss the whole word further on.
    const char* list = "GL_ARB_multitexture_extra GL_EXT_a GL_ARB_multitexture GL_EXT_b";
    const struct {
        const char* list;
        const char* word;
        bool listed;
    } cases[] = {
        {list, "GL_ARB_multitexture", true},  // after a longer name that starts with it
        {list, "GL_EXT_a", true},
        {list, "GL_EXT_b", true},             // last
        {"GL_EXT_b", "GL_EXT_b", true},       // alone
        {list, "GL_EXT", false},              // the start of a name
        {list, "multitexture", false},        // the end of one
        {list, "", false},
        {nullptr, "GL_EXT_a", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(listsWord(c.list, c.word), c.listed) << (c.list ? c.list : "null") << " / " << c.word;
}
