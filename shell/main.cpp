// The morva executable: the arguments after the program name, joined by
// single spaces, are the screen-saver command line.
#include <string>

#include "shell/entry.h"

int main(int argc, char** argv)
{
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            commandLine += ' ';
        commandLine += argv[i];
    }
    return saverMain(commandLine.c_str());
}
