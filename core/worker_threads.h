// The one setting for every worker thread of the program: MORVA_WORKERS=0
// keeps all work on the thread that draws (the surface is polygonised there
// and the textures are decoded there one after the other); unset or any
// other value lets the workers run. Read afresh on every call.
#pragma once

#include <cstdlib>
#include <cstring>

constexpr char kWorkersSetting[] = "MORVA_WORKERS";

inline bool workerThreadsAllowed()
{
    const char* value = std::getenv(kWorkersSetting);
    return value == nullptr || std::strcmp(value, "0") != 0;
}
