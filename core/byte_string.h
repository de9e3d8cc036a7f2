// ByteString: an owned, zero-terminated byte string that records its length
// (terminator included). It is never without a buffer: the empty string is
// a one-byte buffer holding 0. Every change reallocates, so it is kept out of
// the per-frame work. Every allocation is guarded (Cexception on failure).
#pragma once

#include <cstdint>

class ByteString {
public:
    ByteString();
    ~ByteString();
    // Copies go through assign(other.text()), never implicitly.
    ByteString(const ByteString&) = delete;
    ByteString& operator=(const ByteString&) = delete;

    // A null pointer empties the string in both operations.
    void assign(const char* s);
    void append(const char* s);
    void clear();

    uint32_t length() const { return length_; }  // characters + 1
    const char* text() const { return text_; }

private:
    uint32_t length_;
    char* text_;
};
