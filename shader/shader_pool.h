// ShaderPool: the shaders read from one shader pool file, addressed only by
// their position (the file's order). Loading reads the whole file, growing
// the pool one shader per shader found; status codes are positive for errors
// that stop loading and negative for warnings that let it go on.
#pragma once

#include <cstdint>
#include <iosfwd>

#include "core/byte_string.h"
#include "shader/shader.h"

class TexturePool;

// Status codes of ShaderPool::load and Shader::parse: errors stop loading,
// warnings (negative) are logged and loading goes on. kShaderPoolStatusTexts
// gives each its text, which message() returns.
enum ShaderPoolStatus : int {
    kShaderOk = 0,
    kShaderMissingOpenBrace = 1,   // end of file before a shader's '{'
    kShaderMissingCloseBrace = 2,  // end of file inside a body
    kShaderReadError = 3,          // a line cannot be read before the end of file
    kShaderUnknownParameter = 4,   // a word outside the ones allowed at its place
    kShaderParameterCount = 5,     // a layer line ends before all its parameters
    kShaderCannotOpen = 6,
    kShaderCannotClose = 7,        // replaces whatever would have been returned
    kShaderWriteError = 8,         // has a text; the loader never returns it
    kShaderEmptyWarning = -1,      // a body closed without a layer
    kShaderNothingToLoad = -2,     // a shader's first line cannot be read
};

struct ShaderPoolStatusText {
    int code;
    const char* text;
};

constexpr int kShaderPoolStatusCount = 11;
extern const ShaderPoolStatusText kShaderPoolStatusTexts[kShaderPoolStatusCount];

class ShaderPool {
public:
    ShaderPool() = default;
    ShaderPool(const ShaderPool&) = delete;
    ShaderPool& operator=(const ShaderPool&) = delete;
    virtual ~ShaderPool();

    // Reads every shader of the file; a ShaderPoolStatus. With a log,
    // progress and messages are written to it as whole lines.
    int load(const char* fileName, std::ostream* log);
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
