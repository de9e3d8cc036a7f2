// The built saver on real headless compositors, with only WAYLAND_DISPLAY
// set: under sway (layer-shell) with a landscape and a portrait output, the
// lit, moving scene on each, framed for its shape; eighteen outputs, each
// covered; the input that ends it;
// an output added while it runs; swayidle starting it. Under weston (no
// layer-shell) the fullscreen fallback; under cage, which sizes every
// toplevel to the whole layout, one view per output all the same. And the
// failures without any compositor. Pictures come from grim (under weston from its own
// screenshooter), input from wtype and the tests' virtual pointer.
//
// Sections:
//   The saver and its pictures
//   Sway: outputs, pictures, input
//   Weston: the fallback
//   Cage: toplevels over the whole layout
//   swayidle
//   Failing without a compositor
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "support/commands.h"
#include "support/compositor_pictures.h"
#include "support/private_compositor.h"
#include "support/processes.h"
#include "support/temporary_directory.h"

namespace {

using namespace std::chrono_literals;

// ---- The saver and its pictures -----------------------------------------

// Two outputs side by side; the second turned to portrait (600 x 800).
constexpr char kTwoOutputs[] =
    "output HEADLESS-1 resolution 1024x768 position 0 0\n"
    "output HEADLESS-2 resolution 800x600 position 1024 0 transform 90\n";
constexpr char kOneOutput[] = "output HEADLESS-1 resolution 640x480 position 0 0\n";

// The saver with no X display, its message boxes on standard error and its
// verbose lines (the shell it uses, the trails, each output's frame rate).
class WaylandSaver : public ChildProcess {
public:
    explicit WaylandSaver(const PrivateCompositor& compositor, std::vector<Setting> more = {})
        : ChildProcess(MORVA_TEST_SAVER, {"s"}, settings(compositor, std::move(more)))
    {
    }

private:
    static std::vector<Setting> settings(const PrivateCompositor& compositor, std::vector<Setting> more)
    {
        std::vector<Setting> all = {{"DISPLAY", nullptr},
                                    {"MORVA_PLATFORM", nullptr},
                                    {"WAYLAND_DISPLAY", compositor.display().c_str()},
                                    {"MORVA_MESSAGEBOX", "stderr"},
                                    {"MORVA_VERBOSE", "1"}};
        all.insert(all.end(), more.begin(), more.end());
        return all;
    }
};

// The output of a weston started with --debug, by weston's own
// screenshooter (which names its file by the time, in the folder it runs in).
Picture westonScreenshot(const PrivateCompositor& weston)
{
    static int count = 0;
    const std::string folder = pictureFolder() + "/weston-" + std::to_string(count++);
    if (!std::filesystem::create_directory(folder) ||
        !weston.succeeds("env -C '" + folder + "' weston-screenshooter"))
        return Picture();
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().extension() == ".png")
            return pictureIn(entry.path().string());
    return Picture();
}

// The number the saver's line starting with `opening` gives right after it
// (its verbose end lines: "...: 61 frames", "the scene moved 61 steps"); -1
// when there is no such line.
long numberAfter(const std::string& errors, const std::string& opening)
{
    const size_t at = errors.find(opening);
    return at == std::string::npos ? -1 : std::atol(errors.c_str() + at + opening.size());
}

// Waits until the output shows the lit scene; the last picture taken.
Picture waitForLitOutput(const PrivateCompositor& compositor, const std::string& output,
                         ChildProcess& saver)
{
    Picture picture;
    waitUntil(
        [&] {
            picture = grab(compositor, output);
            return picture.lit > 0.02 || !saver.running();
        },
        60s);
    return picture;
}

// Waits until the output shows the compositor's own dark background: right
// after its start an output's first pictures can hold anything.
bool waitForDarkOutput(const PrivateCompositor& compositor, const std::string& output)
{
    return waitUntil(
        [&] {
            const Picture picture = grab(compositor, output);
            return picture.width > 0 && picture.lit < 0.001;
        },
        30s);
}

// ---- Sway: outputs, pictures, input -------------------------------------

class OnSway : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sway.ready()) << "headless sway did not start:\n" << sway.log();
        ASSERT_TRUE(waitForDarkOutput(sway, "HEADLESS-1"));
        ASSERT_TRUE(waitForDarkOutput(sway, "HEADLESS-2"));
    }

    PrivateCompositor sway{CompositorKind::Sway, 2, kTwoOutputs};
};

TEST_F(OnSway, EachOutputShowsTheLitMovingSceneFramedForItsShape)
{
    WaylandSaver saver(sway);
    struct Expected {
        const char* output;
        int width, height;
    } const outputs[] = {{"HEADLESS-1", 1024, 768}, {"HEADLESS-2", 600, 800}};
    for (const Expected& e : outputs) {
        SCOPED_TRACE(e.output);
        const Picture first = waitForLitOutput(sway, e.output, saver);
        ASSERT_TRUE(saver.running()) << saver.errors();
        EXPECT_EQ(first.width, e.width);
        EXPECT_EQ(first.height, e.height);
        EXPECT_GT(first.lit, 0.02) << "the scene should light a good part of the output";
        std::this_thread::sleep_for(500ms);
        const Picture later = grab(sway, e.output);
        EXPECT_TRUE(differ(first, later)) << "the scene moves";
    }
    saver.signal(SIGTERM);
    EXPECT_EQ(saver.waitForExit(), 0) << saver.errors();
    const std::string errors = saver.errors();
    EXPECT_NE(errors.find("morva: wayland: one layer-shell overlay per output"), std::string::npos) << errors;
    // Each view was drawn at its own output's size: the camera took that
    // shape (a portrait view widens its vertical opening instead of cropping).
    const long landscapeFrames = numberAfter(errors, "output HEADLESS-1 (1024x768): ");
    const long portraitFrames = numberAfter(errors, "output HEADLESS-2 (600x800): ");
    EXPECT_GT(landscapeFrames, 1) << errors;
    EXPECT_GT(portraitFrames, 1) << errors;
    // The outputs' frames come at moments of their own; the scene moves
    // once per frame of the output asking most often, not once per frame of
    // each (which would run it twice as fast on two outputs).
    const long steps = numberAfter(errors, "morva: wayland: the scene moved ");
    EXPECT_GT(steps, 1) << errors;
    EXPECT_LE(steps, std::max(landscapeFrames, portraitFrames) + 1) << errors;
    EXPECT_EQ(errors.find("ERROR"), std::string::npos) << errors;
}

// Eighteen outputs, a view each, however many there are: every output
// shows the lit scene, none the desktop.
TEST(OnSwayWithManyOutputs, EighteenOutputsAreEachCovered)
{
    constexpr int kOutputs = 18;
    std::string config;
    for (int i = 0; i < kOutputs; ++i)
        config += "output HEADLESS-" + std::to_string(i + 1) + " resolution 320x240 position " +
                  std::to_string((i % 6) * 320) + " " + std::to_string((i / 6) * 240) + "\n";
    PrivateCompositor sway(CompositorKind::Sway, kOutputs, config);
    ASSERT_TRUE(sway.ready()) << "headless sway did not start:\n" << sway.log();
    for (int i = 0; i < kOutputs; ++i)
        ASSERT_TRUE(waitForDarkOutput(sway, "HEADLESS-" + std::to_string(i + 1))) << i + 1;
    WaylandSaver saver(sway);
    for (int i = 0; i < kOutputs; ++i) {
        const std::string output = "HEADLESS-" + std::to_string(i + 1);
        SCOPED_TRACE(output);
        const Picture picture = waitForLitOutput(sway, output, saver);
        ASSERT_TRUE(saver.running()) << saver.errors();
        EXPECT_EQ(picture.width, 320);
        EXPECT_GT(picture.lit, 0.02) << "the output shows the desktop, not the scene";
    }
    saver.signal(SIGTERM);
    EXPECT_EQ(saver.waitForExit(), 0) << saver.errors();
    EXPECT_EQ(saver.errors().find("ERROR"), std::string::npos) << saver.errors();
}

// The seat of a compositor without input devices has a pointer only while
// some virtual pointer exists, and a client binds it only once it reads
// that the seat gained one: under load, after a short-lived helper's
// input has already gone to no one. A pointer held for the whole test,
// there before the saver starts, is bound at the saver's start, and every
// helper's pointer input reaches it.
class HeldPointer : public ChildProcess {
public:
    explicit HeldPointer(const PrivateCompositor& compositor)
        : ChildProcess(MORVA_TEST_VIRTUAL_POINTER, {"hold"},
                       {{"WAYLAND_DISPLAY", compositor.display().c_str()}})
    {
    }
    bool ready()
    {
        return waitUntil([&] { return output() == "ready\n" || !running(); }, 30s) &&
               output() == "ready\n";
    }
};

// How many times input that may go to no one is given before the test
// gives up on the saver ending.
constexpr int kInputTries = 5;

// Ways input ends a running saver, each as a command run on the compositor.
struct Ending {
    const char* name;
    const char* command;
};

void PrintTo(const Ending& ending, std::ostream* out) { *out << ending.name; }

class InputOnSway : public OnSway, public testing::WithParamInterface<Ending> {};

TEST_P(InputOnSway, EndsTheSaverWithZero)
{
    HeldPointer pointer(sway);
    ASSERT_TRUE(pointer.ready()) << pointer.errors();
    WaylandSaver saver(sway);
    ASSERT_GT(waitForLitOutput(sway, "HEADLESS-1", saver).lit, 0.02) << saver.errors();
    // wtype's keyboard is the seat's only one, and only while wtype runs: a
    // saver too busy to bind it in time misses the key, so the key comes
    // again until the saver ends (any one ends it, as the pointer's input does).
    bool ended = false;
    for (int attempt = 0; attempt < kInputTries && !ended; ++attempt) {
        ASSERT_TRUE(sway.succeeds(GetParam().command)) << GetParam().command;
        ended = waitUntil([&] { return !saver.running(); }, 10s);
    }
    EXPECT_EQ(saver.waitForExit(30s), 0) << saver.errors();
    EXPECT_EQ(saver.errors().find("ERROR"), std::string::npos) << saver.errors();
}

INSTANTIATE_TEST_SUITE_P(
    Endings, InputOnSway,
    testing::Values(Ending{"Key", "wtype -s 400 -k x"},
                    Ending{"PointerTravel", MORVA_TEST_VIRTUAL_POINTER " move 12 10 0"},
                    Ending{"Click", MORVA_TEST_VIRTUAL_POINTER " click"},
                    Ending{"Wheel", MORVA_TEST_VIRTUAL_POINTER " wheel"}),
    [](const testing::TestParamInfo<Ending>& info) { return info.param.name; });

TEST_F(OnSway, PointerTravelIsSummedAndEndsOnlyPastOneHundredPixels)
{
    HeldPointer pointer(sway);
    ASSERT_TRUE(pointer.ready()) << pointer.errors();
    WaylandSaver saver(sway);
    ASSERT_GT(waitForLitOutput(sway, "HEADLESS-1", saver).lit, 0.02) << saver.errors();
    // 60 pixels, whose first position only sets the start: at most 60 count.
    ASSERT_TRUE(sway.succeeds(MORVA_TEST_VIRTUAL_POINTER " move 6 10 0"));
    std::this_thread::sleep_for(1s);
    EXPECT_TRUE(saver.running()) << saver.errors();
    // Back the way it came, and a little past: the travel is summed, not
    // measured from the start, which stays within 60 pixels of the pointer.
    // The margin over 100 leaves room for a move a loaded compositor merges
    // or clamps at the layout's edge.
    ASSERT_TRUE(sway.succeeds(MORVA_TEST_VIRTUAL_POINTER " move 10 -10 0"));
    EXPECT_EQ(saver.waitForExit(30s), 0) << saver.errors();
}

TEST_F(OnSway, AnOutputAddedWhileItRunsGetsItsView)
{
    WaylandSaver saver(sway);
    ASSERT_GT(waitForLitOutput(sway, "HEADLESS-1", saver).lit, 0.02) << saver.errors();
    ASSERT_TRUE(sway.succeeds("swaymsg create_output"));
    ASSERT_TRUE(sway.succeeds("swaymsg output HEADLESS-3 resolution 640x480 position 0 800"));
    const Picture added = waitForLitOutput(sway, "HEADLESS-3", saver);
    EXPECT_EQ(added.width, 640);
    EXPECT_GT(added.lit, 0.02) << saver.errors();
    std::this_thread::sleep_for(500ms);
    saver.signal(SIGTERM);
    EXPECT_EQ(saver.waitForExit(), 0) << saver.errors();
    EXPECT_NE(saver.errors().find("output HEADLESS-3 (640x480):"), std::string::npos) << saver.errors();
}

TEST_F(OnSway, ALostCompositorEndsItWithOne)
{
    WaylandSaver saver(sway);
    ASSERT_GT(waitForLitOutput(sway, "HEADLESS-1", saver).lit, 0.02) << saver.errors();
    sway.stop();
    EXPECT_EQ(saver.waitForExit(), 1) << saver.errors();
    EXPECT_NE(saver.errors().find("ERROR: The connection to the Wayland compositor was lost"),
              std::string::npos)
        << saver.errors();
}

// ---- Weston: the fallback -----------------------------------------------

// EGL offers 10-bit buffers first, which weston 10 misreads: its own
// screenshot of the output is black or scrambled and see-through. A saver
// drawing in eight bits a channel is seen whole.
TEST(OnWeston, WithoutLayerShellAFullscreenToplevelShowsTheSceneOverTheOutput)
{
    PrivateCompositor weston(CompositorKind::Weston, 1, "", {"--width=800", "--height=600", "--debug"});
    ASSERT_TRUE(weston.ready()) << "headless weston did not start:\n" << weston.log();
    // Its shell's desktop first, once weston has started it: light grey,
    // which the measure of the scene's colour must not count.
    Picture desktop;
    waitUntil([&] { return (desktop = westonScreenshot(weston)).width > 0; }, 30s);
    ASSERT_EQ(desktop.width, 800) << "weston-screenshooter took no picture:\n" << weston.log();
    ASSERT_LT(desktop.lit, 0.001);
    WaylandSaver saver(weston);
    Picture first;
    waitUntil(
        [&] {
            first = westonScreenshot(weston);
            return first.lit > 0.02 || !saver.running();
        },
        60s);
    ASSERT_TRUE(saver.running()) << saver.errors();
    EXPECT_EQ(first.width, 800);
    EXPECT_EQ(first.height, 600);
    EXPECT_GT(first.lit, 0.02) << "the scene should light a good part of the output: " << saver.errors();
    EXPECT_TRUE(first.opaque) << "weston misread the saver's buffer: " << first.path;
    std::this_thread::sleep_for(500ms);
    EXPECT_TRUE(differ(first, westonScreenshot(weston))) << "the scene moves";
    saver.signal(SIGTERM);
    EXPECT_EQ(saver.waitForExit(), 0) << saver.errors();
    const std::string errors = saver.errors();
    EXPECT_NE(errors.find("morva: wayland: one fullscreen xdg toplevel per output"), std::string::npos)
        << errors;
    // The whole output, drawn frame after frame.
    EXPECT_GT(numberAfter(errors, "output headless (800x600): "), 5) << errors;
    EXPECT_EQ(errors.find("ERROR"), std::string::npos) << errors;
}

// ---- Cage: toplevels over the whole layout ------------------------------

// cage lays every toplevel over both of its 1280x720 outputs from the
// layout's corner: one view 2560x720 wide would show half of itself on
// each. Two views of the same size show the same picture, so a picture of
// the whole layout at once holds the same picture twice.
TEST(OnCage, EachOfTwoOutputsShowsAWholeViewFramedForIt)
{
    PrivateCompositor cage(CompositorKind::Cage, 2, "");
    ASSERT_TRUE(cage.ready()) << "headless cage did not start:\n" << cage.log();
    ASSERT_TRUE(waitForDarkOutput(cage, "HEADLESS-1"));
    WaylandSaver saver(cage);
    std::string whole, left, right;
    Picture leftPicture, rightPicture;
    static int count = 0;
    waitUntil(
        [&] {
            const std::string stem = pictureFolder() + "/cage-" + std::to_string(count++);
            whole = stem + ".png";
            left = stem + "-left.png";
            right = stem + "-right.png";
            if (!cage.succeeds("grim '" + whole + "'") ||
                !cage.succeeds("convert '" + whole + "' -crop 1280x720+0+0 +repage '" + left + "'") ||
                !cage.succeeds("convert '" + whole + "' -crop 1280x720+1280+0 +repage '" + right + "'"))
                return !saver.running();
            leftPicture = pictureIn(left);
            rightPicture = pictureIn(right);
            return (leftPicture.lit > 0.02 && rightPicture.lit > 0.02) || !saver.running();
        },
        60s);
    ASSERT_TRUE(saver.running()) << saver.errors();
    EXPECT_EQ(pictureIn(whole).width, 2560) << "two outputs side by side";
    EXPECT_GT(leftPicture.lit, 0.02) << saver.errors();
    EXPECT_GT(rightPicture.lit, 0.02) << saver.errors();
    // Each output is copied at its own repaint, so the two may be a frame
    // apart; halves of one wide view differ almost everywhere.
    EXPECT_TRUE(nearlyAlike(leftPicture, rightPicture)) << whole;
    saver.signal(SIGTERM);
    EXPECT_EQ(saver.waitForExit(), 0) << saver.errors();
    const std::string errors = saver.errors();
    EXPECT_NE(errors.find("morva: wayland: one fullscreen xdg toplevel per output"), std::string::npos)
        << errors;
    for (const char* output : {"output HEADLESS-1 (1280x720): ", "output HEADLESS-2 (1280x720): "})
        EXPECT_GT(numberAfter(errors, output), 5) << output << errors;
    EXPECT_EQ(errors.find("ERROR"), std::string::npos) << errors;
}

// ---- swayidle -----------------------------------------------------------

TEST(OnSwayIdle, ATimeoutStartsTheSaverAndInputEndsIt)
{
    PrivateCompositor sway(CompositorKind::Sway, 1, kOneOutput);
    ASSERT_TRUE(sway.ready()) << sway.log();
    ASSERT_TRUE(waitForDarkOutput(sway, "HEADLESS-1"));
    const std::string folder = makeTemporaryDirectory("morva-swayidle");
    const std::string ends = folder + "/ends", stop = folder + "/stop";
    // Once the test has seen one end no further timeout starts another.
    const std::string command = "[ -e '" + stop + "' ] || { MORVA_MESSAGEBOX=stderr '" +
                                MORVA_TEST_SAVER + "' s; echo $? >>'" + ends + "'; }";
    ChildProcess swayidle("swayidle", {"-d", "timeout", "2", command},
                          {{"WAYLAND_DISPLAY", sway.display().c_str()}, {"DISPLAY", nullptr}});
    Picture shown;
    for (int look = 0; look < 240 && shown.lit <= 0.02 && swayidle.running(); ++look) {
        std::this_thread::sleep_for(250ms);
        shown = grab(sway, "HEADLESS-1");
    }
    ASSERT_GT(shown.lit, 0.02) << "no saver after the idle timeout; swayidle: " << swayidle.errors();
    // Given again until the saver ends, as in the input tests above.
    bool ended = false;
    for (int attempt = 0; attempt < kInputTries && !ended; ++attempt) {
        ASSERT_TRUE(sway.succeeds("wtype -s 400 -k x"));
        ended = waitUntil([&] { return !fileText(ends).empty(); }, 10s);
    }
    ASSERT_TRUE(ended) << "the saver did not end; swayidle: " << swayidle.errors();
    std::ofstream(stop) << "stop";
    EXPECT_EQ(fileText(ends), "0\n");
    swayidle.signal(SIGTERM);
    swayidle.waitForExit();
    sway.stop();
}

// ---- Failing without a compositor ---------------------------------------

TEST(WithoutACompositor, RunModeSaysWhyAndEndsWithOne)
{
    const std::string emptyRuntime = makeTemporaryDirectory("morva-no-compositor");
    const std::string nowhere = emptyRuntime + "/wayland-77";
    struct Case {
        const char* what;
        std::vector<Setting> environment;
        std::string message;
    } const cases[] = {
        {"no display at all",
         {{"WAYLAND_DISPLAY", nullptr}, {"DISPLAY", nullptr}, {"MORVA_PLATFORM", nullptr}},
         "morva: no display to draw on: neither WAYLAND_DISPLAY nor DISPLAY is set\n"
         "ERROR: Window Creation Error.\n"},
        {"a WAYLAND_DISPLAY that names nothing",
         {{"WAYLAND_DISPLAY", nowhere.c_str()}, {"DISPLAY", nullptr}, {"MORVA_PLATFORM", nullptr}},
         "ERROR: No Wayland compositor answers at \"" + nowhere + "\" (No such file or directory).\n"},
        {"MORVA_PLATFORM=wayland with no compositor",
         {{"WAYLAND_DISPLAY", nullptr},
          {"DISPLAY", nullptr},
          {"MORVA_PLATFORM", "wayland"},
          {"XDG_RUNTIME_DIR", emptyRuntime.c_str()}},
         "ERROR: No Wayland compositor answers at \"wayland-0\", where one is looked for when "
         "WAYLAND_DISPLAY is not set (No such file or directory).\n"},
    };
    for (const Case& c : cases) {
        std::vector<Setting> environment = {{"MORVA_MESSAGEBOX", "stderr"}};
        environment.insert(environment.end(), c.environment.begin(), c.environment.end());
        ChildProcess saver(MORVA_TEST_SAVER, {"s"}, environment);
        EXPECT_EQ(saver.waitForExit(), 1) << c.what;
        EXPECT_EQ(saver.errors(), c.message) << c.what;
        EXPECT_EQ(saver.output(), "") << c.what << ": no scene is loaded";
    }
}

}  // namespace
