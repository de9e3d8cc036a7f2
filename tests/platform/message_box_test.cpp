// The message box as one line on standard error, the way every test runs it
// (MORVA_MESSAGEBOX=stderr).
#include <gtest/gtest.h>

#include "platform/message_box.h"
#include "support/environment.h"

TEST(MessageBoxRecord, EveryBoxIsOneLineOnStandardErrorAndReturnsOkAtOnce)
{
    // The test environment has MORVA_MESSAGEBOX=stderr; make sure of it.
    const ScopedEnvironment dialogsOff("MORVA_MESSAGEBOX", "stderr");
    struct Case {
        const char* text;
        const char* caption;
        const char* line;
    };
    const Case cases[] = {
        {"Window Creation Error.", "ERROR", "ERROR: Window Creation Error.\n"},
        {"erreur : datas untrouvable", "", "erreur : datas untrouvable\n"},
        {"title\ncredit\ncontact", "", "title / credit / contact\n"},
        {"text", nullptr, "Error: text\n"},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(messageBox(nullptr, c.text, c.caption, MB_OK | MB_ICONEXCLAMATION), IDOK);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.line);
    }
}
