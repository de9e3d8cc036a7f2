// The texture pool: its file read record by record, the status table the
// load log is written from, and the upload of every texture.
//
// Sections:
//   Reading helpers
//   Records and the load report
//   Load
//   Upload

#include "texture/texture_pool.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <new>
#include <ostream>

#include <SDL.h>

#include "core/cexception.h"
#include "core/text_file.h"

// ---- Reading helpers -----------------------------------------------------

namespace {

constexpr size_t kPoolLineSize = 1024;  // a line holds at most 1023 characters
constexpr const char* kTokenSeparators = ", \n";

// Records are made as texture lines are actually read, never all at once
// from the count alone, so a count far beyond the file's length ends in -4
// instead of an impossible allocation. This is the first block's size.
constexpr uint32_t kFirstRecordBlock = 16;

// The count on line 1: white space, an optional sign, digits; anything after
// is ignored. A negative count asks for an impossible number of records and
// is read as no count at all; one beyond 32 bits saturates (and then fails
// with -4 when the file runs out of lines).
uint32_t parseCount(const char* line)
{
    while (std::isspace(static_cast<unsigned char>(*line)))
        ++line;
    bool negative = false;
    if (*line == '+' || *line == '-')
        negative = *line++ == '-';
    uint64_t value = 0;
    for (; std::isdigit(static_cast<unsigned char>(*line)); ++line) {
        value = value * 10 + static_cast<uint64_t>(*line - '0');
        if (value > UINT32_MAX)
            value = UINT32_MAX + uint64_t(1);  // keep it saturated, avoid overflow
    }
    if (negative)
        return 0;
    return value > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(value);
}

// The next token of a ", \n"-separated line, in place: the separator after
// it is overwritten with 0. Null when the line has no further token.
char* nextToken(char*& cursor)
{
    cursor += std::strspn(cursor, kTokenSeparators);
    if (*cursor == '\0')
        return nullptr;
    char* token = cursor;
    cursor += std::strcspn(cursor, kTokenSeparators);
    if (*cursor != '\0')
        *cursor++ = '\0';
    return token;
}

// Sets the flag a token names; false for any other token.
bool applyFlag(Texture& record, const char* token)
{
    if (std::strcmp(token, "mipmap") == 0)
        record.mipmap = 1;
    else if (std::strcmp(token, "mask") == 0)
        record.mask = 1;
    else if (std::strcmp(token, "grey") == 0 || std::strcmp(token, "gray") == 0)
        record.grey = 1;
    else
        return false;
    return true;
}

// Records hold no GL object while the pool is being read, so moving one is
// handing over its image, name and flags.
void moveRecord(Texture& to, Texture& from)
{
    to.glName = from.glName;
    to.image = from.image;
    to.fileName.assign(from.fileName.text());
    to.mipmap = from.mipmap;
    to.mask = from.mask;
    to.grey = from.grey;
    from.glName = 0;
    from.image = nullptr;
}

// Makes room for more records: the block doubles, never past the count the
// file asked for, so a complete load ends with a block of exactly that size.
uint32_t growRecords(TexturePool& pool, uint32_t capacity, uint32_t wanted)
{
    uint32_t grown = capacity == 0 ? kFirstRecordBlock : capacity * 2;
    if (grown < capacity || grown > wanted)  // overflow or past the count
        grown = wanted;
    Texture* block = guarded(new (std::nothrow) Texture[grown]);
    for (uint32_t i = 0; i < pool.count; ++i)
        moveRecord(block[i], pool.records[i]);
    delete[] pool.records;
    pool.records = block;
    return grown;
}

const TexturePoolStatusText* findStatusText(int code)
{
    for (const TexturePoolStatusText& row : kTexturePoolStatusTexts)
        if (row.code == code)
            return &row;
    return nullptr;
}

}  // namespace

// ---- Records and the load report -----------------------------------------

TexturePool::~TexturePool()
{
    delete[] records;
}

void TexturePool::resize(uint32_t newCount)
{
    delete[] records;
    records = nullptr;
    count = 0;
    if (newCount != 0)
        records = guarded(new (std::nothrow) Texture[newCount]);
    count = newCount;
}

void TexturePool::report(int code, const char* name, std::ostream* log)
{
    if (log == nullptr)
        return;
    const TexturePoolStatusText* row = findStatusText(code);
    if (row == nullptr)
        *log << (code < 0 ? kUndefinedWarning : kUndefinedError);
    else if (row->nameFollows)
        *log << row->text << (name != nullptr ? name : "") << '\'';
    else
        *log << row->text;
    *log << '\n' << std::flush;
}

// ---- Load ----------------------------------------------------------------

int TexturePool::load(const char* name, std::ostream* log)
{
    FILE* file = openRegularFile(name, "rt");
    if (file == nullptr) {
        report(kTexturePoolCannotOpen, name, log);
        return kTexturePoolCannotOpen;
    }
    // Closes the file; a failed close replaces the outcome.
    auto finish = [&](int status) {
        if (std::fclose(file) != 0)
            status = kTexturePoolCannotClose;
        report(status, name, log);
        return status;
    };

    char line[kPoolLineSize];
    if (!readLine(file, line, sizeof line))
        return finish(kTexturePoolNoFirstLine);
    const uint32_t wanted = parseCount(line);
    if (wanted == 0)
        return finish(kTexturePoolNoCount);

    resize(0);
    uint32_t capacity = 0;
    for (uint32_t i = 0; i < wanted; ++i) {
        if (!readLine(file, line, sizeof line))
            return finish(std::feof(file) ? kTexturePoolTooFewLines : kTexturePoolReadError);
        if (i == capacity)
            capacity = growRecords(*this, capacity, wanted);
        count = i + 1;
        Texture& record = records[i];

        char* cursor = line;
        const char* imageName = nextToken(cursor);
        const int imageStatus = record.loadImage(imageName != nullptr ? imageName : "", log);
        if (imageStatus != 0) {
            if (std::fclose(file) != 0) {
                report(kTexturePoolCannotClose, name, log);
                return kTexturePoolCannotClose;
            }
            return imageStatus * 100;  // kTexturePoolImageFailed
        }
        while (const char* token = nextToken(cursor)) {
            if (!applyFlag(record, token)) {
                std::fclose(file);
                report(kTexturePoolUnknownFlag, token, log);
                return kTexturePoolUnknownFlag;
            }
        }
        if (record.image->format->BytesPerPixel == 1 && !record.grey) {
            SDL_Surface* converted = SDL_ConvertSurface(
                record.image, const_cast<SDL_PixelFormat*>(&Rgba8888Format), 0);
            if (converted == nullptr) {
                std::fclose(file);
                return kTexturePoolConversionFailed;
            }
            SDL_FreeSurface(record.image);
            record.image = converted;
        }
    }
    count = wanted;
    if (std::fclose(file) != 0) {
        report(kTexturePoolCannotClose, name, log);
        return kTexturePoolCannotClose;
    }
    fileName.assign(name);
    report(kTexturePoolOk, name, log);
    return kTexturePoolOk;
}

// ---- Upload --------------------------------------------------------------

TextureUploadStatus TexturePool::uploadAll()
{
    for (uint32_t i = 0; i < count; ++i) {
        const TextureUploadStatus status = records[i].upload();
        if (status != kTextureUploadOk)
            return status;
    }
    return kTextureUploadOk;
}

void TexturePool::forgetGlNames()
{
    for (uint32_t i = 0; i < count; ++i)
        records[i].glName = 0;
}
