// The built saver, run as a user's system would run it, on the test X server
// ($DISPLAY, 1024x768): the window it makes, the input that ends it, and the
// modes that never make one. Input comes from xdotool; the geometry from
// xwininfo.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/messages.h"
#include "platform/system.h"
#include "platform/window.h"

namespace {

using namespace std::chrono_literals;

constexpr char kTitle[] = "morva! screen saver v1e-32 beta";

std::string slurp(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string commandOutput(const std::string& command)
{
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return output;
    char buffer[512];
    while (fgets(buffer, sizeof buffer, pipe) != nullptr)
        output += buffer;
    pclose(pipe);
    return output;
}

void xdotool(const std::string& arguments)
{
    ASSERT_EQ(std::system(("xdotool " + arguments).c_str()), 0) << arguments;
}

// One run of the saver, its standard streams kept in files.
class SaverProcess {
public:
    SaverProcess(const std::vector<std::string>& arguments, const char* display = nullptr)
    {
        const std::string base = testing::TempDir() + "morva-e2e-" + std::to_string(getpid()) +
                                 "-" + std::to_string(counter++);
        outPath_ = base + ".out";
        errPath_ = base + ".err";
        pid_ = fork();
        if (pid_ == 0) {
            const int out = open(outPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int err = open(errPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(out, 1);
            dup2(err, 2);
            setenv("MORVA_MESSAGEBOX", "stderr", 1);
            if (display != nullptr)
                setenv("DISPLAY", display, 1);
            std::vector<char*> argv;
            argv.push_back(const_cast<char*>(MORVA_TEST_SAVER));
            for (const std::string& a : arguments)
                argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(MORVA_TEST_SAVER, argv.data());
            _exit(127);
        }
    }
    ~SaverProcess()
    {
        if (pid_ > 0 && running()) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        std::remove(outPath_.c_str());
        std::remove(errPath_.c_str());
    }

    bool running()
    {
        if (exited_)
            return false;
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            exited_ = true;
            status_ = status;
            return false;
        }
        return true;
    }

    // The exit code, or -1 if it did not end in time (it is then killed).
    int waitForExit(std::chrono::milliseconds timeout)
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (running()) {
            if (std::chrono::steady_clock::now() > deadline) {
                kill(pid_, SIGKILL);
                waitpid(pid_, nullptr, 0);
                exited_ = true;
                return -1;
            }
            std::this_thread::sleep_for(20ms);
        }
        return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
    }

    void signal(int number) { kill(pid_, number); }

    std::string errors() const { return slurp(errPath_); }
    std::string output() const { return slurp(outPath_); }

private:
    static inline int counter = 0;
    pid_t pid_ = -1;
    bool exited_ = false;
    int status_ = 0;
    std::string outPath_, errPath_;
};

// The id of the saver's viewable window, waiting for it up to 30 s (the
// scene is generated and loaded first); empty when none appeared.
std::string waitForSaverWindow()
{
    std::string id = commandOutput(std::string("timeout 30 xdotool search --sync --onlyvisible --name '^") +
                                   kTitle + "$' 2>/dev/null | head -n 1");
    while (!id.empty() && (id.back() == '\n' || id.back() == '\r'))
        id.pop_back();
    return id;
}

bool saverWindowExists()
{
    return !commandOutput(std::string("xdotool search --name '^") + kTitle + "$' 2>/dev/null")
                .empty();
}

struct Geometry {
    int x = -1, y = -1, width = 0, height = 0;
    bool overrideRedirect = false;
    bool viewable = false;
};

Geometry windowGeometry(const std::string& id)
{
    Geometry g;
    std::istringstream info(commandOutput("xwininfo -id " + id));
    std::string line;
    auto valueAfter = [&](const char* label, int& value) {
        const size_t at = line.find(label);
        if (at != std::string::npos)
            value = std::atoi(line.c_str() + at + std::string(label).size());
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

// Ways a running saver is stopped.
struct Ending {
    const char* name;
    void (*stop)();
};

void pressEscape() { xdotool("key Escape"); }
void clickLeft() { xdotool("click 1"); }
void clickRight() { xdotool("click 3"); }

void moveTheMouse()
{
    // The first move only records where the cursor is; 60 + 40 pixels after
    // it are not yet enough; one more is.
    xdotool("mousemove 300 300");
    std::this_thread::sleep_for(500ms);
    xdotool("mousemove 360 300");
    std::this_thread::sleep_for(500ms);
    xdotool("mousemove 360 340");
    std::this_thread::sleep_for(1000ms);
    xdotool("mousemove 361 340");
}

class SaverRun : public testing::TestWithParam<Ending> {};

TEST_P(SaverRun, CoversTheScreenKeepsRunningAndEndsWithZeroWhenStopped)
{
    // Park the cursor away from where the moves start, while no window is
    // there to see it.
    xdotool("mousemove 200 200");
    SaverProcess saver({"s"});
    const std::string id = waitForSaverWindow();
    ASSERT_FALSE(id.empty()) << "no saver window; stderr: " << saver.errors();

    // 1024 + border 1 - 1 across, 768 + border 1 - 2 down, topmost.
    const Geometry g = windowGeometry(id);
    EXPECT_EQ(g.x, 0);
    EXPECT_EQ(g.y, 0);
    EXPECT_EQ(g.width, 1024);
    EXPECT_EQ(g.height, 767);
    EXPECT_TRUE(g.viewable);
    EXPECT_TRUE(g.overrideRedirect) << "no window manager runs, so it places itself on top";

    std::this_thread::sleep_for(1500ms);
    ASSERT_TRUE(saver.running()) << "it stopped by itself; stderr: " << saver.errors();

    GetParam().stop();
    EXPECT_EQ(saver.waitForExit(10s), 0) << "stderr: " << saver.errors();
    // Window, context, device context and class were all released without
    // a shutdown error, and the window is gone from the server.
    EXPECT_EQ(saver.errors().find("ERROR"), std::string::npos) << saver.errors();
    EXPECT_FALSE(saverWindowExists());
}

INSTANTIATE_TEST_SUITE_P(Endings, SaverRun,
                         testing::Values(Ending{"Escape", pressEscape}, Ending{"LeftClick", clickLeft},
                                         Ending{"RightClick", clickRight},
                                         Ending{"MouseTravel", moveTheMouse}),
                         [](const testing::TestParamInfo<Ending>& info) { return info.param.name; });

TEST(SaverStop, ATerminationSignalClosesItInOrderWithZero)
{
    SaverProcess saver({"s"});
    ASSERT_FALSE(waitForSaverWindow().empty()) << saver.errors();
    saver.signal(SIGTERM);
    EXPECT_EQ(saver.waitForExit(10s), 0) << saver.errors();
    EXPECT_EQ(saver.errors().find("ERROR"), std::string::npos) << saver.errors();
    EXPECT_FALSE(saverWindowExists());
}

LResult plainProcedure(WindowHandle window, uint32_t message, WParam wParam, LParam lParam)
{
    return defaultWindowProcedure(window, message, wParam, lParam);
}

TEST(SaverStacking, AWindowMappedOverTheSaverIsCoveredAgain)
{
    SaverProcess saver({"s"});
    ASSERT_FALSE(waitForSaverWindow().empty()) << saver.errors();

    // Another client's window, raised over the saver.
    WindowClass windowClass;
    windowClass.procedure = plainProcedure;
    windowClass.instance = moduleHandle();
    windowClass.name = "intruder";
    ASSERT_TRUE(registerWindowClass(windowClass));
    WindowHandle intruder = createWindow(0, "intruder", "intruder window", WS_POPUP, 100, 100, 200,
                                         200, nullptr, moduleHandle());
    ASSERT_NE(intruder, nullptr);
    showWindow(intruder, SW_SHOW);

    // xwininfo lists the root's children top first: the saver must come back
    // to the head of the list.
    std::string stacking;
    for (int attempt = 0; attempt < 40; ++attempt) {
        std::this_thread::sleep_for(100ms);
        stacking = commandOutput("xwininfo -root -children");
        const size_t saverAt = stacking.find(kTitle);
        const size_t intruderAt = stacking.find("intruder window");
        if (saverAt != std::string::npos && intruderAt != std::string::npos && saverAt < intruderAt)
            break;
    }
    EXPECT_LT(stacking.find(kTitle), stacking.find("intruder window")) << stacking;
    destroyWindow(intruder);
    unregisterWindowClass("intruder", moduleHandle());

    xdotool("key Escape");
    EXPECT_EQ(saver.waitForExit(10s), 0);
}

TEST(SaverTravel, OneHundredPixelsOfTravelDoNotStopIt)
{
    xdotool("mousemove 200 200");
    SaverProcess saver({"s"});
    ASSERT_FALSE(waitForSaverWindow().empty()) << saver.errors();
    xdotool("mousemove 300 300");
    std::this_thread::sleep_for(500ms);
    xdotool("mousemove 360 300");
    std::this_thread::sleep_for(500ms);
    xdotool("mousemove 360 340");
    std::this_thread::sleep_for(1500ms);
    EXPECT_TRUE(saver.running());
    // Other keys are recorded but end nothing either.
    xdotool("key a Return F5");
    std::this_thread::sleep_for(1000ms);
    EXPECT_TRUE(saver.running());
    xdotool("key Escape");
    EXPECT_EQ(saver.waitForExit(10s), 0);
}

TEST(SaverModes, PreviewAndPasswordRequestsEndAtOnceWithoutAWindow)
{
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"/p", "1234"}, std::vector<std::string>{"/a", "1234"}}) {
        // Once on the real display, once where any window attempt would
        // fail loudly.
        for (const char* display : {static_cast<const char*>(nullptr), ":98765"}) {
            SaverProcess saver(arguments, display);
            EXPECT_EQ(saver.waitForExit(5s), 0) << arguments[0];
            EXPECT_EQ(saver.errors(), "") << arguments[0];
            EXPECT_EQ(saver.output(), "") << arguments[0];
        }
    }
    EXPECT_FALSE(saverWindowExists());
}

TEST(SaverModes, ConfigureAndEmptyCommandLinesShowTheAboutBoxAndEndWithZero)
{
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"c"}, std::vector<std::string>{}, std::vector<std::string>{"/c:1234"}}) {
        SaverProcess saver(arguments);
        EXPECT_EQ(saver.waitForExit(5s), 0);
        const std::string errors = saver.errors();
        EXPECT_EQ(errors.rfind(std::string(kTitle) + " / ", 0), 0u) << errors;
        EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
        EXPECT_FALSE(saverWindowExists());
    }
}

}  // namespace
