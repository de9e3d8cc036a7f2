/*
 * Each change builds the new text in a fresh buffer, then frees the old one and records the new
 * size, so an allocation that throws leaves the string as it was.
 */
#include "core/byte_string.h"

#include <cstdlib>
#include <cstring>

#include "core/cexception.h"

namespace {

char* allocateText(size_t bytes)
{
    return guarded(static_cast<char*>(std::malloc(bytes)));
}

}  // namespace

ByteString::ByteString() : length_(1), text_(allocateText(1)) { text_[0] = 0; }

ByteString::~ByteString() { std::free(text_); }

void ByteString::assign(const char* s)
{
    if (s == nullptr) {
        clear();
        return;
    }
    const size_t n = std::strlen(s) + 1;
    char* fresh = allocateText(n);
    std::memcpy(fresh, s, n);
    // Freed only after the copy, since s may point into this string's own buffer.
    std::free(text_);
    text_ = fresh;
    length_ = static_cast<uint32_t>(n);
}

void ByteString::append(const char* s)
{
    if (s == nullptr) {
        clear();
        return;
    }
    // Leaves out the old terminator: "ab" plus "cd" gives 2 + 3 = 5 bytes.
    const size_t old = length_ - 1;
    const size_t add = std::strlen(s) + 1;
    char* fresh = allocateText(old + add);
    std::memcpy(fresh, text_, old);
    std::memcpy(fresh + old, s, add);
    std::free(text_);
    text_ = fresh;
    length_ = static_cast<uint32_t>(old + add);
}

void ByteString::clear()
{
    char* fresh = allocateText(1);
    fresh[0] = 0;
    std::free(text_);
    text_ = fresh;
    length_ = 1;
}
