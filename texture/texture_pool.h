// TexturePool: every texture of the scene in one array, read from a texture
// pool file (a count, then one line per texture: an image file name and its
// flags). Shader layers name textures by their index in this array. The
// images are decoded on worker threads where MORVA_WORKERS allows them
// (core/worker_threads.h); the load log, the records and the status are the
// same either way.
#pragma once

#include <cstdint>
#include <iosfwd>

#include "core/byte_string.h"
#include "texture/texture.h"
#include "texture/texture_status.h"


class TexturePool {
public:
    uint32_t count = 0;
    Texture* records = nullptr;  // owned array of count records
    ByteString fileName;         // last pool file that loaded successfully

    TexturePool() = default;
    ~TexturePool();
    TexturePool(const TexturePool&) = delete;
    TexturePool& operator=(const TexturePool&) = delete;

    // Reads the pool file into the records; the log gets the report line.
    TexturePoolStatus load(const char* fileName, std::ostream* log);
    // Destroys every record, then makes count fresh ones.
    void resize(uint32_t count);
    // Writes the message line of a status code; nothing when log is null.
    // A code without a row writes "Undefined warning" when negative and
    // "Undefined error" otherwise.
    static void report(int code, const char* name, std::ostream* log);
    // Uploads the records in order and stops at the first that meets a GL
    // error: kTextureUploadOk or kTextureUploadGlError.
    TextureUploadStatus uploadAll();
    // The context the records were uploaded to is gone: their GL names are
    // dropped without being deleted (they were the old context's), so that
    // the next upload makes new ones and no record deletes a name of the new
    // context.
    void forgetGlNames();

private:
    // The records after this one go back to unused and count ends with it.
    void dropRecordsAfter(uint32_t last);
};
