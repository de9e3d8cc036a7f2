// Decoding one image file: the file read whole within a bound, its format
// told from its first bytes (or a TGA's name), its header's declared size and
// the data it holds checked, and then that format's own SDL_image reader.
//
// Sections:
//   Header fields and the load log's lines
//   What each format's header declares
//   Run-length TGA packets
//   Reading the file and decoding

#include "texture/image_file.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <mutex>
#include <vector>

#include <sys/stat.h>

#include <SDL.h>
#include <SDL_image.h>

#include "core/text_file.h"

// ---- Header fields and the load log's lines ------------------------------

namespace {

constexpr char kCannotLoadImage[] = "Error: cannot load image '";

// The largest file read: an image at the limit stored at 64 bits a pixel (a
// 16-bit RGBA PNG kept uncompressed), and room for headers and palettes.
constexpr size_t kMaxImageFileBytes = size_t(kMaxImagePixels) * 8 + (size_t(1) << 20);

// The pixel depths SDL converts from. A reader handed a damaged file can
// still return a surface of none of them, or without pixels or area.
constexpr uint8_t kDecodedBitsPerPixel[] = {8, 15, 16, 24, 32};

constexpr uint8_t kPngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// BMP: the file header, then an info header of this many bytes.
constexpr size_t kBmpFileHeaderBytes = 14;
constexpr uint32_t kOs2BmpInfoBytes = 12;  // 16-bit sizes, no compression field
constexpr uint32_t kBmpInfoBytes = 40;     // and every later, longer version
constexpr uint32_t kBmpUncompressed = 0;   // BI_RGB
constexpr uint32_t kBmpBitFields = 3;      // BI_BITFIELDS: uncompressed, masks given
constexpr uint16_t kBmpBitsPerPixel[] = {1, 4, 8, 16, 24, 32};

// TGA: an 18-byte header; image types 1 to 3 raw, 9 to 11 the same run-length.
constexpr size_t kTgaHeaderBytes = 18;
constexpr uint8_t kTgaColourMapped = 1, kTgaTrueColour = 2, kTgaGrey = 3, kTgaRunLength = 8;
constexpr uint8_t kTgaInterleaved = 0xC0, kTgaRightToLeft = 0x10;  // descriptor bits SDL_image refuses
constexpr uint8_t kTgaRepeatPacket = 0x80, kTgaPacketCount = 0x7F;  // count - 1 in the low bits

uint32_t le16(const uint8_t* at) { return at[0] | (at[1] << 8); }
uint32_t le32(const uint8_t* at) { return le16(at) | (le16(at + 2) << 16); }
uint32_t be32(const uint8_t* at)
{
    return (uint32_t(at[0]) << 24) | (uint32_t(at[1]) << 16) | (uint32_t(at[2]) << 8) | at[3];
}

const char* printable(const char* name) { return name != nullptr ? name : ""; }

DecodedImage refused(const char* name)
{
    DecodedImage result;
    result.refusal = std::string(kCannotLoadImage) + printable(name) + "'\n";
    return result;
}

DecodedImage refusedForSize(const char* name, int64_t width, int64_t height)
{
    DecodedImage result = refused(name);
    result.refusal += "  (it declares " + std::to_string(width) + " x " + std::to_string(height) +
                      " pixels; at most " + std::to_string(kMaxImageSide) + " a side and " +
                      std::to_string(kMaxImagePixels) + " in all are loaded)\n";
    return result;
}

bool withinLimit(int64_t width, int64_t height)
{
    return width <= kMaxImageSide && height <= kMaxImageSide && width * height <= kMaxImagePixels;
}

bool endsWithTga(const char* name)
{
    const size_t length = name != nullptr ? std::strlen(name) : 0;
    if (length < 4)
        return false;
    const char* extension = name + length - 4;
    return extension[0] == '.' && std::tolower(static_cast<unsigned char>(extension[1])) == 't' &&
           std::tolower(static_cast<unsigned char>(extension[2])) == 'g' &&
           std::tolower(static_cast<unsigned char>(extension[3])) == 'a';
}

template <typename T, size_t N>
bool oneOf(const T (&values)[N], uint32_t value)
{
    return std::find(std::begin(values), std::end(values), value) != std::end(values);
}

// ---- What each format's header declares ----------------------------------

enum class ImageKind { None, Bmp, Png, Tga };

// What a header says, before any pixel is read.
struct DeclaredImage {
    ImageKind kind = ImageKind::None;  // None: not a kind decoded, or a header cut or unsupported
    int64_t width = 0;
    int64_t height = 0;
    // For an uncompressed payload: the file length its last pixel ends at.
    uint64_t lengthNeeded = 0;
    // For a run-length TGA: where its packets start, and a pixel's bytes.
    bool runLength = false;
    size_t packetsStart = 0;
    uint32_t bytesPerPixel = 0;
};

ImageKind kindOf(const uint8_t* bytes, size_t length, const char* name)
{
    // TGA has no signature: its reader is chosen by the name, and first, as
    // SDL_image itself does.
    if (endsWithTga(name))
        return ImageKind::Tga;
    if (length >= 2 && bytes[0] == 'B' && bytes[1] == 'M')
        return ImageKind::Bmp;
    if (length >= sizeof kPngSignature && std::memcmp(bytes, kPngSignature, sizeof kPngSignature) == 0)
        return ImageKind::Png;
    return ImageKind::None;
}

DeclaredImage declaredBmp(const uint8_t* b, size_t length)
{
    DeclaredImage d;
    if (length < kBmpFileHeaderBytes + kOs2BmpInfoBytes)
        return d;
    const uint32_t pixelsOffset = le32(b + 10);
    const uint32_t infoBytes = le32(b + 14);
    uint32_t bits = 0, compression = kBmpUncompressed, coloursUsed = 0;
    if (infoBytes == kOs2BmpInfoBytes) {
        d.width = le16(b + 18);
        d.height = le16(b + 20);
        bits = le16(b + 24);
    } else {
        if (infoBytes < kBmpInfoBytes || length < kBmpFileHeaderBytes + kBmpInfoBytes)
            return d;
        d.width = static_cast<int32_t>(le32(b + 18));
        // A negative height only means the rows run top to bottom.
        d.height = std::abs(int64_t(static_cast<int32_t>(le32(b + 22))));
        bits = le16(b + 28);
        compression = le32(b + 30);
        coloursUsed = le32(b + 46);
    }
    if (d.width <= 0 || d.height <= 0 || !oneOf(kBmpBitsPerPixel, bits))
        return d;
    if (compression != kBmpUncompressed && !(compression == kBmpBitFields && (bits == 16 || bits == 32)))
        return d;
    // The reader stores every colour the header says is used in a palette
    // of 2^bits entries.
    if (bits <= 8 && coloursUsed > (1u << bits))
        return d;
    d.kind = ImageKind::Bmp;
    if (withinLimit(d.width, d.height)) {
        const uint64_t rowBytes = (uint64_t(d.width) * bits + 31) / 32 * 4;
        d.lengthNeeded = pixelsOffset + rowBytes * uint64_t(d.height);
    }
    return d;
}

DeclaredImage declaredPng(const uint8_t* b, size_t length)
{
    DeclaredImage d;
    if (length < 24 || std::memcmp(b + 12, "IHDR", 4) != 0)
        return d;
    d.width = be32(b + 16);
    d.height = be32(b + 20);
    if (d.width > 0 && d.height > 0)
        d.kind = ImageKind::Png;
    return d;
}

DeclaredImage declaredTga(const uint8_t* b, size_t length)
{
    DeclaredImage d;
    if (length < kTgaHeaderBytes)
        return d;
    const uint32_t idBytes = b[0], mapType = b[1], type = b[2];
    const uint32_t mapEntries = le16(b + 5), mapBits = b[7];
    const uint32_t bits = b[16], descriptor = b[17];
    d.width = le16(b + 12);
    d.height = le16(b + 14);
    d.runLength = (type & kTgaRunLength) != 0;
    const uint32_t base = type & ~uint32_t(kTgaRunLength);
    const bool kindOk = (base == kTgaColourMapped && mapType == 1 && bits == 8 && mapEntries <= 256) ||
                        (base == kTgaTrueColour && (bits == 15 || bits == 16 || bits == 24 || bits == 32)) ||
                        (base == kTgaGrey && bits == 8);
    if (!kindOk || type > (kTgaGrey | kTgaRunLength) || mapType > 1 ||
        (descriptor & (kTgaInterleaved | kTgaRightToLeft)) != 0 || d.width == 0 || d.height == 0)
        return d;
    d.kind = ImageKind::Tga;
    d.bytesPerPixel = (bits + 7) / 8;
    const uint64_t mapBytes = mapType == 1 ? uint64_t(mapEntries) * ((mapBits + 7) / 8) : 0;
    const uint64_t pixelsStart = kTgaHeaderBytes + idBytes + mapBytes;
    if (d.runLength) {
        d.packetsStart = static_cast<size_t>(pixelsStart);
        d.lengthNeeded = pixelsStart;  // the colour map at least; the packets are walked
    } else {
        d.lengthNeeded = pixelsStart + uint64_t(d.width) * uint64_t(d.height) * d.bytesPerPixel;
    }
    return d;
}

DeclaredImage declaredImage(const uint8_t* bytes, size_t length, const char* name)
{
    switch (kindOf(bytes, length, name)) {
    case ImageKind::Bmp: return declaredBmp(bytes, length);
    case ImageKind::Png: return declaredPng(bytes, length);
    case ImageKind::Tga: return declaredTga(bytes, length);
    case ImageKind::None: break;
    }
    return {};
}

// ---- Run-length TGA packets ----------------------------------------------

// Whether the packets from `at` give every one of `pixels` pixels: each
// packet is a count byte, then one pixel repeated (top bit set) or that many
// pixels. Runs may cross rows, as the reader lets them; it reads a raw run
// only as far as the image goes.
bool runLengthPixelsPresent(const uint8_t* bytes, size_t length, size_t at, uint64_t pixels,
                            uint32_t bytesPerPixel)
{
    uint64_t given = 0;
    while (given < pixels) {
        if (at >= length)
            return false;
        const uint8_t packet = bytes[at++];
        const uint64_t count = std::min<uint64_t>((packet & kTgaPacketCount) + 1, pixels - given);
        const uint64_t dataBytes = (packet & kTgaRepeatPacket) ? bytesPerPixel : count * bytesPerPixel;
        if (length - at < dataBytes)
            return false;
        at += static_cast<size_t>(dataBytes);
        given += count;
    }
    return true;
}

// ---- Reading the file and decoding ---------------------------------------

bool isDecodedImage(const SDL_Surface* surface)
{
    const SDL_PixelFormat* format = surface->format;
    if (format == nullptr || surface->pixels == nullptr || surface->w <= 0 || surface->h <= 0 ||
        !withinLimit(surface->w, surface->h))
        return false;
    if (!oneOf(kDecodedBitsPerPixel, format->BitsPerPixel))
        return false;
    return format->BytesPerPixel == (format->BitsPerPixel + 7) / 8 &&
           surface->pitch >= surface->w * format->BytesPerPixel;
}

SDL_Surface* runReader(ImageKind kind, const uint8_t* bytes, size_t length)
{
    // The PNG reader sets its library up on first use; images may be decoded
    // on several threads at once, so that happens once, before any of them.
    static std::once_flag pngReaderReady;
    if (kind == ImageKind::Png)
        std::call_once(pngReaderReady, [] { IMG_Init(IMG_INIT_PNG); });
    SDL_RWops* source = SDL_RWFromConstMem(bytes, static_cast<int>(length));
    if (source == nullptr)
        return nullptr;
    SDL_Surface* surface = nullptr;
    switch (kind) {
    case ImageKind::Bmp: surface = IMG_LoadBMP_RW(source); break;
    case ImageKind::Png: surface = IMG_LoadPNG_RW(source); break;
    case ImageKind::Tga: surface = IMG_LoadTGA_RW(source); break;
    case ImageKind::None: break;
    }
    SDL_RWclose(source);
    return surface;
}

// The whole file, or false when it is no regular file, cannot be read or is
// longer than any image the loader takes.
bool readWholeFile(const char* fileName, std::vector<uint8_t>& bytes)
{
    FILE* file = openRegularFile(fileName, "rb");
    if (file == nullptr)
        return false;
    struct stat info;
    bool ok = fstat(fileno(file), &info) == 0 && info.st_size >= 0 &&
              uint64_t(info.st_size) <= kMaxImageFileBytes;
    if (ok) {
        bytes.resize(static_cast<size_t>(info.st_size));
        ok = std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size() &&
             std::fgetc(file) == EOF;  // nor did it grow since
    }
    std::fclose(file);
    return ok;
}

}  // namespace

DecodedImage decodeImageBytes(const uint8_t* bytes, size_t length, const char* name)
{
    const DeclaredImage declared = declaredImage(bytes, length, name);
    if (declared.kind == ImageKind::None)
        return refused(name);
    if (!withinLimit(declared.width, declared.height))
        return refusedForSize(name, declared.width, declared.height);
    if (declared.lengthNeeded > length)
        return refused(name);
    if (declared.runLength &&
        !runLengthPixelsPresent(bytes, length, declared.packetsStart,
                                uint64_t(declared.width) * uint64_t(declared.height), declared.bytesPerPixel))
        return refused(name);

    SDL_Surface* surface = runReader(declared.kind, bytes, length);
    if (surface == nullptr || !isDecodedImage(surface)) {
        if (surface != nullptr)
            SDL_FreeSurface(surface);
        return refused(name);
    }
    DecodedImage result;
    result.surface = surface;
    return result;
}

DecodedImage decodeImageFile(const char* fileName)
{
    std::vector<uint8_t> bytes;
    if (fileName == nullptr || !readWholeFile(fileName, bytes))
        return refused(fileName);
    return decodeImageBytes(bytes.data(), bytes.size(), fileName);
}
