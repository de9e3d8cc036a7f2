/*
 * Gives the shader tests real files: TempFile puts a text on disk under a unique name until it is
 * destroyed, and CapturedFile collects stream output and reads it back.
 */
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "shader_test_files.h"
#include "support/temporary_directory.h"

TempFile::TempFile(const std::string& text)
{
    std::string name = temporaryFolder() + "/morva_shader_XXXXXX";
    const int fd = mkstemp(name.data());
    if (fd < 0)
        std::abort();
    path_ = name;
    // The stream takes over fd, so the fclose below closes both.
    FILE* f = fdopen(fd, "wb");
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
}

TempFile::~TempFile() { std::remove(path_.c_str()); }

CapturedFile::CapturedFile() : stream_(std::tmpfile()) {}

CapturedFile::~CapturedFile() { std::fclose(stream_); }

std::string CapturedFile::text() const
{
    std::fflush(stream_);
    const long end = std::ftell(stream_);
    std::string out(static_cast<size_t>(end), '\0');
    std::rewind(stream_);
    if (std::fread(&out[0], 1, out.size(), stream_) != out.size())
        out.clear();
    // Returns to the end, so later writes follow the text already captured.
    std::fseek(stream_, 0, SEEK_END);
    return out;
}
