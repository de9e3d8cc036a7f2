/*
 * Builds a whole PNG in memory and writes it to disk in one call. The pixel rows, each led by a
 * filter byte, are wrapped as a zlib stream, and that stream becomes the data of one chunk between
 * the header and end chunks. Two checksums apply: Adler-32 over the raw rows inside the stream,
 * and CRC-32 over each chunk around it.
 */
#include "png_writer.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr size_t kStoredBlockMax = 65535;  // a stored block's length is 16 bits
constexpr uint8_t kColourTypeRgb = 2;

// Inverting on entry and again on exit lets an earlier result be passed as `crc` to continue the
// sum over more data.
uint32_t crc32(const uint8_t* data, size_t length, uint32_t crc = 0)
{
    static uint32_t table[256];
    static bool tableReady = false;
    if (!tableReady) {
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[n] = c;
        }
        tableReady = true;
    }
    crc = ~crc;
    for (size_t i = 0; i < length; ++i)
        crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

// Reducing after each byte keeps both sums below 65521, so each fits its 16-bit half of the
// result.
uint32_t adler32(const std::vector<uint8_t>& data)
{
    constexpr uint32_t kModulus = 65521;
    uint32_t a = 1, b = 0;
    for (uint8_t byte : data) {
        a = (a + byte) % kModulus;
        b = (b + a) % kModulus;
    }
    return (b << 16) | a;
}

void putBigEndian(std::vector<uint8_t>& out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(uint8_t(value >> shift));
}

void putChunk(std::vector<uint8_t>& out, const char type[4], const std::vector<uint8_t>& data)
{
    // The length counts the data alone, while the CRC also covers the four type bytes; an empty
    // chunk still gets a CRC.
    putBigEndian(out, uint32_t(data.size()));
    const size_t typeAt = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    putBigEndian(out, crc32(out.data() + typeAt, data.size() + 4));
}

// A zlib stream of stored deflate blocks.
std::vector<uint8_t> storedZlib(const std::vector<uint8_t>& raw)
{
    std::vector<uint8_t> out = {0x78, 0x01};  // deflate, 32K window, no dictionary
    size_t at = 0;
    // Testing at the end gives even empty input its one final block. An 800x600 picture has 600
    // rows of 2401 bytes, 1440600 in all: 21 full blocks and a last one of 64365.
    do {
        const size_t length = std::min(kStoredBlockMax, raw.size() - at);
        const bool last = at + length == raw.size();
        out.push_back(last ? 1 : 0);  // BFINAL, BTYPE 00 (stored)
        // Deflate wants the length low byte first, then its complement, unlike the big-endian PNG
        // fields.
        out.push_back(uint8_t(length));
        out.push_back(uint8_t(length >> 8));
        out.push_back(uint8_t(~length));
        out.push_back(uint8_t(~length >> 8));
        out.insert(out.end(), raw.begin() + long(at), raw.begin() + long(at + length));
        at += length;
    } while (at < raw.size());
    putBigEndian(out, adler32(raw));
    return out;
}

}  // namespace

bool writePng(const char* path, int width, int height, const uint8_t* rgb)
{
    if (width <= 0 || height <= 0)
        return false;
    const size_t rowBytes = size_t(width) * 3;
    std::vector<uint8_t> raw;
    raw.reserve((rowBytes + 1) * size_t(height));
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);  // filter type None
        const uint8_t* row = rgb + rowBytes * size_t(y);
        raw.insert(raw.end(), row, row + rowBytes);
    }

    std::vector<uint8_t> header;
    putBigEndian(header, uint32_t(width));
    putBigEndian(header, uint32_t(height));
    header.insert(header.end(), {8, kColourTypeRgb, 0, 0, 0});  // depth, colour, deflate, filter, no interlace

    std::vector<uint8_t> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    putChunk(file, "IHDR", header);
    putChunk(file, "IDAT", storedZlib(raw));
    putChunk(file, "IEND", {});

    std::FILE* out = std::fopen(path, "wb");
    if (!out)
        return false;
    const bool written = std::fwrite(file.data(), 1, file.size(), out) == file.size();
    // Closing comes first so that it happens even after a short write; it also flushes, so a full
    // disk may show only here.
    return std::fclose(out) == 0 && written;
}
