// The window procedure's rules, driven with synthetic messages and the
// platform's virtual cursor: no display is opened.
#include <gtest/gtest.h>

#include <algorithm>

#include "camera/camera.h"
#include "platform/keys.h"
#include "platform/messages.h"
#include "platform/window.h"
#include "shell/saver_core.h"
#include "hosts/x11/window.h"

namespace {

class WindowProcedureRules : public testing::Test {
protected:
    SaverWindowState& state = saverWindowState;

    void SetUp() override
    {
        std::fill(std::begin(state.keys), std::end(state.keys), false);
        state.mouseSeen = false;
        state.mouseTravel = 0;
        state.active = true;
        quitPosted();  // start from an empty queue
        setCursorPosition(500, 400);
    }

    // The procedure reads the cursor from the platform, never from the
    // message, so every move carries coordinates that would mislead it.
    void moveTo(int32_t x, int32_t y)
    {
        setCursorPosition(x, y);
        EXPECT_EQ(windowProcedure(nullptr, WM_MOUSEMOVE, 0, packLParam(3000 - x, 7)), 0);
    }

    // Takes everything queued; true when a quit with exit code 0 was among it.
    static bool quitPosted()
    {
        bool quit = false;
        Message message;
        while (peekMessage(message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                EXPECT_EQ(message.wParam, 0u);
                quit = true;
            }
        }
        return quit;
    }
};

}  // namespace

TEST_F(WindowProcedureRules, TravelOfExactlyOneHundredPixelsKeepsRunningAndOneMoreQuits)
{
    moveTo(500, 400);  // the first position
    moveTo(560, 400);  // 60 across
    moveTo(560, 440);  // 40 down
    EXPECT_EQ(state.mouseTravel, 100u);
    EXPECT_FALSE(quitPosted());
    moveTo(561, 440);
    EXPECT_EQ(state.mouseTravel, 101u);
    EXPECT_TRUE(quitPosted());
}

TEST_F(WindowProcedureRules, TravelIsSummedSoOnePixelJitterQuitsOnTheHundredAndFirstMove)
{
    moveTo(500, 400);
    for (int move = 1; move <= 100; ++move)
        moveTo(move % 2 != 0 ? 501 : 500, 400);
    EXPECT_FALSE(quitPosted()) << "100 one-pixel moves";
    moveTo(501, 400);
    EXPECT_TRUE(quitPosted());
}

TEST_F(WindowProcedureRules, TheFirstMoveOnlyRecordsWhereTheCursorIs)
{
    // However far the cursor is from where the saver started (Windows keeps
    // it on the screen, whose far corner is then as far as it goes).
#ifdef _WIN32
    const Point far = {1023, 0};
#else
    const Point far = {20000, -20000};
#endif
    moveTo(far.x, far.y);
    EXPECT_TRUE(state.mouseSeen);
    EXPECT_EQ(state.mouseTravel, 0u);
    EXPECT_EQ(state.lastCursor.x, far.x);
    EXPECT_EQ(state.lastCursor.y, far.y);
    moveTo(far.x, far.y);
    EXPECT_EQ(state.mouseTravel, 0u);
    EXPECT_FALSE(quitPosted());
}

TEST_F(WindowProcedureRules, ButtonPressesAndCloseRequestsQuitButReleasesDoNot)
{
    struct Case {
        uint32_t message;
        bool quits;
    };
    const Case cases[] = {
        {WM_LBUTTONDOWN, true}, {WM_RBUTTONDOWN, true}, {WM_MBUTTONDOWN, true},
        {WM_CLOSE, true},       {WM_ENDSESSION, true},  {WM_LBUTTONUP, false},  {WM_RBUTTONUP, false},
        {WM_MBUTTONUP, false},  {WM_MOUSEWHEEL, false}, {WM_SYSKEYDOWN, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(windowProcedure(nullptr, c.message, MK_LBUTTON, packLParam(10, 10)), 0);
        EXPECT_EQ(quitPosted(), c.quits) << std::hex << c.message;
    }
    // A log-off that another program called off ends nothing.
    EXPECT_EQ(windowProcedure(nullptr, WM_ENDSESSION, 0, 0), 0);
    EXPECT_FALSE(quitPosted());
}

TEST_F(WindowProcedureRules, KeysAreRecordedWhileHeldAndEndNothingThemselves)
{
    const uint8_t recorded[] = {'A', VK_ESCAPE, VK_TAB, VK_F1, VK_SPACE};
    for (uint8_t key : recorded) {
        windowProcedure(nullptr, WM_KEYDOWN, key, 1);
        EXPECT_TRUE(state.keys[key]) << int(key);
        windowProcedure(nullptr, WM_KEYDOWN, key, 1 | (1 << 30));  // auto-repeat
        EXPECT_TRUE(state.keys[key]);
        windowProcedure(nullptr, WM_KEYUP, key, 1 | (3u << 30));
        EXPECT_FALSE(state.keys[key]);
    }
    EXPECT_FALSE(quitPosted()) << "Escape is the loop's to act on";
    // Not a virtual-key code: ignored rather than written past the table.
    windowProcedure(nullptr, WM_KEYDOWN, 256, 1);
    windowProcedure(nullptr, WM_KEYDOWN, ~WParam{0}, 1);
    EXPECT_EQ(std::count(std::begin(state.keys), std::end(state.keys), true), 0);
}

TEST_F(WindowProcedureRules, OnlyMinimisingMakesTheWindowInactive)
{
    windowProcedure(nullptr, WM_ACTIVATE, packWParam(WA_INACTIVE, 0), 0);
    EXPECT_TRUE(state.active) << "lost the focus, still drawing";
    windowProcedure(nullptr, WM_ACTIVATE, packWParam(WA_INACTIVE, 1), 0);
    EXPECT_FALSE(state.active);
    windowProcedure(nullptr, WM_ACTIVATE, packWParam(WA_ACTIVE, 0), 0);
    EXPECT_TRUE(state.active);
}

TEST_F(WindowProcedureRules, ResizingSetsTheCameraToTheNewProportionsAndSkipsAZeroHeight)
{
    EXPECT_EQ(windowProcedure(nullptr, WM_SIZE, SIZE_RESTORED, packLParam(1024, 767)), 0);
    EXPECT_EQ(saverView.windowWidth, 1024u);
    EXPECT_EQ(saverView.windowHeight, 767u);
    EXPECT_FLOAT_EQ(camera.aspect, 1024.0f / 767.0f);
    EXPECT_FLOAT_EQ(camera.fieldOfView, 90.0f);
    EXPECT_FLOAT_EQ(camera.nearDistance, 1.0f);
    EXPECT_FLOAT_EQ(camera.farDistance, 15000.0f);
    EXPECT_FLOAT_EQ(camera.eye.z, -500.0f);

    // Minimised: no proportions to take, and no division by zero.
    windowProcedure(nullptr, WM_SIZE, SIZE_MINIMIZED, packLParam(0, 0));
    EXPECT_EQ(saverView.windowWidth, 1024u);
    EXPECT_EQ(saverView.windowHeight, 767u);
    EXPECT_FLOAT_EQ(camera.aspect, 1024.0f / 767.0f);
}
