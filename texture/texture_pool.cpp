// The texture pool: its file read record by record, its images decoded in
// parallel, the status table the load log is written from, and the upload
// of every texture (on the GL thread, in the pool's order).
//
// Sections:
//   Reading helpers
//   Records and the load report
//   Load
//   Prefetch
//   Upload

#include "texture/texture_pool.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <new>
#include <ostream>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include <SDL.h>
#include <SDL_thread.h>
#include <sys/stat.h>

#include "core/cexception.h"
#include "core/heap_warmup.h"
#include "core/text_file.h"
#include "core/worker_threads.h"
#include "texture/texture_prefetch.h"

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
void decodeImage(Texture& record, PendingImage& pending, bool logging, const std::string* directory,
                 TexturePrefetch* prefetch)
{
    try {
        // A prefetched image decoded cleanly with these flags: nothing to log.
        if (prefetch != nullptr && !pending.flagFailed && prefetch->take(pending.imageName.c_str(), record))
            return;
        std::ostringstream out;
        pending.imageStatus =
            record.loadImage(pending.imageName.c_str(), logging ? &out : nullptr, directory);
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

struct DecodeWork {
    Texture* records;
    std::vector<PendingImage>* pending;
    bool logging;
    const std::string* directory;  // where the files are opened from; null: here
    TexturePrefetch* prefetch;      // images decoded ahead, or null
    std::atomic<size_t> next{0};

    void run()
    {
        for (size_t i = next++; i < pending->size(); i = next++)
            decodeImage(records[i], (*pending)[i], logging, directory, prefetch);
    }
    static int runOnHelper(void* work)
    {
        static_cast<DecodeWork*>(work)->run();
        return 0;
    }
};

void decodeImages(Texture* records, std::vector<PendingImage>& pending, bool logging,
                  const std::string* directory, TexturePrefetch* prefetch,
                  unsigned mostThreads = kMostDecodeThreads)
{
    DecodeWork work{records, &pending, logging, directory, prefetch, {0}};
    std::vector<SDL_Thread*> helpers;
    if (workerThreadsAllowed() && pending.size() > 1) {
        const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
        const size_t wanted = std::min<size_t>({cores, mostThreads, pending.size()}) - 1;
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
TexturePoolStatus TexturePool::load(const char* name, std::ostream* log, TexturePrefetch* prefetch)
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

    decodeImages(records, pending, log != nullptr, nullptr, prefetch);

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

// ---- Prefetch ------------------------------------------------------------

namespace {

// What the GL will allocate for a decoded image, at most four bytes a texel,
// a third more with mipmaps, and room for the driver's own rounding.
constexpr size_t kStorageSlackPerTexture = size_t(64) << 10;
// The heap warmed for it: the driver allocates about as much again while it
// copies the levels in, and its own start takes some of the warmed heap
// before the upload begins (measured with llvmpipe: twice the storage and
// 4 MiB leave the scene's upload without a page fault of its own).
constexpr size_t kWarmUpPerStorageByte = 2;
constexpr size_t kWarmUpForTheDriver = size_t(4) << 20;
// Threads a prefetch decodes on, itself among them: it has the GL driver's
// whole start to finish in, and every thread more contends with that start
// for the heap's one arena and the process's memory map.
constexpr unsigned kMostPrefetchThreads = 2;

size_t storageBytes(const Texture& record)
{
    const size_t texels = size_t(record.image->w) * size_t(record.image->h);
    size_t bytes = texels * 4;
    if (record.mipmap)
        bytes += bytes / 3;
    return bytes + kStorageSlackPerTexture;
}

int runPrefetch(void* prefetch)
{
    static_cast<TexturePrefetch*>(prefetch)->run();
    return 0;
}

}  // namespace

TexturePrefetch::~TexturePrefetch()
{
    finish();
    clear();
}

void TexturePrefetch::start(const std::string& directory, const std::string& poolFile,
                            size_t moreHeapBytes)
{
    if (helper_ != nullptr || records_ != nullptr || !workerThreadsAllowed())
        return;
    directory_ = directory;
    poolFile_ = poolFile;
    moreHeapBytes_ = moreHeapBytes;
    helper_ = SDL_CreateThread(&runPrefetch, this);
}

void TexturePrefetch::finish()
{
    if (helper_ != nullptr)
        SDL_WaitThread(helper_, nullptr);
    helper_ = nullptr;
}

void TexturePrefetch::clear()
{
    delete[] records_;  // frees every image no load took
    records_ = nullptr;
    entries_.clear();
}

bool TexturePrefetch::identify(const char* path, FileIdentity& identity)
{
    struct stat status = {};
    if (stat(path, &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    identity.device = status.st_dev;
    identity.inode = status.st_ino;
    identity.size = status.st_size;
    // The file clock keeps what the file system records (nanoseconds here,
    // 100 ns on Windows, where struct stat has whole seconds only), so a
    // file rewritten within the same second still counts as changed.
    std::error_code error;
    const auto modified = std::filesystem::last_write_time(path, error);
    if (error)
        return false;
    identity.modified = static_cast<long long>(modified.time_since_epoch().count());
    return true;
}

// Reads the pool file as a load would, only less strictly (a line the load
// would refuse ends the reading; the load finds that out for itself), then
// decodes every image named, then warms the heap for their textures.
void TexturePrefetch::run()
{
    FILE* file = openRegularFile(pathBelow(directory_, poolFile_.c_str()).c_str(), kDataFileMode);
    if (file == nullptr)
        return;
    char line[kPoolLineSize];
    const uint32_t wanted = readLine(file, line, sizeof line) ? parseCount(line) : 0;
    for (uint32_t i = 0; i < wanted && readLine(file, line, sizeof line); ++i) {
        char* cursor = line;
        const char* imageName = nextToken(cursor);
        Texture flagged;
        bool known = imageName != nullptr;
        while (const char* token = known ? nextToken(cursor) : nullptr)
            known = applyFlag(flagged, token);
        if (!known)
            break;
        Entry entry;
        entry.name = imageName;
        entry.mipmap = flagged.mipmap;
        entry.mask = flagged.mask;
        entry.grey = flagged.grey;
        entries_.push_back(std::move(entry));
    }
    std::fclose(file);
    if (entries_.empty())
        return;

    records_ = new (std::nothrow) Texture[entries_.size()];
    if (records_ == nullptr) {
        entries_.clear();
        return;
    }
    std::vector<PendingImage> pending(entries_.size());
    for (size_t i = 0; i < entries_.size(); ++i) {
        records_[i].mipmap = entries_[i].mipmap;
        records_[i].mask = entries_[i].mask;
        records_[i].grey = entries_[i].grey;
        pending[i].imageName = entries_[i].name;
        entries_[i].decoded = identify(pathBelow(directory_, entries_[i].name.c_str()).c_str(),
                                       entries_[i].identity);
    }
    decodeImages(records_, pending, false, &directory_, nullptr, kMostPrefetchThreads);

    size_t storage = 0;
    for (size_t i = 0; i < entries_.size(); ++i) {
        Entry& entry = entries_[i];
        const PendingImage& outcome = pending[i];
        // Only a clean decode of a file that did not change while it was read.
        FileIdentity after;
        entry.decoded = entry.decoded && !outcome.thrown && outcome.imageStatus == 0 &&
                        !outcome.conversionFailed && records_[i].image != nullptr &&
                        identify(pathBelow(directory_, entry.name.c_str()).c_str(), after) &&
                        after == entry.identity;
        if (!entry.decoded) {
            records_[i].freeImage();
            continue;
        }
        storage += storageBytes(records_[i]);
    }
    if (storage != 0)
        warmHeap(kWarmUpPerStorageByte * storage + kWarmUpForTheDriver + moreHeapBytes_);
}

size_t TexturePrefetch::taken()
{
    std::lock_guard<std::mutex> lock(takeLock_);
    size_t count = 0;
    for (const Entry& entry : entries_)
        count += entry.taken ? 1 : 0;
    return count;
}

bool TexturePrefetch::take(const char* imageName, Texture& record)
{
    std::lock_guard<std::mutex> lock(takeLock_);
    for (size_t i = 0; i < entries_.size(); ++i) {
        Entry& entry = entries_[i];
        Texture& decoded = records_[i];
        if (entry.taken || !entry.decoded || entry.name != imageName ||
            decoded.mipmap != record.mipmap || decoded.grey != record.grey)
            continue;
        // The load's file is the one decoded only if it is the same file,
        // unchanged; if not, no other entry can be either.
        FileIdentity now;
        if (!identify(imageName, now) || !(now == entry.identity))
            return false;
        record.freeImage();
        record.image = decoded.image;
        decoded.image = nullptr;
        record.mipChain = std::move(decoded.mipChain);
        record.fileName.assign(imageName);
        entry.taken = true;
        return true;
    }
    return false;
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
