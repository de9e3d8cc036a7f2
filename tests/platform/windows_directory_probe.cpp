// Prints the Windows directory as the program sees it from where it lies.
#include <cstdio>

#include "core/byte_string.h"
#include "platform/system.h"

int main()
{
    ByteString directory;
    windowsDirectory(directory);
    std::printf("%s\n", directory.text());
    return 0;
}
