/*
 * Picks the saver's mode by scanning the command line from left to right.
 */
#include "shell/saver_mode.h"

SaverMode decideMode(const char* commandLine)
{
    if (commandLine == nullptr || commandLine[0] == '\0')
        return SaverMode::About;
    // Other characters are skipped, so "-s" gives Run and "/p 12" reaches the end.
    for (const char* c = commandLine; *c != '\0'; ++c) {
        if (*c == 's' || *c == 'S')
            return SaverMode::Run;
        if (*c == 'c')
            return SaverMode::About;
    }
    return SaverMode::None;
}
