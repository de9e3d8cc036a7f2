// The texture pool: its file read record by record, its images decoded in
// parallel, the status table the load log is written from, and the upload
// of every texture (on the GL thread, in the pool's order).
//
// Sections:
//   Reading helpers
//   Records and the load report
//   Load
//   Upload

#include "texture/texture_pool.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <SDL.h>
#include <SDL_thread.h>
#include <pthread.h>

#include "core/cexception.h"
#include "core/text_file.h"
#include "core/worker_threads.h"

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
    to.mipChain = std::move(from.mipChain);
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

namespace {

// One texture line as read, before and after its image is decoded: the
// decoding runs away from the file's reading, possibly on a worker thread,
// and what it logged is kept here to be written in the pool's order.
struct PendingImage {
    std::string imageName;
    std::string badFlag;         // the first token that is no flag, if any
    bool flagFailed = false;
    int imageStatus = 0;         // loadImage's
    bool conversionFailed = false;
    std::string logText;         // what loadImage logged
    std::exception_ptr thrown;   // what decoding threw, to be thrown on at its turn
};

// An 8-bit image not flagged grey becomes RGBA; false when that fails.
bool convertUnlessGrey(Texture& record)
{
    if (record.image->format->BytesPerPixel != 1 || record.grey)
        return true;
    SDL_Surface* converted =
        SDL_ConvertSurface(record.image, const_cast<SDL_PixelFormat*>(&Rgba8888Format), 0);
    if (converted == nullptr)
        return false;
    SDL_FreeSurface(record.image);
    record.image = converted;
    return true;
}

// Decodes, reduces and converts one record's image as the loader always has,
// then makes its mip chain where it is to have mipmaps, so that the GL
// thread only uploads; touches nothing but the record and its pending entry.
void decodeImage(Texture& record, PendingImage& pending, bool logging)
{
    try {
        std::ostringstream out;
        pending.imageStatus = record.loadImage(pending.imageName.c_str(), logging ? &out : nullptr);
        pending.logText = out.str();
        if (pending.imageStatus == 0 && !pending.flagFailed)
            pending.conversionFailed = !convertUnlessGrey(record);
        if (pending.imageStatus == 0 && !pending.flagFailed && !pending.conversionFailed && record.mipmap)
            record.prepareMipChain();
    } catch (...) {
        pending.thrown = std::current_exception();
    }
}

// Every record's image, on up to kMostDecodeThreads threads (this one among
// them) taking the next undecoded record in turn; on this thread alone, in
// order, when the worker threads are off or cannot be had.
//
// The helpers are SDL's own threads: SDL 1.2 keeps an error message per
// thread only for threads it made (all others share one), and its BMP
// decoder judges a file by that message, so a damaged image decoded on one
// thread must not make a sound one fail on another. SDL's threads also block
// the termination signals, which stay with the thread that waits for them.
constexpr unsigned kMostDecodeThreads = 8;
// What tools such as top and perf show for the helpers.
constexpr char kDecodeThreadName[] = "morva-decode";

struct DecodeWork {
    Texture* records;
    std::vector<PendingImage>* pending;
    bool logging;
    std::atomic<size_t> next{0};

    void run()
    {
        for (size_t i = next++; i < pending->size(); i = next++)
            decodeImage(records[i], (*pending)[i], logging);
    }
    static int runOnHelper(void* work)
    {
        pthread_setname_np(pthread_self(), kDecodeThreadName);
        static_cast<DecodeWork*>(work)->run();
        return 0;
    }
};

void decodeImages(Texture* records, std::vector<PendingImage>& pending, bool logging)
{
    DecodeWork work{records, &pending, logging, {0}};
    std::vector<SDL_Thread*> helpers;
    if (workerThreadsAllowed() && pending.size() > 1) {
        const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
        const size_t wanted = std::min<size_t>({cores, kMostDecodeThreads, pending.size()}) - 1;
        for (size_t t = 0; t < wanted; ++t) {
            SDL_Thread* helper = SDL_CreateThread(&DecodeWork::runOnHelper, &work);
            if (helper == nullptr)
                break;  // the threads there are (this one at least) do the rest
            helpers.push_back(helper);
        }
    }
    work.run();
    for (SDL_Thread* helper : helpers)
        SDL_WaitThread(helper, nullptr);
}

}  // namespace

void TexturePool::dropRecordsAfter(uint32_t last)
{
    for (uint32_t i = last + 1; i < count; ++i) {
        Texture& record = records[i];
        record.freeImage();
        record.fileName.assign("");
        record.mipmap = record.mask = record.grey = 0;
    }
    count = last + 1;
}

// The file is read first, line by line, noting each line's image name and
// flags; then the images are decoded (in parallel where worker threads may
// run); then the outcome is told in the file's order, exactly as reading,
// decoding and checking each line in turn would tell it: a line's image
// failure before its flags, and both before anything a later line holds.
TexturePoolStatus TexturePool::load(const char* name, std::ostream* log)
{
    FILE* file = openRegularFile(name, kDataFileMode);
    if (file == nullptr) {
        report(kTexturePoolCannotOpen, name, log);
        return kTexturePoolCannotOpen;
    }
    // Closes the file; a failed close replaces the outcome.
    auto finish = [&](TexturePoolStatus status) {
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
    std::vector<PendingImage> pending;
    TexturePoolStatus lineStatus = kTexturePoolOk;  // how reading the texture lines ended
    for (uint32_t i = 0; i < wanted; ++i) {
        if (!readLine(file, line, sizeof line)) {
            lineStatus = std::feof(file) ? kTexturePoolTooFewLines : kTexturePoolReadError;
            break;
        }
        if (i == capacity)
            capacity = growRecords(*this, capacity, wanted);
        count = i + 1;
        pending.emplace_back();
        PendingImage& entry = pending.back();
        char* cursor = line;
        const char* imageName = nextToken(cursor);
        entry.imageName = imageName != nullptr ? imageName : "";
        while (const char* token = nextToken(cursor)) {
            if (!applyFlag(records[i], token)) {
                entry.flagFailed = true;
                entry.badFlag = token;
                break;
            }
        }
        // Nothing after a line that fails is ever looked at.
        if (entry.flagFailed)
            break;
    }

    decodeImages(records, pending, log != nullptr);

    for (uint32_t i = 0; i < pending.size(); ++i) {
        const PendingImage& entry = pending[i];
        // A failing line is the last one a line-by-line load would have seen.
        if (entry.thrown || entry.imageStatus != 0 || entry.flagFailed || entry.conversionFailed)
            dropRecordsAfter(i);
        if (entry.thrown) {
            std::fclose(file);
            std::rethrow_exception(entry.thrown);
        }
        if (log != nullptr && !entry.logText.empty())
            *log << entry.logText << std::flush;
        if (entry.imageStatus != 0) {
            if (std::fclose(file) != 0) {
                report(kTexturePoolCannotClose, name, log);
                return kTexturePoolCannotClose;
            }
            return kTexturePoolImageFailed;  // loadImage gives only -1 for a failure
        }
        if (entry.flagFailed) {
            std::fclose(file);
            report(kTexturePoolUnknownFlag, entry.badFlag.c_str(), log);
            return kTexturePoolUnknownFlag;
        }
        if (entry.conversionFailed) {
            std::fclose(file);
            return kTexturePoolConversionFailed;
        }
    }
    if (lineStatus != kTexturePoolOk)
        return finish(lineStatus);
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
