// Fresh directories in the temporary folder ($TMPDIR, else /tmp) that go,
// with everything in them, when the process that made them exits, however
// it exits through exit(). A death test's child runs its test from the
// start, so it makes directories of its own, and it ends in exit() where
// no destructor of the test's locals runs: without this they would stay
// behind after every run.
#pragma once

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <stdlib.h>
#include <unistd.h>

namespace temporary_directory_detail {

// Removes at exit what this process made; a forked child that inherits
// the list leaves its parent's directories alone.
struct MadeHere {
    pid_t owner = getpid();
    std::vector<std::string> paths;
    ~MadeHere()
    {
        if (getpid() != owner)
            return;
        for (const std::string& path : paths) {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    }
};

inline MadeHere& madeHere()
{
    static MadeHere made;
    return made;
}

// Replaces the pattern's trailing XXXXXX and makes that directory, which
// did not exist; false when none could be made.
inline bool makeUnique(std::string& pattern)
{
#ifdef _WIN32
    // No mkdtemp: names are tried until one is new (create_directory makes
    // it atomically, and says so, only when it did not exist).
    static std::random_device seed;
    std::mt19937 draw(seed());
    const std::string stem = pattern.substr(0, pattern.size() - 6);
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[7];
        std::snprintf(suffix, sizeof suffix, "%06x", unsigned(draw() & 0xFFFFFF));
        std::error_code error;
        if (std::filesystem::create_directory(stem + suffix, error)) {
            pattern = stem + suffix;
            return true;
        }
    }
    return false;
#else
    return mkdtemp(pattern.data()) != nullptr;
#endif
}

}  // namespace temporary_directory_detail

// Makes <temporary folder>/<tag>-XXXXXX and returns its path; empty when
// it cannot be made. Removing it earlier is fine.
inline std::string makeTemporaryDirectory(const std::string& tag)
{
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::temp_directory_path(error);
    std::string pattern = ((error ? std::filesystem::path("/tmp") : folder) / (tag + "-XXXXXX")).string();
    if (!temporary_directory_detail::makeUnique(pattern))
        return std::string();
    temporary_directory_detail::madeHere().paths.push_back(pattern);
    return pattern;
}

// The temporary folder itself, for files made by name inside it.
inline std::string temporaryFolder()
{
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::temp_directory_path(error);
    return error ? std::string("/tmp") : folder.string();
}
