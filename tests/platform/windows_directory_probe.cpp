// Prints the Windows directory as the program sees it from where it lies;
// exits with 0 when that directory exists, 1 when it does not.
#include <cstdio>

#include "core/byte_string.h"
#include "platform/system.h"

int main()
{
    ByteString directory;
    const bool exists = windowsDirectory(directory);
    std::printf("%s\n", directory.text());
    return exists ? 0 : 1;
}
