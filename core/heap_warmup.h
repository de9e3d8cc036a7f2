// The heap at start-up, readied for the GL driver's texture storage.
//
// A software GL keeps every texture in memory it allocates as the texture is
// uploaded, and on a fresh allocation every page is faulted in one at a time
// as the driver first writes it: for the scene's textures that is most of
// the upload's time. So while the drawing thread still waits for its GL to
// start, a helper thread allocates, touches and frees as much heap as the
// textures will take; the driver's allocations then land on pages that are
// already there.
//
// For that to work the helper's heap must be the drawing thread's, large
// blocks must come from that heap rather than from fresh maps of their own,
// and freed memory must stay in it until the upload is done:
// prepareHeapForStartUp sets that up, before the program makes any thread,
// and settleHeap puts glibc's thresholds back and returns idle memory once
// the first frame is on screen (its own allocations use the warm pages too). The one arena stays (glibc fixes the number of
// arenas when the first thread asks for one); the program's threads
// allocate little once they run, and small blocks come from each thread's
// own cache anyway. Without glibc's allocator (a sanitizer build)
// every call here is harmless and does nothing useful.
#pragma once

#include <cstddef>

// The most a warm-up touches, in blocks of at most kHeapWarmUpBlockBytes:
// larger blocks always come from maps of their own, whatever the policy says.
constexpr size_t kMostHeapWarmUpBytes = size_t(96) << 20;
constexpr size_t kHeapWarmUpBlockBytes = size_t(16) << 20;

// Before any thread exists: one arena for every thread, blocks below 32 MiB
// from the heap, freed memory kept.
void prepareHeapForStartUp();
// On any thread: allocates, touches and frees bytes (at most
// kMostHeapWarmUpBytes) of the heap. Nothing when the memory cannot be had.
void warmHeap(size_t bytes);
// After the first frame: glibc's thresholds as by default, and the heap's
// idle pages given back; nothing unless the heap was prepared. Both are called on
// the drawing thread.
void settleHeap();
