// The statuses of reading a texture pool (TexturePool::load), as one list:
// each status's name, its code, the text report() writes for it, and
// whether the name (the pool file, or the offending flag token) and a
// closing quote follow the text. Positive codes are errors, negative ones
// warnings; the caller treats every non-zero code as fatal.
#pragma once

#include <cstddef>

// What report() writes for a code without a text of its own (and what the
// rows below give the codes the loader never reports).
constexpr char kUndefinedWarning[] = "Undefined warning";
constexpr char kUndefinedError[] = "Undefined error";

// X(name, code, text, name follows). Codes 6 and -100 are never reported by
// the loader (the image loader writes its own line for -100); their rows say
// what report() would write.
#define MORVA_TEXTURE_POOL_STATUSES(X)                                                       \
    X(kTexturePoolOk, 0, "Successfully loaded `", true)                                      \
    X(kTexturePoolCannotOpen, 1, "Error opening file `", true)                               \
    /* replaces most outcomes when closing fails */                                          \
    X(kTexturePoolCannotClose, 2, "Error closing file `", true)                              \
    /* on a texture line */                                                                  \
    X(kTexturePoolReadError, 3, "Error reading in file `", true)                             \
    /* has a message; the loader never returns it */                                         \
    X(kTexturePoolWriteError, 4, "Error writing in file `", true)                            \
    /* a flag token that is none of the four */                                              \
    X(kTexturePoolUnknownFlag, 5, "Unknown texture parameter `", true)                       \
    /* an 8-bit image could not become RGBA; not reported */                                 \
    X(kTexturePoolConversionFailed, 6, kUndefinedError, false)                               \
    /* an empty file, or line 1 unreadable */                                                \
    X(kTexturePoolNoFirstLine, -1, kUndefinedWarning, false)                                 \
    /* the count is 0, negative or not a number */                                           \
    X(kTexturePoolNoCount, -2, kUndefinedWarning, false)                                     \
    /* the file ends before the counted lines */                                             \
    X(kTexturePoolTooFewLines, -4, kUndefinedWarning, false)                                 \
    /* the image loader's -1 times 100; it logs the line */                                  \
    X(kTexturePoolImageFailed, -100, kUndefinedWarning, false)

enum TexturePoolStatus : int {
#define MORVA_TEXTURE_POOL_STATUS_VALUE(name, code, text, nameFollows) name = code,
    MORVA_TEXTURE_POOL_STATUSES(MORVA_TEXTURE_POOL_STATUS_VALUE)
#undef MORVA_TEXTURE_POOL_STATUS_VALUE
};

struct TexturePoolStatusText {
    TexturePoolStatus code;
    const char* text;
    bool nameFollows;
};

constexpr TexturePoolStatusText kTexturePoolStatusTexts[] = {
#define MORVA_TEXTURE_POOL_STATUS_TEXT(name, code, text, nameFollows) {name, text, nameFollows},
    MORVA_TEXTURE_POOL_STATUSES(MORVA_TEXTURE_POOL_STATUS_TEXT)
#undef MORVA_TEXTURE_POOL_STATUS_TEXT
};

constexpr size_t kTexturePoolStatusCount = sizeof kTexturePoolStatusTexts / sizeof kTexturePoolStatusTexts[0];
