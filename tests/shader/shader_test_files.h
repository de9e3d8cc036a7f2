// Small files for the shader reader tests: each test writes its text to a
// private temporary file and loads it.
#pragma once

#include <string>

// A file holding `text`, removed when the object goes.
class TempFile {
public:
    explicit TempFile(const std::string& text);
    ~TempFile();
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    const char* path() const { return path_.c_str(); }

private:
    std::string path_;
};

// Everything written to a FILE* stream (the layer writer's), as text.
class CapturedFile {
public:
    CapturedFile();
    ~CapturedFile();
    CapturedFile(const CapturedFile&) = delete;
    CapturedFile& operator=(const CapturedFile&) = delete;
    FILE* stream() const { return stream_; }
    std::string text() const;

private:
    FILE* stream_;
#ifdef _WIN32
    std::string path_;  // removed with the stream
#endif
};
