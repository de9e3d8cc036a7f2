// The pointer travel that ends the saver, the one rule of every host: the
// sum of |dx| + |dy| from the first position seen (which only sets the
// start), kept as an unsigned 32-bit sum; more than 100 pixels end it.
#pragma once

#include <cstdint>
#include <cstdlib>

constexpr uint32_t kTravelToQuit = 100;

// What one move adds to the sum.
inline uint32_t travelBetween(int64_t fromX, int64_t fromY, int64_t toX, int64_t toY)
{
    return static_cast<uint32_t>(std::llabs(fromX - toX) + std::llabs(fromY - toY));
}

inline bool travelEndsSaver(uint32_t travel) { return travel > kTravelToQuit; }
