// ShaderPool: the shaders read from one shader pool file, addressed only by
// their position (the file's order). Loading reads the whole file, growing
// the pool one shader per shader found; its statuses and their texts are the
// list of shader/shader_status.h.
#pragma once

#include <cstdint>
#include <iosfwd>

#include "core/byte_string.h"
#include "shader/shader.h"
#include "shader/shader_status.h"

class TexturePool;

class ShaderPool {
public:
    ShaderPool() = default;
    ShaderPool(const ShaderPool&) = delete;
    ShaderPool& operator=(const ShaderPool&) = delete;
    virtual ~ShaderPool();

    // Reads every shader of the file. With a log, progress and messages are
    // written to it as whole lines.
    ShaderPoolStatus load(const char* fileName, std::ostream* log);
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
