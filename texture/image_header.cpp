/*
 * Works out an image's width and height from at most 26 bytes at the start of its file. The name's
 * ending is tested first, then the BMP and PNG signatures, and the first match picks the one
 * parser that runs. Each parser checks the number of bytes read before using its fields, so a
 * header cut short gives the same unknown size as a file that cannot be opened. The RGBA limit is
 * a separate test, not applied while reading.
 */
#include "texture/image_header.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace {

// The header bytes read: enough for the size field of every kind below.
constexpr size_t kHeaderBytes = 26;
constexpr int64_t kLargestRgbaPixels = INT32_MAX / 4;

constexpr uint8_t kPngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr size_t kOs2BmpHeaderSize = 12;  // 16-bit sizes; every later header has 32-bit ones

struct Header {
    uint8_t bytes[kHeaderBytes] = {};
    size_t length = 0;
};

uint32_t le16(const uint8_t* at) { return at[0] | (at[1] << 8); }
uint32_t le32(const uint8_t* at) { return le16(at) | (le16(at + 2) << 16); }
uint32_t be32(const uint8_t* at)
{
    return (uint32_t(at[0]) << 24) | (uint32_t(at[1]) << 16) | (uint32_t(at[2]) << 8) | at[3];
}
// Widened before negating, since -2147483648 has no positive 32-bit counterpart.
int64_t magnitude(int32_t value) { return value < 0 ? -int64_t(value) : int64_t(value); }

bool endsWithTga(const char* name)
{
    const size_t length = std::strlen(name);
    if (length < 4)
        return false;
    const char* extension = name + length - 4;
    return extension[0] == '.' && std::tolower(static_cast<unsigned char>(extension[1])) == 't' &&
           std::tolower(static_cast<unsigned char>(extension[2])) == 'g' &&
           std::tolower(static_cast<unsigned char>(extension[3])) == 'a';
}

DeclaredImageSize sized(int64_t width, int64_t height)
{
    DeclaredImageSize size;
    size.known = true;
    size.width = width;
    size.height = height;
    return size;
}

DeclaredImageSize tgaSize(const Header& h)
{
    // The height's last byte is at offset 15.
    if (h.length < 16)
        return {};
    return sized(le16(h.bytes + 12), le16(h.bytes + 14));
}

DeclaredImageSize bmpSize(const Header& h)
{
    if (h.length < 22)
        return {};
    // This kind's height ends at byte 21, so 22 bytes are enough; the 32-bit height below needs
    // 26.
    if (le32(h.bytes + 14) == kOs2BmpHeaderSize)
        return sized(le16(h.bytes + 18), le16(h.bytes + 20));
    if (h.length < 26)
        return {};
    return sized(magnitude(static_cast<int32_t>(le32(h.bytes + 18))),
                 magnitude(static_cast<int32_t>(le32(h.bytes + 22))));
}

DeclaredImageSize pngSize(const Header& h)
{
    if (h.length < 24 || std::memcmp(h.bytes + 12, "IHDR", 4) != 0)
        return {};
    return sized(be32(h.bytes + 16), be32(h.bytes + 20));
}

}  // namespace

DeclaredImageSize readDeclaredImageSize(const char* fileName)
{
    if (fileName == nullptr)
        return {};
    FILE* file = std::fopen(fileName, "rb");
    if (file == nullptr)
        return {};
    Header header;
    // A short read is no error here: length records it for the parsers.
    header.length = std::fread(header.bytes, 1, sizeof header.bytes, file);
    std::fclose(file);

    if (endsWithTga(fileName))
        return tgaSize(header);
    if (header.length >= 2 && header.bytes[0] == 'B' && header.bytes[1] == 'M')
        return bmpSize(header);
    if (header.length >= sizeof kPngSignature &&
        std::memcmp(header.bytes, kPngSignature, sizeof kPngSignature) == 0)
        return pngSize(header);
    return {};
}

bool fitsAsRgba(int64_t width, int64_t height)
{
    if (width <= 0 || height <= 0)
        return true;  // nothing to allocate; whether it is an image is decided elsewhere
    // Dividing avoids overflow in width * height. For height 16384 the quotient is 32767, so width
    // 32768 is refused.
    return width <= kLargestRgbaPixels / height;
}
