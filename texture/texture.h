// Texture: one image of the scene's texture pool, from its decoded file to
// its GL texture object. A record owns its SDL surface and its GL name; the
// pool owns the records. Images are kept either as 8-bit intensities (only
// for textures flagged grey) or as 32-bit RGBA no larger than the render
// device's texture limit, so that upload hands them to GL unchanged.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

#include "core/byte_string.h"
#include "texture/mip_chain.h"

struct SDL_Surface;
struct SDL_PixelFormat;

// The target of every conversion to RGBA: bytes R, G, B, A in memory on a
// little-endian machine, which is what GL_RGBA with GL_UNSIGNED_BYTE reads.
extern const SDL_PixelFormat Rgba8888Format;

// Status codes of Texture::upload. The report of a GL error is the render
// device's one line on standard error.
enum TextureUploadStatus : int {
    kTextureUploadOk = 0,
    kTextureUploadGlError = 1,
};

struct Texture {
    uint32_t glName = 0;          // 0 until uploaded
    SDL_Surface* image = nullptr; // owned; null when there is none
    ByteString fileName;          // as written in the pool file
    uint8_t mipmap = 0;           // upload builds the full mipmap chain
    uint8_t mask = 0;             // an 8-bit image uploads as alpha, not luminance
    uint8_t grey = 0;             // an 8-bit image stays 8-bit (intensities)
    MipChain mipChain;            // the image's reduced levels, when made ahead of the upload

    Texture() = default;
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    // Decodes the file (texture/image_file.h), normalises it to 8-bit or
    // RGBA and reduces it to the texture limit. 0 on success; -1 on failure,
    // with the refusal's log lines when the file was not decoded (the record
    // is then left as it was).
    int loadImage(const char* fileName, std::ostream* log);
    // Frees the image and any chain made from it.
    void freeImage();
    // Makes the mip chain of an 8-bit image (texture/mip_chain.h), whose
    // narrow levels GLU gets wrong; an upload with mipmaps then hands the
    // chain's levels to GL. Leaves no chain for any other image, nor where
    // GLU must build the levels itself (a side not a power of two).
    void prepareMipChain();
    // Nearest-sample reduction of the current image into a pixel buffer of
    // the given size and format (16.16 fixed-point stepping).
    void rescale(int width, int height, const SDL_PixelFormat* format, void* pixels);
    // Creates the GL texture object once (glName), then reads the GL error
    // state: kTextureUploadOk, or kTextureUploadGlError after reporting a
    // pending error on standard error. A mipmapped image is uploaded level
    // by level from its chain when it has one that GL takes whole, and
    // built by gluBuild2DMipmaps otherwise; the texture is GLU's but for the
    // narrow 8-bit levels GLU gets wrong (texture/mip_chain.h).
    TextureUploadStatus upload();
};
