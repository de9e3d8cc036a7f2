// The shader pool: its array, texture resolution, loading and status texts.
#include "shader/shader_pool.h"

#include <cctype>
#include <new>

#include "core/cexception.h"
#include "core/text_file.h"
#include "shader/shader_parser.h"

namespace {

// Codes 0 to 8 at their own positions, the warnings at 8 minus the code.
const char* const kMessages[11] = {
    "ok",
    "error: missing '{'",
    "error: missing '}'",
    "error: read error",
    "error: unknown parameter",
    "error: incorrect number of parameters",
    "error: cannot open file",
    "error: cannot close file",
    "error: write error",
    "warning: empty shader",
    "warning: nothing to load",
};

constexpr int kLastErrorCode = 8;
constexpr int kMessageCount = 11;

void logLine(FILE* log, const char* text)
{
    if (log == nullptr)
        return;
    std::fprintf(log, "%s\n", text);
    std::fflush(log);
}

bool isAsciiLetter(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Closes the stream after an error; a failed close replaces the status.
int closeAfterError(FILE* stream, int status, FILE* log)
{
    if (std::fclose(stream) != 0) {
        logLine(log, ShaderPool::message(kShaderCannotClose));
        return kShaderCannotClose;
    }
    return status;
}

}  // namespace

ShaderPool::~ShaderPool() { delete[] items; }

const char* ShaderPool::message(int code)
{
    const int position = code >= 0 ? code : kLastErrorCode - code;
    if (position < 0 || position >= kMessageCount || (code >= 0 && code > kLastErrorCode))
        return "";
    return kMessages[position];
}

void ShaderPool::resize(uint32_t n)
{
    if (n == 0) {
        delete[] items;
        items = nullptr;
        count = 0;
        capacity_ = 0;
        return;
    }
    if (n > capacity_) {
        // Spare shaders stay default-constructed, so growing into them later
        // is the same as making new ones.
        const uint32_t capacity = n > capacity_ * 2u ? n : capacity_ * 2u;
        Shader* grown = guarded(new (std::nothrow) Shader[capacity]);
        for (uint32_t i = 0; i < count; ++i)
            grown[i] = items[i];
        delete[] items;
        items = grown;
        capacity_ = capacity;
    } else {
        const Shader fresh;
        for (uint32_t i = n; i < count; ++i)
            items[i] = fresh;
    }
    count = n;
}

void ShaderPool::resolveTextures(const TexturePool& pool)
{
    for (uint32_t i = 0; i < count; ++i)
        items[i].resolveTextures(pool);
}

int ShaderPool::load(const char* name, FILE* log)
{
    if (name == nullptr)
        name = "";  // cannot be opened, and prints as nothing
    if (log != nullptr) {
        std::fprintf(log, "Loading %s... ", name);
        std::fflush(log);
    }
    // Only regular files: a FIFO or device named in the scene would stall
    // the saver at start-up instead of failing the load.
    FILE* stream = openRegularFile(name, "r");
    if (stream == nullptr) {
        logLine(log, message(kShaderCannotOpen));
        return kShaderCannotOpen;
    }

    // Between shaders only letters matter: each one starts a shader.
    for (int c = readChar(stream); c != EOF; c = readChar(stream)) {
        if (!isAsciiLetter(c))
            continue;
        std::ungetc(c, stream);
        resize(count + 1);
        const int status = items[count - 1].parse(stream, log);
        if (status == kShaderOk)
            continue;
        logLine(log, message(status));
        if (status > 0)
            return closeAfterError(stream, status, log);
    }
    // A stream that fails (a directory, an I/O error) has not been read to
    // its end, so it is no success.
    if (std::ferror(stream)) {
        logLine(log, message(kShaderReadError));
        return closeAfterError(stream, kShaderReadError, log);
    }

    if (std::fclose(stream) != 0) {
        logLine(log, message(kShaderCannotClose));
        return kShaderCannotClose;
    }
    if (log != nullptr) {
        std::fprintf(log, "%s, ", message(kShaderOk));
        std::fprintf(log, count > 1 ? "%d textures loaded\n" : "%d texture loaded\n", static_cast<int>(count));
        std::fflush(log);
    }
    fileName.assign(name);
    return kShaderOk;
}
