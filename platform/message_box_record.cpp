// The record every message box leaves on standard error, the same from
// each backend (platform/message_box.h).
#include "platform/message_box.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

void recordMessageBox(const char* text, const char* caption)
{
    std::string record;
    if (caption[0] != '\0') {
        record = caption;
        record += ": ";
    }
    for (const char* c = text; *c != '\0'; ++c) {
        if (*c == '\n')
            record += " / ";
        else if (*c != '\r')
            record += *c;
    }
    std::fprintf(stderr, "%s\n", record.c_str());
    std::fflush(stderr);
}

bool messageBoxDialogsOff()
{
    const char* mode = std::getenv("MORVA_MESSAGEBOX");
    return mode != nullptr && std::strcmp(mode, "stderr") == 0;
}
