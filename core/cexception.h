// Cexception: the one exception of the system. It is thrown when a guarded
// heap allocation returns no memory, and nothing catches it, so it ends the
// process the way any uncaught exception does.
#pragma once

#include <cstdint>

struct Cexception {
    int32_t category;
    int32_t code;
};

// Every throw in the system carries (1, 2).
[[noreturn]] inline void throwAllocationFailure() { throw Cexception{1, 2}; }

// A guarded allocation: the result is tested and a null result throws.
template <typename T>
inline T* guarded(T* allocation)
{
    if (allocation == nullptr)
        throwAllocationFailure();
    return allocation;
}
