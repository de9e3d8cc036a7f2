// The caustics frames: random waves on a periodic water surface, light
// refracted through it onto the floor, gathered and tone-mapped per frame.
//
// Sections:
//   Random numbers, wave tables and the splat
//   Waves and the water surface
//   Light on the floor
//   Frames

#include "tools/scenegen/caustics.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>

namespace scenegen {

// ---- Random numbers, wave tables and the splat ---------------------------

namespace {

constexpr double kTwoPi = 6.283185307179586476925286766559;

// The range of wave numbers (cycles per tile) the waves are drawn from. Two
// cycles is the longest swell that still looks like water on a blob; beyond
// seven the caustic cells get smaller than the lower mip levels can keep.
constexpr double kMinWaveNumber = 2.0;
constexpr double kMaxWaveNumber = 7.0;

// A small, fully specified generator (SplitMix64), so that the shipped scene
// does not depend on the C library's rand().
class SeededRandom {
public:
    explicit SeededRandom(uint64_t seed) : state_(seed) {}

    uint64_t next()
    {
        uint64_t z = (state_ += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }

    // Uniform in [0, 1).
    double unit() { return double(next() >> 11) * (1.0 / 9007199254740992.0); }

private:
    uint64_t state_;
};

int wrapIndex(int i, int size)
{
    const int r = i % size;
    return r < 0 ? r + size : r;
}

// Per frame, each wave's cosine and sine over one period of the sample grid,
// with the amplitude, the time phase and the sample-centre offset folded in.
// A sample's phase index is then (kx X + ky Y) mod n for sample column X and
// row Y, which the inner loop keeps by whole-number additions.
struct WaveTable {
    int stepX = 0;          // kx mod n
    int stepY = 0;          // ky mod n
    double slopeScaleX = 0; // d(phase)/dx = 2 pi kx / tile
    double slopeScaleY = 0;
    std::vector<double> cosine;  // amplitude * cos(phase)
    std::vector<double> sine;    // amplitude * sin(phase)
};

std::vector<WaveTable> buildWaveTables(const std::vector<Wave>& waves, const CausticSettings& s,
                                       int frame)
{
    const int n = s.tileSize * s.samplesPerTexel;
    std::vector<WaveTable> tables;
    tables.reserve(waves.size());
    for (const Wave& w : waves) {
        WaveTable t;
        t.stepX = wrapIndex(w.kx, n);
        t.stepY = wrapIndex(w.ky, n);
        t.slopeScaleX = kTwoPi * w.kx / s.tileSize;
        t.slopeScaleY = kTwoPi * w.ky / s.tileSize;
        // Samples sit at the centres of their sub-texel cells: x = (X + 0.5) / samplesPerTexel.
        const double offset = kTwoPi * 0.5 * (w.kx + w.ky) / n
                              - kTwoPi * w.cycles * double(frame) / s.frameCount + w.phase;
        t.cosine.resize(size_t(n));
        t.sine.resize(size_t(n));
        for (int p = 0; p < n; ++p) {
            const double a = kTwoPi * p / n + offset;
            t.cosine[size_t(p)] = w.amplitude * std::cos(a);
            t.sine[size_t(p)] = w.amplitude * std::sin(a);
        }
        tables.push_back(std::move(t));
    }
    return tables;
}

// Bilinear splat of one ray's light onto the texel centres around where it
// lands, wrapping around the tile so that light leaving one edge enters at the
// opposite one.
void splat(std::vector<float>& floor, int size, double x, double y, float energy)
{
    const double u = x - 0.5;
    const double v = y - 0.5;
    const double u0 = std::floor(u);
    const double v0 = std::floor(v);
    const float fu = float(u - u0);
    const float fv = float(v - v0);
    // Wrapped while still floating point: light can land many tiles away.
    const int x0 = wrapIndex(int(std::fmod(u0, double(size))), size);
    const int y0 = wrapIndex(int(std::fmod(v0, double(size))), size);
    const int x1 = x0 + 1 == size ? 0 : x0 + 1;
    const int y1 = y0 + 1 == size ? 0 : y0 + 1;
    float* row0 = &floor[size_t(y0) * size_t(size)];
    float* row1 = &floor[size_t(y1) * size_t(size)];
    row0[x0] += energy * (1 - fu) * (1 - fv);
    row0[x1] += energy * fu * (1 - fv);
    row1[x0] += energy * (1 - fu) * fv;
    row1[x1] += energy * fu * fv;
}

}  // namespace

// ---- Waves and the water surface -----------------------------------------

std::vector<Wave> makeWaves(const CausticSettings& settings)
{
    SeededRandom random(settings.seed);
    std::vector<Wave> waves;
    while (int(waves.size()) < settings.waveCount) {
        // One wave per sector of the compass, so that no direction dominates
        // and the caustic network looks the same every way.
        const double direction = kTwoPi * (double(waves.size()) + random.unit()) / settings.waveCount;
        const double k = kMinWaveNumber + (kMaxWaveNumber - kMinWaveNumber) * random.unit();
        Wave w;
        w.kx = int(std::lround(k * std::cos(direction)));
        w.ky = int(std::lround(k * std::sin(direction)));
        const double magnitude = std::hypot(double(w.kx), double(w.ky));
        const bool repeated = std::any_of(waves.begin(), waves.end(), [&](const Wave& o) {
            return o.kx == w.kx && o.ky == w.ky;
        });
        if (magnitude < kMinWaveNumber || repeated)
            continue;
        // Deep-water waves run faster the longer they are (frequency grows
        // with the square root of the wave number); whole cycles keep the loop.
        w.cycles = std::max(1, int(std::lround(std::sqrt(magnitude / kMinWaveNumber))));
        // A falling spectrum: the long swell carries the height, the short
        // ripples the fine curvature that focuses light into thin lines.
        w.amplitude = float(settings.waveHeight * 4.0 / std::pow(magnitude, 1.5)
                            * (0.6 + 0.4 * random.unit()));
        w.phase = float(kTwoPi * random.unit());
        waves.push_back(w);
    }
    return waves;
}

SurfacePoint sampleSurface(const std::vector<Wave>& waves, int tileSize, int frameCount, double x,
                           double y, double frame)
{
    SurfacePoint p;
    for (const Wave& w : waves) {
        const double gx = kTwoPi * w.kx / tileSize;
        const double gy = kTwoPi * w.ky / tileSize;
        const double a = gx * x + gy * y - kTwoPi * w.cycles * frame / frameCount + w.phase;
        p.height += w.amplitude * std::cos(a);
        p.slopeX -= w.amplitude * gx * std::sin(a);
        p.slopeY -= w.amplitude * gy * std::sin(a);
    }
    return p;
}

// ---- Light on the floor --------------------------------------------------

FloorOffset refractToFloor(const SurfacePoint& point, double refractiveIndex, double floorDepth)
{
    // Unit normal of the water, facing up into the air: (-hx, -hy, 1) / |..|.
    const double length = std::sqrt(point.slopeX * point.slopeX + point.slopeY * point.slopeY + 1);
    const double nx = -point.slopeX / length;
    const double ny = -point.slopeY / length;
    const double nz = 1 / length;
    // Snell's law for the incoming ray (0, 0, -1), from air into water.
    const double eta = 1 / refractiveIndex;
    const double cosIn = nz;
    const double cosOut = std::sqrt(1 - eta * eta * (1 - cosIn * cosIn));
    const double f = eta * cosIn - cosOut;
    const double tx = f * nx;
    const double ty = f * ny;
    const double tz = -eta + f * nz;  // always negative: the ray goes on down
    // The floor lies floorDepth below the mean water level, so the ray has
    // the local height plus that depth to go down.
    const double travel = (point.height + floorDepth) / -tz;
    return {tx * travel, ty * travel};
}

std::vector<float> gatherLight(const CausticSettings& settings, const std::vector<Wave>& waves,
                               int frame)
{
    const int size = settings.tileSize;
    const int perTexel = settings.samplesPerTexel;
    const int n = size * perTexel;
    const std::vector<WaveTable> tables = buildWaveTables(waves, settings, frame);
    const size_t waveCount = tables.size();

    std::vector<float> floor(size_t(size) * size_t(size), 0.0f);
    // Calm water would put perTexel^2 samples' light on every texel; dividing
    // by that makes calm water 1.
    const float energy = 1.0f / float(perTexel * perTexel);
    std::vector<int> phase(waveCount);
    for (int row = 0; row < n; ++row) {
        const double y = (row + 0.5) / perTexel;
        for (size_t w = 0; w < waveCount; ++w)
            phase[w] = int((int64_t(tables[w].stepY) * row) % n);
        for (int column = 0; column < n; ++column) {
            SurfacePoint p;
            for (size_t w = 0; w < waveCount; ++w) {
                const WaveTable& t = tables[w];
                const int i = phase[w];
                p.height += t.cosine[size_t(i)];
                p.slopeX -= t.slopeScaleX * t.sine[size_t(i)];
                p.slopeY -= t.slopeScaleY * t.sine[size_t(i)];
                const int next = i + t.stepX;
                phase[w] = next >= n ? next - n : next;
            }
            const double x = (column + 0.5) / perTexel;
            const FloorOffset o = refractToFloor(p, settings.refractiveIndex, settings.floorDepth);
            splat(floor, size, x + o.dx, y + o.dy, energy);
        }
    }
    return floor;
}

// ---- Frames --------------------------------------------------------------

GreyImage toneMap(const std::vector<float>& light, int size, float exposure)
{
    GreyImage image;
    image.width = size;
    image.height = size;
    image.pixels.resize(light.size());
    for (size_t i = 0; i < light.size(); ++i) {
        const double level = 255.0 * (1.0 - std::exp(-double(exposure) * light[i]));
        image.pixels[i] = uint8_t(std::clamp(std::lround(level), 0L, 255L));
    }
    return image;
}

GreyImage renderCausticFrame(const CausticSettings& settings, const std::vector<Wave>& waves,
                             int frame)
{
    return toneMap(gatherLight(settings, waves, frame), settings.tileSize, settings.exposure);
}

std::vector<GreyImage> renderCausticFrames(const CausticSettings& settings)
{
    const std::vector<Wave> waves = makeWaves(settings);
    std::vector<GreyImage> frames(size_t(std::max(settings.frameCount, 0)));
    std::atomic<int> nextFrame{0};
    auto worker = [&] {
        for (int f = nextFrame++; f < settings.frameCount; f = nextFrame++)
            frames[size_t(f)] = renderCausticFrame(settings, waves, f);
    };
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const unsigned threadCount = std::min<unsigned>(cores, unsigned(frames.size()));
    std::vector<std::thread> threads;
    for (unsigned i = 1; i < threadCount; ++i)
        threads.emplace_back(worker);
    worker();
    for (std::thread& t : threads)
        t.join();
    return frames;
}

}  // namespace scenegen
