// Running helper programs from tests: capturing what a shell command prints,
// driving the X server's input with xdotool and finding windows by title.
// Header-only, so any test folder can use it without a library of its own.
#pragma once

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>

// Everything the command writes on standard output (add " 2>&1" to the
// command for its errors too); empty when it cannot be started. The shell's
// exit code goes to *exitCode when asked for (-1 when it did not exit).
inline std::string commandOutput(const std::string& command, int* exitCode = nullptr)
{
    std::string output;
    if (exitCode != nullptr)
        *exitCode = -1;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return output;
    char buffer[512];
    while (fgets(buffer, sizeof buffer, pipe) != nullptr)
        output += buffer;
    const int status = pclose(pipe);
    if (exitCode != nullptr && status != -1 && WIFEXITED(status))
        *exitCode = WEXITSTATUS(status);
    return output;
}

// The output without the line break(s) that end it.
inline std::string firstLine(const std::string& output)
{
    const size_t end = output.find_first_of("\r\n");
    return end == std::string::npos ? output : output.substr(0, end);
}

// Runs xdotool on $DISPLAY; a failing call fails the test.
inline void xdotool(const std::string& arguments)
{
    ASSERT_EQ(std::system(("xdotool " + arguments).c_str()), 0) << arguments;
}

// The first viewable window whose title matches the pattern (xdotool's
// regular expression), on $DISPLAY or on the display `prefix` names
// ("DISPLAY=:5 "). Looked for afresh every 100 ms until it shows, until
// `gaveUp()` says nothing will show (its owner has ended), or for a minute;
// empty then. Each look is a short xdotool run of its own rather than one
// `search --sync` for the whole wait: a window that vanishes while xdotool
// walks the tree can end that run with an X error, and the next look starts
// from the tree as it is then.
template <typename GaveUp>
std::string waitForViewableWindow(const std::string& titlePattern, GaveUp gaveUp,
                                  const std::string& prefix = "")
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    for (;;) {
        const std::string id = firstLine(commandOutput(
            prefix + "xdotool search --onlyvisible --name '" + titlePattern + "' 2>/dev/null"));
        if (!id.empty() || gaveUp() || std::chrono::steady_clock::now() > deadline)
            return id;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

// The colour the X server shows at a point of the screen, as ImageMagick
// names it ("#00FF00"); empty when it cannot be read.
inline std::string screenColour(int x, int y)
{
    const std::string pixel = commandOutput("import -window root -crop 1x1+" + std::to_string(x) +
                                            "+" + std::to_string(y) + " -depth 8 txt:- 2>/dev/null");
    const size_t colour = pixel.find("  #");
    return colour == std::string::npos ? std::string() : pixel.substr(colour + 2, 7);
}

// A window's place and state as xwininfo reports them; x and y stay -1 when
// the window cannot be read.
struct WindowGeometry {
    int x = -1, y = -1, width = 0, height = 0;
    bool overrideRedirect = false;
    bool viewable = false;
};

// id as xwininfo takes it: hex ("0x1a00003") or decimal.
inline WindowGeometry windowGeometry(const std::string& id)
{
    WindowGeometry g;
    std::istringstream info(commandOutput("xwininfo -id " + id + " 2>/dev/null"));
    std::string line;
    auto valueAfter = [&](const std::string& label, int& value) {
        const size_t at = line.find(label);
        if (at != std::string::npos)
            value = std::atoi(line.c_str() + at + label.size());
    };
    while (std::getline(info, line)) {
        valueAfter("Absolute upper-left X:", g.x);
        valueAfter("Absolute upper-left Y:", g.y);
        valueAfter("Width:", g.width);
        valueAfter("Height:", g.height);
        if (line.find("Override Redirect State: yes") != std::string::npos)
            g.overrideRedirect = true;
        if (line.find("Map State: IsViewable") != std::string::npos)
            g.viewable = true;
    }
    return g;
}
