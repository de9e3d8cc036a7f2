#include "shell/entry.h"

#include <cstdlib>
#include <ctime>

#include "core/byte_string.h"
#include "platform/gl_context.h"
#include "platform/keys.h"
#include "platform/message_box.h"
#include "platform/messages.h"
#include "shell/frame.h"
#include "shell/scene_setup.h"
#include "shell/window.h"

namespace {

constexpr uint8_t kColourBits = 32;
constexpr uint32_t kAboutStyle = MB_OK | MB_ICONEXCLAMATION;

// Seeds the standard generator with the time in seconds, so that every run
// draws different blob paths (runs started in the same second share them).
class RandomSeeder {
public:
    RandomSeeder() { std::srand(static_cast<unsigned>(std::time(nullptr))); }
    virtual ~RandomSeeder() {}
};

void showAbout(ByteString& aboutText)
{
    // The credit and contact lines carry their own line breaks.
    aboutText.assign(MORVA_TITLE);
    aboutText.append(MORVA_CREDIT_LINE);
    aboutText.append(MORVA_CONTACT_LINE);
    messageBox(nullptr, aboutText.text(), "", kAboutStyle);
}

}  // namespace

// Polls without ever waiting: every pass that finds no message draws a frame
// (while active) and swaps, so the frame rate is what the swap allows. Ends
// on WM_QUIT, whose exit code it returns, or on Escape, which is a normal
// end (0) like every other way the saver is stopped.
//
// Escape and Tab act on the idle pass, but a quick tap can have both its
// press and its release read before the queue runs dry; so a key that went
// down since the last idle pass counts as held for that pass.
int runMessageLoop()
{
    bool done = false;
    bool escapeWentDown = false;
    bool tabWentDown = false;
    Message message;
    for (;;) {
        if (peekMessage(message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT)
                return static_cast<int>(message.wParam);
            dispatchMessage(message);
            escapeWentDown = escapeWentDown || keys[VK_ESCAPE];
            tabWentDown = tabWentDown || keys[VK_TAB];
            continue;
        }
        if (active)
            drawFrame();
        if (keys[VK_ESCAPE] || escapeWentDown)
            done = true;
        else
            swapBuffers(deviceContext);
        if (keys[VK_TAB] || tabWentDown)
            animTime = 0;
        tabWentDown = false;
        if (done)
            return 0;
    }
}

namespace {

int runSaver()
{
    if (!openWindow(MORVA_TITLE, windowWidth, windowHeight, kColourBits))
        return 0;
    coverScreen(saverWindow);
    setupScene();
    const int exitCode = runMessageLoop();
    closeWindow();
    return exitCode;
}

}  // namespace

SaverMode decideMode(const char* commandLine)
{
    if (commandLine == nullptr || commandLine[0] == '\0')
        return SaverMode::About;
    for (const char* c = commandLine; *c != '\0'; ++c) {
        if (*c == 's' || *c == 'S')
            return SaverMode::Run;
        if (*c == 'c')
            return SaverMode::About;
    }
    return SaverMode::None;
}

int saverMain(const char* commandLine)
{
    RandomSeeder seeder;
    ByteString aboutText;
    switch (decideMode(commandLine)) {
    case SaverMode::About:
        showAbout(aboutText);
        return 0;
    case SaverMode::Run:
        return runSaver();
    case SaverMode::None:
        break;
    }
    return 0;
}
