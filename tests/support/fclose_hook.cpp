/*
 * Puts its own fclose in place of the C library's and turns the result of chosen calls into EOF. A
 * FailingClose lends the hook a pointer to its predicate for as long as it lives. fclose asks that
 * predicate first and then closes through the function that dlsym finds next.
 */
#include "fclose_hook.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

// The predicate in force, or null. A plain pointer, so that fclose calls made
// while the program ends find no object already destroyed.
const StreamPredicate* failing = nullptr;

using Close = int (*)(FILE*);

Close realClose()
{
    static Close close = reinterpret_cast<Close>(dlsym(RTLD_NEXT, "fclose"));
    if (close == nullptr) {
        std::fputs("fclose hook: the C library's fclose is not found\n", stderr);
        std::abort();
    }
    return close;
}

}  // namespace

FailingClose::FailingClose(StreamPredicate picks) : picks_(std::move(picks)) { failing = &picks_; }

FailingClose::~FailingClose() { failing = nullptr; }

StreamPredicate streamNamed(const std::string& baseName)
{
    return [baseName](FILE* stream) {
        char link[64], target[4096];
        std::snprintf(link, sizeof link, "/proc/self/fd/%d", fileno(stream));
        // readlink writes no terminator, so one byte of target is held back for it.
        const ssize_t length = readlink(link, target, sizeof target - 1);
        if (length <= 0)
            return false;
        target[length] = '\0';
        const char* base = std::strrchr(target, '/');
        return baseName == (base != nullptr ? base + 1 : target);
    };
}

StreamPredicate streamOfFile(const std::string& path)
{
    return [path](FILE* stream) {
        struct stat open, named;
        return fstat(fileno(stream), &open) == 0 && stat(path.c_str(), &named) == 0 &&
               open.st_dev == named.st_dev && open.st_ino == named.st_ino;
    };
}

extern "C" int fclose(FILE* stream)
{
    // The predicate has to run before the close, since it calls fileno on the stream, which is no
    // longer valid afterwards.
    const bool fail = failing != nullptr && stream != nullptr && (*failing)(stream);
    const int result = realClose()(stream);
    return fail ? EOF : result;
}
