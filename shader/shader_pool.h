// ShaderPool: the shaders read from one shader pool file, addressed only by
// their position (the file's order). Loading reads the whole file, growing
// the pool one shader per shader found; status codes are positive for errors
// that stop loading and negative for warnings that let it go on.
#pragma once

#include <cstdint>
#include <cstdio>

#include "core/byte_string.h"
#include "shader/shader.h"

class TexturePool;

// Loader status codes; message() gives their texts.
constexpr int kShaderOk = 0;
constexpr int kShaderMissingOpenBrace = 1;
constexpr int kShaderMissingCloseBrace = 2;
constexpr int kShaderReadError = 3;
constexpr int kShaderUnknownParameter = 4;
constexpr int kShaderParameterCount = 5;
constexpr int kShaderCannotOpen = 6;
constexpr int kShaderCannotClose = 7;
constexpr int kShaderWriteError = 8;
constexpr int kShaderEmptyWarning = -1;
constexpr int kShaderNothingToLoad = -2;

class ShaderPool {
public:
    ShaderPool() = default;
    ShaderPool(const ShaderPool&) = delete;
    ShaderPool& operator=(const ShaderPool&) = delete;
    virtual ~ShaderPool();

    // Reads every shader of the file; log may be null.
    int load(const char* fileName, FILE* log);
    // Text of a status code; unknown codes give "".
    static const char* message(int code);
    // n shaders: the first min(count, n) keep their content, the rest are new.
    void resize(uint32_t n);
    void resolveTextures(const TexturePool& pool);

    uint32_t count = 0;
    Shader* items = nullptr;  // count shaders; no array while count is 0
    ByteString fileName;      // last file loaded without error

private:
    // Growing one shader at a time would copy every earlier shader per
    // shader; the array keeps spare default shaders instead.
    uint32_t capacity_ = 0;
};
