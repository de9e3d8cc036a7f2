// A private working directory for fuzz targets whose readers open further
// files by relative name (images, pool files). The directory is made once,
// filled by the target, and is current only while an input is loaded:
// libFuzzer itself reads and writes corpus files relative to the directory
// it was started in, and is told to write crash files there too. Each
// target is its own program, so the state here is per target.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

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

// A crash happens while the sandbox is current, so libFuzzer's default of
// crash files relative to the current directory would leave them in the
// sandbox. Unless the command line names a place, they go to the directory
// the fuzzer was started in.
inline void keepArtifactsInStartDirectory(int* argc, char*** argv)
{
    static const char kArtifactPrefixFlag[] = "-artifact_prefix=";
    for (int i = 1; i < *argc; ++i)
        if (std::strncmp((*argv)[i], kArtifactPrefixFlag, sizeof kArtifactPrefixFlag - 1) == 0)
            return;
    char start[4096];
    if (getcwd(start, sizeof start) == nullptr)
        return;
    static std::string prefix;
    static std::vector<char*> arguments;
    prefix = std::string(kArtifactPrefixFlag) + start + "/";
    arguments.assign(*argv, *argv + *argc);
    arguments.push_back(prefix.data());
    arguments.push_back(nullptr);
    *argv = arguments.data();
    *argc += 1;
}

// Makes the directory (tag names it, for anyone looking at /tmp), runs
// fill inside it and returns to the start directory. The directory and all
// it holds go when the program exits. argc and argv are those of
// LLVMFuzzerInitialize.
inline void create(int* argc, char*** argv, const char* tag, void (*fill)())
{
    std::string pattern = "/tmp/morva-" + std::string(tag) + "-XXXXXX";
    startDirectory = open(".", O_RDONLY | O_DIRECTORY);
    if (startDirectory < 0 || mkdtemp(pattern.data()) == nullptr) {
        std::perror(tag);
        std::abort();
    }
    keepArtifactsInStartDirectory(argc, argv);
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
    static const char* const kInputName = "fuzz-input.9f3c7d21";
    enter();
    FILE* file = std::fopen(kInputName, "wb");
    if (file == nullptr)
        std::abort();
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    return kInputName;
}

}  // namespace fuzz_sandbox
