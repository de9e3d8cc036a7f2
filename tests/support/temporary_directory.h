// Fresh directories in the temporary folder ($TMPDIR, else /tmp) that go,
// with everything in them, when the process that made them exits, however
// it exits through exit(). A death test's child runs its test from the
// start, so it makes directories of its own, and it ends in exit() where
// no destructor of the test's locals runs: without this they would stay
// behind after every run.
#pragma once

#include <filesystem>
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

}  // namespace temporary_directory_detail

// Makes <temporary folder>/<tag>-XXXXXX and returns its path; empty when
// it cannot be made. Removing it earlier is fine.
inline std::string makeTemporaryDirectory(const std::string& tag)
{
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::temp_directory_path(error);
    std::string pattern = ((error ? std::filesystem::path("/tmp") : folder) / (tag + "-XXXXXX")).string();
    if (mkdtemp(pattern.data()) == nullptr)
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
