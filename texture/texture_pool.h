// TexturePool: every texture of the scene in one array, read from a texture
// pool file (a count, then one line per texture: an image file name and its
// flags). Shader layers name textures by their index in this array.
#pragma once

#include <cstdint>
#include <iosfwd>

#include "core/byte_string.h"
#include "texture/texture.h"

class TexturePool {
public:
    uint32_t count = 0;
    Texture* records = nullptr;  // owned array of count records
    ByteString fileName;         // last pool file that loaded successfully

    TexturePool() = default;
    ~TexturePool();
    TexturePool(const TexturePool&) = delete;
    TexturePool& operator=(const TexturePool&) = delete;

    // Status codes: 0 success, 1 cannot open, 2 cannot close, 3 read error,
    // 5 unknown flag, 6 8-bit conversion failed, -1 no first line, -2 no
    // count, -4 fewer texture lines than counted, -100 an image failed.
    int load(const char* fileName, std::ostream* log);
    // Destroys every record, then makes count fresh ones.
    void resize(uint32_t count);
    // Writes the message line of a status code; nothing when log is null.
    static void report(int code, const char* name, std::ostream* log);
    void uploadAll();
};
