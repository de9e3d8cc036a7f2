// A private working directory for fuzz targets whose readers open further
// files by relative name (images, pool files). The directory is made once,
// filled by the target, and is current only while an input is loaded:
// libFuzzer itself reads and writes corpus and crash files relative to the
// directory it was started in. Each target is its own program, so the state
// here is per target.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace fuzz_sandbox {

inline std::string directory;
inline int startDirectory = -1;

inline void enter()
{
    if (chdir(directory.c_str()) != 0)
        std::abort();
}

inline void leave()
{
    if (fchdir(startDirectory) != 0)
        std::abort();
}

// Makes the directory (tag names it, for anyone looking at /tmp), runs
// fill inside it and returns to the start directory. The directory and all
// it holds go when the program exits.
inline void create(const char* tag, void (*fill)())
{
    std::string pattern = "/tmp/morva-" + std::string(tag) + "-XXXXXX";
    startDirectory = open(".", O_RDONLY | O_DIRECTORY);
    if (startDirectory < 0 || mkdtemp(pattern.data()) == nullptr) {
        std::perror(tag);
        std::abort();
    }
    directory = pattern;
    // Nothing a loader does may wait for a terminal.
    if (std::freopen("/dev/null", "r", stdin) == nullptr)
        std::abort();
    enter();
    fill();
    leave();
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(directory, ignored);
    });
}

// Enters the directory and writes the input to a file there under a name
// that no input can be expected to produce, so that no reader is handed the
// input itself as one of the files it names. Returns that name.
inline const char* enterWithInput(const uint8_t* data, size_t size)
{
    static const char* const InputName = "fuzz-input.9f3c7d21";
    enter();
    FILE* file = std::fopen(InputName, "wb");
    if (file == nullptr)
        std::abort();
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    return InputName;
}

}  // namespace fuzz_sandbox
