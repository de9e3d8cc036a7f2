#include "core/text_file.h"

#include <cerrno>
#include <istream>

#include <sys/stat.h>

bool isRegularFile(const char* name)
{
    struct stat info;
    return name != nullptr && stat(name, &info) == 0 && S_ISREG(info.st_mode);
}

FILE* openRegularFile(const char* name, const char* mode)
{
    if (!isRegularFile(name)) {
        if (errno == 0)
            errno = EINVAL;
        return nullptr;
    }
    return std::fopen(name, mode);
}

bool readLine(FILE* stream, char* buffer, size_t size)
{
    size_t stored = 0;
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
            stream.unget();
            break;
        }
        buffer[stored++] = Traits::to_char_type(c);
    }
    buffer[stored] = '\0';
    return endedLine || stored > 0;
}

std::string pathBelow(const std::string& directory, const char* name)
{
    const std::string given = name != nullptr ? name : "";
    if (directory.empty() || (!given.empty() && given[0] == '/'))
        return given;
    return directory + "/" + given;
}
