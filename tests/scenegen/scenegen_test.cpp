// The scene generator: the caustics frames it draws and the files it writes.
//
// Sections:
//   Pixel measures
//   The water and the light
//   The frames
//   The files

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "support/temporary_directory.h"
#include "tools/scenegen/caustics.h"
#include "tools/scenegen/scene_writer.h"

namespace fs = std::filesystem;
using namespace scenegen;

namespace {

// ---- Pixel measures ------------------------------------------------------

// Mean absolute difference between rows a and b of an image (taken modulo
// the height, so that row -1 is the last one).
double rowDifference(const GreyImage& image, int a, int b)
{
    a = (a + image.height) % image.height;
    b = (b + image.height) % image.height;
    double sum = 0;
    for (int x = 0; x < image.width; ++x)
        sum += std::abs(int(image.at(x, a)) - int(image.at(x, b)));
    return sum / image.width;
}

GreyImage transposed(const GreyImage& image)
{
    GreyImage out;
    out.width = image.height;
    out.height = image.width;
    out.pixels.resize(image.pixels.size());
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            out.pixels[size_t(x) * size_t(out.width) + size_t(y)] = image.at(x, y);
    return out;
}

// How abruptly the image changes between rows k and k + 1, against the steps
// between the rows right beside them: about 1 where the picture runs on
// smoothly, far above 1 at an edge that does not continue. Measured against
// the neighbouring steps rather than the image's mean step, because a bright
// caustic line may run right along the seam, which makes a large step there
// that is no seam at all.
double stepRatio(const GreyImage& image, int k)
{
    const double beside = std::max(rowDifference(image, k - 1, k), rowDifference(image, k + 1, k + 2));
    return rowDifference(image, k, k + 1) / std::max(beside, 0.5);
}

// The same ratio across the wrap seam, last row into first.
double seamRatioAcrossRows(const GreyImage& image)
{
    return stepRatio(image, image.height - 1);
}

double seamRatioAcrossColumns(const GreyImage& image)
{
    return seamRatioAcrossRows(transposed(image));
}

// Real frames stay near 1 across their seams; an edge that does not continue
// measures 3 and more.
constexpr double kMaxSeamRatio = 1.5;

double frameDifference(const GreyImage& a, const GreyImage& b)
{
    double sum = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i)
        sum += std::abs(int(a.pixels[i]) - int(b.pixels[i]));
    return sum / double(a.pixels.size());
}

GreyImage crop(const GreyImage& image, int x0, int y0, int width, int height)
{
    GreyImage out;
    out.width = width;
    out.height = height;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            out.pixels.push_back(image.at(x0 + x, y0 + y));
    return out;
}

const std::vector<GreyImage>& shippedFrames()
{
    static const std::vector<GreyImage> frames = renderCausticFrames(CausticSettings{});
    return frames;
}

std::vector<std::string> readLines(const fs::path& path)
{
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// Palette index i is light level i scaled by the ramp's top colour.
bool hasRampPalette(const SDL_Surface* s, const RampColour& top)
{
    const SDL_Palette* palette = s->format->palette;
    if (!palette || palette->ncolors != 256)
        return false;
    auto level = [](int i, float channel) { return int(float(i) * channel + 0.5f); };
    for (int i = 0; i < 256; ++i) {
        const SDL_Color& c = palette->colors[i];
        if (c.r != level(i, top.r) || c.g != level(i, top.g) || c.b != level(i, top.b))
            return false;
    }
    return true;
}

// The pixel values of an 8-bit SDL surface as a GreyImage.
GreyImage greyFromSurface(const SDL_Surface* s)
{
    GreyImage image;
    image.width = s->w;
    image.height = s->h;
    const auto* pixels = static_cast<const uint8_t*>(s->pixels);
    for (int y = 0; y < s->h; ++y)
        image.pixels.insert(image.pixels.end(), pixels + size_t(y) * size_t(s->pitch),
                            pixels + size_t(y) * size_t(s->pitch) + size_t(s->w));
    return image;
}

// ---- The water and the light ---------------------------------------------

TEST(WaterSurface, IsPeriodicOverTheTileAndOverTheLoop)
{
    const CausticSettings settings;
    const std::vector<Wave> waves = makeWaves(settings);
    ASSERT_EQ(int(waves.size()), settings.waveCount);
    const double L = settings.tileSize;
    const double F = settings.frameCount;
    const struct {
        double x, y, frame;
    } points[] = {{0, 0, 0}, {17.25, 203.5, 3.5}, {255.9, 0.1, 31}, {-40, 77, 12.75}};
    for (const auto& p : points) {
        const SurfacePoint here = sampleSurface(waves, settings.tileSize, settings.frameCount, p.x, p.y, p.frame);
        const SurfacePoint shifted[] = {
            sampleSurface(waves, settings.tileSize, settings.frameCount, p.x + L, p.y, p.frame),
            sampleSurface(waves, settings.tileSize, settings.frameCount, p.x, p.y - L, p.frame),
            sampleSurface(waves, settings.tileSize, settings.frameCount, p.x, p.y, p.frame + F),
        };
        for (const SurfacePoint& s : shifted) {
            EXPECT_NEAR(s.height, here.height, 1e-9);
            EXPECT_NEAR(s.slopeX, here.slopeX, 1e-9);
            EXPECT_NEAR(s.slopeY, here.slopeY, 1e-9);
        }
    }
    // And it is not still water: every wave moves and has height.
    for (const Wave& w : waves) {
        EXPECT_GT(w.amplitude, 0.0f);
        EXPECT_GE(w.cycles, 1);
        EXPECT_GE(w.kx * w.kx + w.ky * w.ky, 4);
    }
}

TEST(WaterSurface, SameSeedSameWavesOtherSeedOtherWaves)
{
    CausticSettings settings;
    const std::vector<Wave> a = makeWaves(settings);
    const std::vector<Wave> b = makeWaves(settings);
    settings.seed += 1;
    const std::vector<Wave> c = makeWaves(settings);
    bool allSame = true, anyDifferent = false;
    for (size_t i = 0; i < a.size(); ++i) {
        allSame = allSame && a[i].kx == b[i].kx && a[i].ky == b[i].ky && a[i].phase == b[i].phase
                  && a[i].amplitude == b[i].amplitude;
        anyDifferent = anyDifferent || a[i].phase != c[i].phase;
    }
    EXPECT_TRUE(allSame);
    EXPECT_TRUE(anyDifferent);
}

// A tilted flat surface refracts by Snell's law: the ray bends by the
// incidence angle minus the refraction angle, downhill of the normal.
TEST(Refraction, FollowsSnellsLawOnATiltedPlane)
{
    const double n = 1.33, depth = 100;
    const struct {
        double slopeX, slopeY;
    } cases[] = {{0, 0}, {0.2, 0}, {0, -0.5}, {0.3, 0.4}, {-1.5, 0.8}};
    for (const auto& c : cases) {
        SurfacePoint p;
        p.slopeX = c.slopeX;
        p.slopeY = c.slopeY;
        const FloorOffset o = refractToFloor(p, n, depth);
        const double slope = std::hypot(c.slopeX, c.slopeY);
        const double incidence = std::atan(slope);
        const double refraction = std::asin(std::sin(incidence) / n);
        const double expected = depth * std::tan(incidence - refraction);
        EXPECT_NEAR(std::hypot(o.dx, o.dy), expected, 1e-9) << c.slopeX << ", " << c.slopeY;
        // Towards where the surface rises: the normal leans the other way.
        EXPECT_GE(o.dx * c.slopeX + o.dy * c.slopeY, 0.0);
        EXPECT_NEAR(o.dx * c.slopeY - o.dy * c.slopeX, 0.0, 1e-9);
    }
    // A crest is further from the floor than the mean level: the ray goes on as if the floor were deeper.
    SurfacePoint crest;
    crest.slopeX = 0.2;
    crest.height = 20;
    SurfacePoint level;
    level.slopeX = 0.2;
    EXPECT_NEAR(refractToFloor(crest, n, depth).dx, refractToFloor(level, n, depth + 20).dx, 1e-9);
}

TEST(GatheredLight, IsConservedAndFocusedIntoThinBrightLines)
{
    CausticSettings settings;
    settings.tileSize = 128;  // the same physics on a smaller tile keeps the test quick
    const std::vector<Wave> waves = makeWaves(settings);
    for (int frame : {0, 9, 31}) {
        const std::vector<float> light = gatherLight(settings, waves, frame);
        ASSERT_EQ(light.size(), size_t(128 * 128));
        double sum = 0;
        for (float v : light)
            sum += v;
        const double mean = sum / double(light.size());
        // Light that leaves one edge comes in at the other: none is lost.
        EXPECT_NEAR(mean, 1.0, 1e-4) << "frame " << frame;
        // Caustics, not noise: a few lines gather many times the mean while
        // most of the floor lies darker than the mean.
        const float peak = *std::max_element(light.begin(), light.end());
        const double darker = double(std::count_if(light.begin(), light.end(), [](float v) { return v < 1; }))
                              / double(light.size());
        EXPECT_GT(peak, 4.0f) << "frame " << frame;
        EXPECT_GT(darker, 0.6) << "frame " << frame;
    }
}

TEST(GatheredLight, CalmWaterLightsTheFloorEvenly)
{
    CausticSettings settings;
    settings.tileSize = 64;
    std::vector<Wave> waves = makeWaves(settings);
    for (Wave& w : waves)
        w.amplitude = 0;
    for (float v : gatherLight(settings, waves, 5))
        ASSERT_NEAR(v, 1.0f, 1e-5f);
}

// ---- The frames ----------------------------------------------------------

TEST(CausticFrames, TileAcrossLeftRightAndTopBottomEdges)
{
    const std::vector<GreyImage>& frames = shippedFrames();
    ASSERT_EQ(frames.size(), 32u);
    for (size_t f = 0; f < frames.size(); ++f) {
        const GreyImage& frame = frames[f];
        EXPECT_LT(seamRatioAcrossColumns(frame), kMaxSeamRatio) << "frame " << f;
        EXPECT_LT(seamRatioAcrossRows(frame), kMaxSeamRatio) << "frame " << f;
    }
}

// The measure itself must see a seam where there is one: pieces cut out of a
// frame do not run on across their own edges.
TEST(CausticFrames, SeamMeasureFlagsPiecesThatDoNotTile)
{
    const struct {
        int frame, x, y, width, height;
    } pieces[] = {{0, 37, 59, 150, 170}, {9, 3, 100, 200, 120}, {31, 128, 0, 128, 256}};
    for (const auto& p : pieces) {
        const GreyImage piece = crop(shippedFrames()[size_t(p.frame)], p.x, p.y, p.width, p.height);
        if (p.height < 256) {
            EXPECT_GT(seamRatioAcrossRows(piece), 2 * kMaxSeamRatio) << p.frame << ", " << p.x << ", " << p.y;
        }
        EXPECT_GT(seamRatioAcrossColumns(piece), 2 * kMaxSeamRatio) << p.frame << ", " << p.x << ", " << p.y;
    }
}

// Moving the water by half a tile moves the picture by half a tile: the
// light that crosses an edge comes back at the other, so the frame is a true
// period of an endless floor and its edges are nothing special.
TEST(CausticFrames, ShiftingTheWaterByHalfATileRollsTheFrame)
{
    const CausticSettings settings;
    const int half = settings.tileSize / 2;
    std::vector<Wave> waves = makeWaves(settings);
    const GreyImage frame = renderCausticFrame(settings, waves, 5);
    for (Wave& w : waves)  // h'(x, y) = h(x + half, y + half)
        w.phase += float(3.14159265358979323846 * (w.kx + w.ky));
    const GreyImage shifted = renderCausticFrame(settings, waves, 5);
    int worst = 0;
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x) {
            const int rolled = frame.at((x + half) % frame.width, (y + half) % frame.height);
            worst = std::max(worst, std::abs(rolled - int(shifted.at(x, y))));
        }
    EXPECT_LE(worst, 2);  // rounding only
}

TEST(CausticFrames, LoopFromTheLastFrameBackToTheFirst)
{
    const std::vector<GreyImage>& frames = shippedFrames();
    double smallest = 1e9, largest = 0;
    for (size_t f = 0; f + 1 < frames.size(); ++f) {
        const double d = frameDifference(frames[f], frames[f + 1]);
        smallest = std::min(smallest, d);
        largest = std::max(largest, d);
    }
    // The wrap is an ordinary step of the animation: no jump (a skipped
    // frame would nearly double it) and no pause (a repeated frame would make
    // it vanish). The steps vary a little with the picture, hence the margin.
    const double wrap = frameDifference(frames.back(), frames.front());
    EXPECT_LE(wrap, 1.1 * largest);
    EXPECT_GE(wrap, 0.9 * smallest);
    // The water moves: neighbouring frames differ visibly.
    EXPECT_GT(smallest, 1.0);

    // One loop on, the animation is back where it started.
    const CausticSettings settings;
    const GreyImage again = renderCausticFrame(settings, makeWaves(settings), settings.frameCount);
    EXPECT_LT(frameDifference(again, frames.front()), 0.01);
}

TEST(CausticFrames, UseTheRangeFromDarkWaterToBrightLines)
{
    for (const GreyImage& frame : shippedFrames()) {
        const auto [lo, hi] = std::minmax_element(frame.pixels.begin(), frame.pixels.end());
        EXPECT_LT(*lo, 40);
        EXPECT_GT(*hi, 200);
    }
}

// ---- The files -----------------------------------------------------------

TEST(RampBmp, RoundTripsThroughSdlImageWithPaddedRowsTopRowFirst)
{
    GreyImage image;
    image.width = 5;  // rows pad to 8 bytes in the file
    image.height = 3;
    for (int i = 0; i < 15; ++i)
        image.pixels.push_back(uint8_t(i * 17));
    const std::string dir = makeTemporaryDirectory("morva-scenegen-bmp");
    ASSERT_FALSE(dir.empty());
    const fs::path path = fs::path(dir) / "ramp.bmp";
    const RampColour grey = {1.0f, 1.0f, 1.0f};
    ASSERT_TRUE(writeRampBmp(path.string(), image, grey));
    SurfacePtr s(IMG_Load(path.string().c_str()));
    ASSERT_TRUE(s) << IMG_GetError();
    ASSERT_EQ(s->format->BytesPerPixel, 1);
    EXPECT_TRUE(hasRampPalette(s.get(), grey));
    EXPECT_FALSE(hasRampPalette(s.get(), kWaterTint));
    const GreyImage back = greyFromSurface(s.get());
    EXPECT_EQ(back.width, 5);
    EXPECT_EQ(back.height, 3);
    EXPECT_EQ(back.pixels, image.pixels);
}

TEST(RampBmp, ReportsAFileThatCannotBeWritten)
{
    GreyImage image;
    image.width = image.height = 1;
    image.pixels = {0};
    EXPECT_FALSE(writeRampBmp("/nonexistent-folder/x.bmp", image, kWaterTint));
}

// The scene as the build writes it into its Windows directory.
class ShippedScene : public ::testing::Test {
protected:
    static fs::path windowsDir() { return MORVA_TEST_WINDOWS_DIR; }
    static fs::path folder() { return windowsDir() / kSceneFolder; }
};

TEST_F(ShippedScene, SceneFileNamesBothPoolFilesInTheSceneFolder)
{
    const std::vector<std::string> lines = readLines(folder() / kSceneFile);
    ASSERT_EQ(lines.size(), 2u);
    for (const std::string& name : lines) {
        EXPECT_EQ(name.rfind(std::string(kSceneFolder) + "/", 0), 0u) << name;
        EXPECT_TRUE(fs::is_regular_file(windowsDir() / name)) << name;
    }
}

TEST_F(ShippedScene, TexturePoolNames32FramesThatDecodeAsTheGeneratorDrewThem)
{
    const std::vector<std::string> scene = readLines(folder() / kSceneFile);
    ASSERT_FALSE(scene.empty());
    const std::vector<std::string> lines = readLines(windowsDir() / scene[0]);
    ASSERT_EQ(lines.size(), 33u);
    EXPECT_EQ(lines[0], "32");
    for (int f = 0; f < 32; ++f) {
        std::istringstream tokens(lines[size_t(f) + 1]);
        std::string name, flag;
        tokens >> name;
        ASSERT_EQ(name.back(), ',');
        name.pop_back();
        EXPECT_EQ(name, std::string(kSceneFolder) + "/" + frameImageName(f));
        std::vector<std::string> flags;
        while (tokens >> flag)
            flags.push_back(flag);
        EXPECT_EQ(flags, (std::vector<std::string>{"mipmap"}));

        SurfacePtr s(IMG_Load((windowsDir() / name).string().c_str()));
        ASSERT_TRUE(s) << name << ": " << IMG_GetError();
        EXPECT_EQ(s->w, 256);
        EXPECT_EQ(s->h, 256);
        ASSERT_EQ(s->format->BytesPerPixel, 1);
        EXPECT_TRUE(hasRampPalette(s.get(), kWaterTint)) << name;
        if (f == 0 || f == 31) {
            EXPECT_EQ(greyFromSurface(s.get()).pixels, shippedFrames()[size_t(f)].pixels) << name;
        }
    }
}

TEST_F(ShippedScene, ShaderPoolHas32FrameShadersInOrder)
{
    const std::vector<std::string> scene = readLines(folder() / kSceneFile);
    ASSERT_EQ(scene.size(), 2u);
    const std::vector<std::string> lines = readLines(windowsDir() / scene[1]);
    ASSERT_EQ(lines.size(), 32u * 5);
    for (int f = 0; f < 32; ++f) {
        const std::string* shader = &lines[size_t(f) * 5];
        EXPECT_EQ(shader[0], frameShaderName(f));
        EXPECT_EQ(shader[1], "{");
        EXPECT_EQ(shader[2], "texture: " + std::to_string(f)
                                 + ", linear_mipmap_linear, linear, repeat, repeat, modulate, <1, 1, 1, 1>");
        EXPECT_EQ(shader[3], "blend: one, one");
        EXPECT_EQ(shader[4], "}");
    }
}

TEST(WriteScene, WritesTheFolderIntoAnyDirectoryAndReportsOneItCannotCreate)
{
    const std::string made = makeTemporaryDirectory("morva-scenegen");
    ASSERT_FALSE(made.empty());
    const fs::path dir = fs::path(made) / "not-there-yet";
    CausticSettings settings;
    settings.tileSize = 32;
    settings.frameCount = 4;
    std::string error;
    ASSERT_TRUE(writeScene(dir.string(), settings, error)) << error;
    const fs::path folder = dir / kSceneFolder;
    for (const char* name : {kSceneFile, kTexturePoolFile, kShaderPoolFile, "caustic00.bmp", "caustic03.bmp"})
        EXPECT_TRUE(fs::is_regular_file(folder / name)) << name;
    EXPECT_FALSE(fs::exists(folder / "caustic04.bmp"));
    EXPECT_EQ(readLines(folder / kTexturePoolFile).front(), "4");

    EXPECT_FALSE(writeScene("/proc/morva-cannot-be-here", settings, error));
    EXPECT_NE(error.find("/proc/morva-cannot-be-here"), std::string::npos) << error;
}

}  // namespace
