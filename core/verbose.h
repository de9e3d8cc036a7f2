// The one reading of MORVA_VERBOSE: "1" asks every host and the saver core
// for their one-line reports on standard error (the trail scheme, the kind
// of Wayland surface, each output's frame rate); anything else, or unset,
// for none. Read afresh on every call.
#pragma once

#include <cstdlib>
#include <cstring>

constexpr char kVerboseSetting[] = "MORVA_VERBOSE";

inline bool verboseRequested()
{
    const char* value = std::getenv(kVerboseSetting);
    return value != nullptr && std::strcmp(value, "1") == 0;
}
