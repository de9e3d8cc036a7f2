// The thread's message queue and the packing of message parameters, without
// a display.
//
// Sections:
//   Helpers
//   Packing and the thread's queue
#include <gtest/gtest.h>

#include <vector>

#include "platform/messages.h"
#include "platform/window.h"

namespace {

// ---- Helpers ------------------------------------------------------------

std::vector<Message> drainQueue()
{
    std::vector<Message> taken;
    Message message;
    while (peekMessage(message, nullptr, 0, 0, PM_REMOVE))
        taken.push_back(message);
    return taken;
}

}  // namespace

// ---- Packing and the thread's queue -------------------------------------

TEST(MessagePacking, HalvesAreSixteenBitsAndCoordinatesSigned)
{
    const LParam size = packLParam(1024, 767);
    EXPECT_EQ(size, 0x02FF0400);
    EXPECT_EQ(lowWord(size), 1024u);
    EXPECT_EQ(highWord(size), 767u);
    // A point left of or above the window arrives as a negative coordinate.
    const LParam point = packLParam(-5, -1);
    EXPECT_EQ(signedLowWord(point), -5);
    EXPECT_EQ(signedHighWord(point), -1);
    EXPECT_EQ(lowWord(point), 0xFFFBu);
    // Only the low 32 bits are used, and the value stays positive.
    EXPECT_GT(point, 0);
    EXPECT_EQ(highWord(packWParam(0, 1)), 1u);
}

TEST(MessageQueue, QuitComesAfterEverythingQueuedBeforeAndAfterIt)
{
    postMessage(nullptr, WM_NULL, 1, 0);
    postQuitMessage(3);
    postMessage(nullptr, WM_NULL, 2, 0);
    const std::vector<Message> taken = drainQueue();
    ASSERT_EQ(taken.size(), 3u);
    EXPECT_EQ(taken[0].wParam, 1u);
    EXPECT_EQ(taken[1].wParam, 2u);
    EXPECT_EQ(taken[2].message, WM_QUIT);
    EXPECT_EQ(taken[2].wParam, 3u);
    EXPECT_EQ(taken[2].window, nullptr);
    // Taking the quit message ends the request.
    Message message;
    EXPECT_FALSE(peekMessage(message, nullptr, 0, 0, PM_REMOVE));
}

TEST(MessageQueue, PeekWithoutRemovingLeavesTheMessageAndFiltersByNumber)
{
    postMessage(nullptr, WM_KEYDOWN, 'A', 0);
    postMessage(nullptr, WM_MOUSEMOVE, 0, 0);
    Message message;
    ASSERT_TRUE(peekMessage(message, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(message.message, WM_KEYDOWN);
    // A range that skips the first message finds the second.
    ASSERT_TRUE(peekMessage(message, nullptr, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_REMOVE));
    EXPECT_EQ(message.message, WM_MOUSEMOVE);
    const std::vector<Message> rest = drainQueue();
    ASSERT_EQ(rest.size(), 1u);
    EXPECT_EQ(rest[0].message, WM_KEYDOWN);
}

TEST(MessageQueue, QuitIsAThreadMessageNotSeenByAWindowFilterOrOutsideItsRange)
{
    postQuitMessage(0);
    Message message;
    auto* someWindow = reinterpret_cast<WindowHandle>(&message);
    EXPECT_FALSE(peekMessage(message, someWindow, 0, 0, PM_REMOVE));
    EXPECT_FALSE(peekMessage(message, nullptr, WM_KEYDOWN, WM_KEYUP, PM_REMOVE));
    ASSERT_TRUE(peekMessage(message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(message.message, WM_QUIT);
}

TEST(MessageQueue, MessagesForWindowsThatDoNotExistAreRefused)
{
    Message message;
    auto* bogus = reinterpret_cast<WindowHandle>(&message);
    EXPECT_FALSE(postMessage(bogus, WM_NULL, 0, 0));
    EXPECT_EQ(sendMessage(bogus, WM_CLOSE, 0, 0), 0);
    EXPECT_TRUE(drainQueue().empty());
}
