// One texture: its image loaded and converted through SDL, rescaled to the
// sizes GL takes, and uploaded (with mipmaps where its flags ask).
//
// Sections:
//   Pixel formats and pixel helpers
//   Loading an image
//   Rescaling
//   Upload

#include "texture/texture.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <ostream>

#include <GL/gl.h>
#include <GL/glu.h>
#include <SDL.h>

#include "core/text_file.h"
#include "gl/gl_state_cache.h"
#include "gl/render_device.h"
#include "texture/image_file.h"

// ---- Pixel formats and pixel helpers -------------------------------------

const SDL_PixelFormat Rgba8888Format = {
    nullptr,                                        // palette
    32, 4,                                          // bits, bytes per pixel
    0, 0, 0, 0,                                     // R, G, B, A loss
    0, 8, 16, 24,                                   // R, G, B, A shift
    0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000, // R, G, B, A mask
    0,                                              // colour key
    0,                                              // surface alpha
};

namespace {

// SDL 1.2 takes formats as non-const pointers but only reads them.
SDL_PixelFormat* rgbaFormat() { return const_cast<SDL_PixelFormat*>(&Rgba8888Format); }

Uint32 readPixel(const Uint8* at, int bytesPerPixel)
{
    switch (bytesPerPixel) {
    case 1: return *at;
    case 2: return *reinterpret_cast<const Uint16*>(at);
    case 3: return at[0] | (at[1] << 8) | (at[2] << 16);  // little-endian
    default: return *reinterpret_cast<const Uint32*>(at);
    }
}

void writePixel(Uint8* at, int bytesPerPixel, Uint32 value)
{
    switch (bytesPerPixel) {
    case 1: *at = static_cast<Uint8>(value); break;
    case 2: *reinterpret_cast<Uint16*>(at) = static_cast<Uint16>(value); break;
    case 3:
        at[0] = static_cast<Uint8>(value);
        at[1] = static_cast<Uint8>(value >> 8);
        at[2] = static_cast<Uint8>(value >> 16);
        break;
    default: *reinterpret_cast<Uint32*>(at) = value; break;
    }
}

// A new 8-bit surface starts with an all-black palette; giving it the
// source's palette lets every colour of a reduced paletted image map back
// onto itself instead of collapsing to black.
void copyPalette(const SDL_Surface* from, SDL_Surface* to)
{
    const SDL_Palette* source = from->format->palette;
    if (source == nullptr || to->format->palette == nullptr)
        return;
    SDL_SetColors(to, source->colors, 0, source->ncolors);
}

struct UploadFormat {
    GLint internalFormat;
    GLenum format;
};

UploadFormat uploadFormatFor(const SDL_Surface* image, bool mask)
{
    if (image->format->BytesPerPixel == 1)
        return mask ? UploadFormat{GL_ALPHA, GL_ALPHA} : UploadFormat{GL_LUMINANCE, GL_LUMINANCE};
    return UploadFormat{GL_RGBA, GL_RGBA};
}

}  // namespace

// ---- Loading an image ----------------------------------------------------

Texture::~Texture()
{
    if (image != nullptr) {
        glDeleteTextures(1, &glName);
        SDL_FreeSurface(image);
    }
}

void Texture::freeImage()
{
    if (image != nullptr) {
        SDL_FreeSurface(image);
        image = nullptr;
    }
    mipChain.clear();
}

void Texture::prepareMipChain()
{
    mipChain.clear();
    // Only an 8-bit image needs one: GLU builds every other image's levels
    // right, and as fast on the GL thread as a chain made ahead would.
    if (image == nullptr || image->format->BytesPerPixel != 1)
        return;
    const bool locked = SDL_MUSTLOCK(image) && SDL_LockSurface(image) == 0;
    buildMipChain(static_cast<const uint8_t*>(image->pixels), image->w, image->h,
                  image->format->BytesPerPixel, mipChain);
    if (locked)
        SDL_UnlockSurface(image);
}

int Texture::loadImage(const char* name, std::ostream* log)
{
    DecodedImage decoded = decodeImageFile(name);
    if (decoded.surface == nullptr) {
        if (log != nullptr)
            *log << decoded.refusal << std::flush;
        return -1;
    }
    freeImage();  // and the old image's chain

    if (decoded.surface->format->BytesPerPixel == 1) {
        image = decoded.surface;  // the pool decides about 8-bit images once it knows the flags
    } else {
        image = SDL_ConvertSurface(decoded.surface, rgbaFormat(), 0);
        SDL_FreeSurface(decoded.surface);
        if (image == nullptr)
            return -1;
    }

    const int width = std::min<int>(image->w, renderDevice.maxTextureWidth);
    const int height = std::min<int>(image->h, renderDevice.maxTextureHeight);
    if (width != image->w || height != image->h) {
        const SDL_PixelFormat* format = image->format;
        SDL_Surface* reduced = SDL_CreateRGBSurface(0, width, height, format->BitsPerPixel,
                                                    format->Rmask, format->Gmask, format->Bmask,
                                                    format->Amask);
        if (reduced == nullptr)
            return -1;
        copyPalette(image, reduced);
        rescale(width, height, reduced->format, reduced->pixels);
        SDL_FreeSurface(image);
        image = reduced;
    }

    fileName.assign(name);
    return 0;
}

// ---- Rescaling -----------------------------------------------------------

void Texture::rescale(int width, int height, const SDL_PixelFormat* format, void* pixels)
{
    if (image == nullptr || width <= 0 || height <= 0)
        return;
    SDL_PixelFormat* destinationFormat = const_cast<SDL_PixelFormat*>(format);
    const int sourceBytes = image->format->BytesPerPixel;
    const int destinationBytes = format->BytesPerPixel;
    // Rows of the destination are packed as SDL packs a new surface's rows.
    const int destinationPitch = ((width * destinationBytes) + 3) & ~3;

    // 16.16 fixed-point source steps per destination pixel and row.
    const Uint32 stepX = static_cast<Uint32>((static_cast<Uint64>(image->w) << 16) / width);
    const Uint32 stepY = static_cast<Uint32>((static_cast<Uint64>(image->h) << 16) / height);

    const bool locked = SDL_MUSTLOCK(image) && SDL_LockSurface(image) == 0;
    const Uint8* source = static_cast<const Uint8*>(image->pixels);
    Uint8* destinationRow = static_cast<Uint8*>(pixels);
    Uint32 sourceY = 0;
    for (int y = 0; y < height; ++y, sourceY += stepY, destinationRow += destinationPitch) {
        const Uint8* sourceRow = source + (sourceY >> 16) * image->pitch;
        Uint8* destination = destinationRow;
        Uint32 sourceX = 0;
        for (int x = 0; x < width; ++x, sourceX += stepX, destination += destinationBytes) {
            Uint8 r, g, b;
            SDL_GetRGB(readPixel(sourceRow + (sourceX >> 16) * sourceBytes, sourceBytes),
                       image->format, &r, &g, &b);
            writePixel(destination, destinationBytes, SDL_MapRGB(destinationFormat, r, g, b));
        }
    }
    if (locked)
        SDL_UnlockSurface(image);
}

// ---- Upload --------------------------------------------------------------

namespace {

// GLU first asks GL, through the proxy texture, whether level 1 and all the
// levels after it fit, and shrinks the image until they do. A chain is
// uploaded only where GLU would find that they fit at once; the asking is
// the same, so GL's state ends the same.
bool levelsFitAsTheyAre(const UploadFormat& chosen, int width, int height)
{
    glTexImage2D(GL_PROXY_TEXTURE_2D, 1, chosen.internalFormat, std::max(1, width / 2),
                 std::max(1, height / 2), 0, chosen.format, GL_UNSIGNED_BYTE, nullptr);
    GLint proxyWidth = 0;
    glGetTexLevelParameteriv(GL_PROXY_TEXTURE_2D, 1, GL_TEXTURE_WIDTH, &proxyWidth);
    return proxyWidth != 0;
}

void uploadChain(const UploadFormat& chosen, const SDL_Surface* image, const MipChain& chain)
{
    glTexImage2D(GL_TEXTURE_2D, 0, chosen.internalFormat, image->w, image->h, 0, chosen.format,
                 GL_UNSIGNED_BYTE, image->pixels);
    GLint level = 1;
    for (const MipLevel& reduced : chain.levels)
        glTexImage2D(GL_TEXTURE_2D, level++, chosen.internalFormat, reduced.width, reduced.height,
                     0, chosen.format, GL_UNSIGNED_BYTE, chain.pixels(reduced));
}

}  // namespace

TextureUploadStatus Texture::upload()
{
    if (image != nullptr && glName == 0) {
        glGenTextures(1, &glName);
        bindTextureForUpload(glName);
        const UploadFormat chosen = uploadFormatFor(image, mask != 0);
        if (mipmap && mipChain.madeFor(image->w, image->h, image->format->BytesPerPixel) &&
            levelsFitAsTheyAre(chosen, image->w, image->h))
            uploadChain(chosen, image, mipChain);
        else if (mipmap)
            gluBuild2DMipmaps(GL_TEXTURE_2D, chosen.internalFormat, image->w, image->h,
                              chosen.format, GL_UNSIGNED_BYTE, image->pixels);
        else
            glTexImage2D(GL_TEXTURE_2D, 0, chosen.internalFormat, image->w, image->h, 0,
                         chosen.format, GL_UNSIGNED_BYTE, image->pixels);
    }
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR) {
        renderDevice.reportGlError(error);
        return kTextureUploadGlError;
    }
    return kTextureUploadOk;
}
