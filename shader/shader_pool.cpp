// The shader pool: its array, texture resolution, loading and status texts.
#include "shader/shader_pool.h"

#include <cctype>
#include <cstdio>
#include <new>
#include <ostream>

#include "core/cexception.h"
#include "core/text_file.h"
#include "shader/shader_parser_internal.h"

namespace {

void logLine(std::ostream* log, const char* text)
{
    if (log != nullptr)
        *log << text << '\n' << std::flush;
}

bool isAsciiLetter(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Closes the stream after an error; a failed close replaces the status.
ShaderPoolStatus closeAfterError(FILE* stream, ShaderPoolStatus status, std::ostream* log)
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
    for (const ShaderPoolStatusText& row : kShaderPoolStatusTexts)
        if (row.code == code)
            return row.text;
    return "";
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

ShaderPoolStatus ShaderPool::load(const char* name, std::ostream* log)
{
    if (name == nullptr)
        name = "";  // cannot be opened, and prints as nothing
    if (log != nullptr)
        *log << "Loading " << name << "... " << std::flush;
    // Only regular files: a FIFO or device named in the scene would stall
    // the saver at start-up instead of failing the load.
    FILE* stream = openRegularFile(name, kDataFileMode);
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
        const ShaderPoolStatus status = items[count - 1].parse(stream, log);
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
    if (log != nullptr)
        *log << message(kShaderOk) << ", " << static_cast<int>(count)
             << (count > 1 ? " textures loaded\n" : " texture loaded\n") << std::flush;
    fileName.assign(name);
    return kShaderOk;
}
