// TexturePrefetch: the images a texture pool file names, decoded (and their
// mip chains made) on helper threads ahead of the pool's load, while the
// program opens its window and starts its GL; then the heap is warmed for
// their GL storage (core/heap_warmup.h).
//
// A load takes an image from here only when it decoded cleanly, with the
// flags the load's own line gives, from the very file the load would read
// (the same device, inode, size and modification time, before and after it
// was decoded). Everything a load tells, keeps and fails with is therefore
// the load's own; the prefetch only makes it sooner, and an image it missed
// is simply decoded by the load. Files are opened below the directory the
// prefetch was given, since the pool's names are relative to the directory
// the load runs in (which the prefetch does not enter: the current
// directory is the whole process's).
//
// Ownership: the prefetch owns the images it decoded until a load takes
// them. start and finish are called on one thread; take, from any thread,
// only after finish.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "texture/texture.h"

struct SDL_Thread;

class TexturePrefetch {
public:
    TexturePrefetch() = default;
    ~TexturePrefetch();
    TexturePrefetch(const TexturePrefetch&) = delete;
    TexturePrefetch& operator=(const TexturePrefetch&) = delete;

    // Starts reading the pool file (its name relative to directory) on a
    // helper thread; nothing when worker threads are off (MORVA_WORKERS=0),
    // no thread can be had, or a prefetch is already started and its images
    // not yet cleared (a host that falls back to another platform starts
    // the same scene twice).
    // The heap is warmed for the images' textures and moreHeapBytes besides.
    void start(const std::string& directory, const std::string& poolFile, size_t moreHeapBytes = 0);
    // Waits for the helper, if one runs.
    void finish();
    // Drops every image no load took.
    void clear();
    // Moves the decoded image of a pool line into the record when there is
    // one for this file and these flags (see above); false otherwise, with
    // the record untouched. Each image is handed out once.
    bool take(const char* imageName, Texture& record);
    // How many images loads have taken since the prefetch started.
    size_t taken();

    // The helper's work; public only for the thread's entry point.
    void run();

private:
    struct FileIdentity {
        unsigned long long device = 0, inode = 0;
        long long size = -1;
        long long modified = 0;  // ticks of the file clock, at the file system's resolution
        bool operator==(const FileIdentity& o) const
        {
            return device == o.device && inode == o.inode && size == o.size &&
                   modified == o.modified;
        }
    };
    struct Entry {
        std::string name;  // as the pool line writes it
        uint8_t mipmap = 0, mask = 0, grey = 0;  // the line's flags
        FileIdentity identity;
        bool decoded = false;
        bool taken = false;
    };
    static bool identify(const char* path, FileIdentity& identity);

    std::string directory_;
    std::string poolFile_;
    size_t moreHeapBytes_ = 0;
    std::vector<Entry> entries_;
    Texture* records_ = nullptr;  // owned; one per entry, with the line's flags
    SDL_Thread* helper_ = nullptr;
    std::mutex takeLock_;
};
