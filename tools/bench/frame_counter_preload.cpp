// Preloaded into the module by its tests and its CPU benchmark (LD_PRELOAD):
// counts buffer swaps and records the clean-up calls, without the module
// knowing. Declared without X headers: only the symbols' names matter, and
// the real functions are found behind this library.
//
//   MORVA_FRAME_COUNTER=<file>  the file holds one 64-bit count of
//                               glXSwapBuffers (or eglSwapBuffers) calls, updated in place (mmap)
//                               so a reader sees it while the module runs;
//   MORVA_CALL_LOG=<file>       glXDestroyContext, XDestroyWindow and
//                               XCloseDisplay append their names, one a line;
//   MORVA_COUNT_IMAGE_PUTS=1    count the images Mesa's software GL puts on
//                               X (XShmPutImage, XPutImage) instead of the
//                               swaps: Wine's GL takes glXSwapBuffers from
//                               libGL itself, past any preload, but its frames
//                               reach Xvfb as those puts, as the native
//                               saver's do, so both are counted alike;
//   MORVA_FIRST_SWAP=<file>     the wall-clock time of the first
//                               glXSwapBuffers, in nanoseconds since the
//                               epoch, and the swapping thread's CPU time
//                               until then, in nanoseconds, as one line of
//                               two decimals (the first-swap bench compares
//                               the first with the time of the exec).
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

std::atomic<uint64_t>* swapCount = nullptr;
bool counterTried = false;

void countSwap()
{
    if (!counterTried) {
        counterTried = true;
        const char* path = std::getenv("MORVA_FRAME_COUNTER");
        const int fd = path != nullptr ? open(path, O_RDWR | O_CREAT, 0644) : -1;
        if (fd >= 0 && ftruncate(fd, sizeof(uint64_t)) == 0) {
            void* mapped = mmap(nullptr, sizeof(uint64_t), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
            if (mapped != MAP_FAILED)
                swapCount = static_cast<std::atomic<uint64_t>*>(mapped);
        }
        if (fd >= 0)
            close(fd);
    }
    if (swapCount != nullptr)
        swapCount->fetch_add(1);
}

void logCall(const char* name)
{
    const char* path = std::getenv("MORVA_CALL_LOG");
    if (path == nullptr)
        return;
    const int fd = open(path, O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (fd < 0)
        return;
    const size_t length = std::strlen(name);
    if (write(fd, name, length) == ssize_t(length))
        (void)!write(fd, "\n", 1);
    close(fd);
}

void noteFirstSwap()
{
    static bool noted = false;
    const char* path = std::getenv("MORVA_FIRST_SWAP");
    if (noted || path == nullptr)
        return;
    noted = true;
    timespec now{}, cpu{};
    clock_gettime(CLOCK_REALTIME, &now);
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu);
    char text[64];
    const int length = std::snprintf(text, sizeof text, "%lld %lld\n",
                                     static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec,
                                     static_cast<long long>(cpu.tv_sec) * 1000000000LL + cpu.tv_nsec);
    const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return;
    (void)!write(fd, text, size_t(length));
    close(fd);
}

bool countsImagePuts()
{
    static const bool puts = std::getenv("MORVA_COUNT_IMAGE_PUTS") != nullptr;
    return puts;
}

template <typename Function>
Function next(const char* name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

void glXSwapBuffers(void* display, unsigned long drawable)
{
    static auto real = next<void (*)(void*, unsigned long)>("glXSwapBuffers");
    if (!countsImagePuts())
        countSwap();
    real(display, drawable);
    noteFirstSwap();
}

// xscreensaver's own GL hacks (lavalite, for the first-swap bench) swap
// through EGL.
unsigned eglSwapBuffers(void* display, void* surface)
{
    static auto real = next<unsigned (*)(void*, void*)>("eglSwapBuffers");
    countSwap();
    const unsigned swapped = real(display, surface);
    noteFirstSwap();
    return swapped;
}

int XShmPutImage(void* display, unsigned long drawable, void* gc, void* image, int sourceX, int sourceY,
                 int x, int y, unsigned width, unsigned height, int sendEvent)
{
    static auto real = next<int (*)(void*, unsigned long, void*, void*, int, int, int, int, unsigned, unsigned,
                                    int)>("XShmPutImage");
    if (countsImagePuts())
        countSwap();
    return real(display, drawable, gc, image, sourceX, sourceY, x, y, width, height, sendEvent);
}

int XPutImage(void* display, unsigned long drawable, void* gc, void* image, int sourceX, int sourceY, int x,
              int y, unsigned width, unsigned height)
{
    static auto real =
        next<int (*)(void*, unsigned long, void*, void*, int, int, int, int, unsigned, unsigned)>("XPutImage");
    if (countsImagePuts())
        countSwap();
    return real(display, drawable, gc, image, sourceX, sourceY, x, y, width, height);
}

void glXDestroyContext(void* display, void* context)
{
    static auto real = next<void (*)(void*, void*)>("glXDestroyContext");
    logCall("glXDestroyContext");
    real(display, context);
}

int XDestroyWindow(void* display, unsigned long window)
{
    static auto real = next<int (*)(void*, unsigned long)>("XDestroyWindow");
    logCall("XDestroyWindow");
    return real(display, window);
}

int XCloseDisplay(void* display)
{
    static auto real = next<int (*)(void*)>("XCloseDisplay");
    logCall("XCloseDisplay");
    return real(display);
}

}  // extern "C"
