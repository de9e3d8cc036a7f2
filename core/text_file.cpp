#include "core/text_file.h"

#include <cerrno>
#include <istream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer,
// and some devices wait for a carrier. It changes nothing for the reads of
// a regular file, so the descriptor keeps it.
#ifdef O_NONBLOCK
constexpr int kOpenForLook = O_RDONLY | O_NONBLOCK | O_CLOEXEC;
#elif defined(O_BINARY)
// Windows: no FIFOs to wait on; the bytes as they are (kDataFileMode).
constexpr int kOpenForLook = O_RDONLY | O_BINARY;
#else
constexpr int kOpenForLook = O_RDONLY;
#endif

}  // namespace

FILE* openRegularFile(const char* name, const char* mode)
{
    if (name == nullptr) {
        errno = EINVAL;
        return nullptr;
    }
    const int descriptor = open(name, kOpenForLook);
    if (descriptor < 0)
        return nullptr;
    struct stat info;
    if (fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(descriptor);
        errno = EINVAL;
        return nullptr;
    }
    FILE* stream = fdopen(descriptor, mode);
    if (stream == nullptr) {
        const int saved = errno;
        close(descriptor);
        errno = saved;
    }
    return stream;
}

bool readRegularFileStart(const char* name, std::string& text, size_t limit)
{
    text.clear();
    FILE* stream = openRegularFile(name, kDataFileMode);
    if (stream == nullptr)
        return false;
    text.resize(limit);
    text.resize(std::fread(text.data(), 1, limit, stream));
    const bool failed = std::ferror(stream) != 0;
    std::fclose(stream);
    return !failed;
}

bool readLine(FILE* stream, char* buffer, size_t size)
{
    size_t stored = 0;
    // One byte stays free for the terminator: size 4 takes three characters, and a newline after
    // them waits for the next call.
    while (stored + 1 < size) {
        int c = std::getc(stream);
        if (c == EOF)
            break;
        if (c == '\r') {
            int next = std::getc(stream);
            if (next == '\n')
                c = '\n';
            else if (next != EOF)
                std::ungetc(next, stream);
        }
        buffer[stored++] = static_cast<char>(c);
        if (c == '\n')
            break;
    }
    buffer[stored] = '\0';
    return stored > 0;
}

bool readLine(std::istream& stream, char* buffer, size_t size)
{
    typedef std::istream::traits_type Traits;
    size_t stored = 0;
    bool endedLine = false;
    // Unlike the FILE* form, a newline right after a full buffer still
    // belongs to this line, as with istream::getline.
    while (true) {
        Traits::int_type c = stream.get();
        if (Traits::eq_int_type(c, Traits::eof()))
            break;
        if (c == '\r') {
            if (stream.peek() == '\n')
                c = stream.get();
        }
        if (c == '\n') {
            endedLine = true;
            break;
        }
        if (stored + 1 >= size) {
            // The buffer is full and the line goes on, so this character is put back to start the
            // next call.
            stream.unget();
            break;
        }
        buffer[stored++] = Traits::to_char_type(c);
    }
    buffer[stored] = '\0';
    // An empty line stores nothing yet returns true, which tells it from end of file.
    return endedLine || stored > 0;
}

std::string pathBelow(const std::string& directory, const char* name)
{
    const std::string given = name != nullptr ? name : "";
    if (directory.empty() || (!given.empty() && given[0] == '/'))
        return given;
    return directory + "/" + given;
}
