// A window's messages reach the procedure its class names, with its handle
// and parameters, whether sent, posted and dispatched, or sent by the layer
// itself (WM_DESTROY): the same cases for both backends, so that the
// saver's window procedure is called alike over X11 and on Windows.
#include <gtest/gtest.h>

#include <vector>

#include "platform/messages.h"
#include "platform/system.h"
#include "platform/window.h"
#include "support/window_class.h"

namespace {

// A message of the program's own (Win32 keeps numbers from 0x0400 up for them).
constexpr uint32_t kOwnMessage = 0x0400;

// One call of a recording procedure: which instantiation ran, and the arguments it was given.
// Calls are appended in order, so an index into the list is also the order of arrival.
struct Received {
    int procedure;
    WindowHandle window;
    uint32_t message;
    WParam wParam;
    LParam lParam;
};
std::vector<Received> received;

// Number is baked into each instantiation, so two classes can share this code and a test can still
// tell whose procedure was called.
template <int Number>
LResult recordingProcedure(WindowHandle window, uint32_t message, WParam wParam, LParam lParam)
{
    // Other messages go to the default procedure unrecorded, so the exact counts the tests assert
    // don't depend on what else a backend sends a window.
    if (message == kOwnMessage || message == WM_DESTROY) {
        received.push_back({Number, window, message, wParam, lParam});
        // The result names the procedure too: 101 from the first class, 102 from the second. The
        // tests use it to check that sending and dispatching hand back the procedure's own result.
        return 100 + Number;
    }
    return defaultWindowProcedure(window, message, wParam, lParam);
}

// Two registered classes with a window each; everything goes when it ends.
class WindowMessages : public testing::Test {
protected:
    void SetUp() override
    {
        received.clear();
        ASSERT_TRUE(registerWindowClass(testWindowClass("messages one", recordingProcedure<1>)));
        ASSERT_TRUE(registerWindowClass(testWindowClass("messages two", recordingProcedure<2>)));
        first = makeWindow("messages one");
        second = makeWindow("messages two");
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        // Drops anything recorded while the windows were being made, so each test counts from
        // zero.
        received.clear();
    }
    void TearDown() override
    {
        // Windows go before their classes, because a class with a living window can't be
        // unregistered. The checks skip a window that was never made or that the test destroyed
        // itself.
        for (WindowHandle w : {first, second})
            if (w != nullptr && isWindow(w))
                destroyWindow(w);
        unregisterWindowClass("messages one", moduleHandle());
        unregisterWindowClass("messages two", moduleHandle());
        // The queue belongs to the thread, not the fixture, so whatever is left in it would turn
        // up in the next test.
        Message m;
        while (peekMessage(m, nullptr, 0, 0, PM_REMOVE)) {
        }
    }
    static WindowHandle makeWindow(const char* className)
    {
        return createWindow(0, className, className, WS_POPUP, 0, 0, 64, 48, nullptr,
                            moduleHandle());
    }

    WindowHandle first = nullptr;
    WindowHandle second = nullptr;
};

TEST_F(WindowMessages, ASentMessageReachesItsClassesProcedureWithItsParameters)
{
    EXPECT_EQ(sendMessage(first, kOwnMessage, 7, -9), 101);
    // The halves pack to 0x012CFFFB: -5 becomes 0xFFFB in the low word and 300 is 0x012C in the
    // high one.
    EXPECT_EQ(sendMessage(second, kOwnMessage, 8, packLParam(-5, 300)), 102);
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].procedure, 1);
    EXPECT_EQ(received[0].window, first);
    EXPECT_EQ(received[0].wParam, 7u);
    EXPECT_EQ(received[0].lParam, -9);
    EXPECT_EQ(received[1].procedure, 2);
    EXPECT_EQ(received[1].window, second);
    EXPECT_EQ(signedLowWord(uintptr_t(received[1].lParam)), -5);
    EXPECT_EQ(signedHighWord(uintptr_t(received[1].lParam)), 300);
}

TEST_F(WindowMessages, APostedMessageWaitsInTheQueueUntilDispatched)
{
    ASSERT_TRUE(postMessage(second, kOwnMessage, 3, 4));
    EXPECT_TRUE(received.empty()) << "posting calls no procedure";
    EXPECT_TRUE(waitForMessage(0)) << "a queued message ends a wait at once";
    Message message;
    // The range admits just this number, so other messages queued for the windows can't be taken
    // by mistake.
    ASSERT_TRUE(peekMessage(message, nullptr, kOwnMessage, kOwnMessage, PM_REMOVE));
    EXPECT_EQ(message.window, second);
    EXPECT_EQ(message.wParam, 3u);
    EXPECT_EQ(message.lParam, 4);
    EXPECT_EQ(dispatchMessage(message), 102);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].procedure, 2);
    EXPECT_EQ(received[0].window, second);
}

TEST_F(WindowMessages, DestroyingAWindowTellsItsProcedureOnceAndNoOtherWindow)
{
    ASSERT_TRUE(destroyWindow(first));
    EXPECT_FALSE(isWindow(first));
    EXPECT_TRUE(isWindow(second));
    // A single record in the shared list proves both claims: the first window was told once, the
    // second not at all.
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].procedure, 1);
    EXPECT_EQ(received[0].message, WM_DESTROY);
    EXPECT_EQ(received[0].window, first);
    EXPECT_FALSE(postMessage(first, kOwnMessage, 0, 0)) << "no such window any more";
    EXPECT_FALSE(unregisterWindowClass("messages two", moduleHandle()))
        << "a class whose window still exists stays";
}

}  // namespace
