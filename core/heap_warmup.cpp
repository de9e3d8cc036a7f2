#include "core/heap_warmup.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

constexpr size_t kPageBytes = 4096;
// Whether the start-up policy is in force, so that settling a heap that was
// never prepared leaves glibc's own adaptive thresholds alone.
bool prepared = false;
#ifdef __GLIBC__
constexpr int kStartUpMapThreshold = 32 << 20;  // glibc's largest
constexpr int kStartUpTrimThreshold = 512 << 20;
constexpr int kDefaultThreshold = 128 << 10;    // glibc's starting map and trim thresholds
#endif

}  // namespace

void prepareHeapForStartUp()
{
#ifdef __GLIBC__
    prepared = true;
    mallopt(M_ARENA_MAX, 1);
    mallopt(M_MMAP_THRESHOLD, kStartUpMapThreshold);
    mallopt(M_TRIM_THRESHOLD, kStartUpTrimThreshold);
#endif
}

void warmHeap(size_t bytes)
{
    bytes = std::min(bytes, kMostHeapWarmUpBytes);
    // All blocks are held until every page is touched, so that each comes
    // from fresh heap rather than from the one freed before it.
    std::vector<volatile char*> blocks;
    blocks.reserve(bytes / kHeapWarmUpBlockBytes + 1);
    for (size_t left = bytes; left > 0;) {
        const size_t size = std::min(left, kHeapWarmUpBlockBytes);
        // Volatile, so that the stores are made and the block not optimised away.
        volatile char* block = static_cast<volatile char*>(std::malloc(size));
        if (block == nullptr)
            break;
        for (size_t at = 0; at < size; at += kPageBytes)
            block[at] = 0;
        blocks.push_back(block);
        left -= size;
    }
    for (volatile char* block : blocks)
        std::free(const_cast<char*>(block));
}

void settleHeap()
{
    if (!prepared)
        return;
    prepared = false;
#ifdef __GLIBC__
    mallopt(M_MMAP_THRESHOLD, kDefaultThreshold);
    mallopt(M_TRIM_THRESHOLD, kDefaultThreshold);
    malloc_trim(0);
#endif
}
