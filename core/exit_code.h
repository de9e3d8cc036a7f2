// The exit codes morva!'s programs end with, as one list: each code's name
// (ExitCode), the number a program's main returns, whether the stand-alone
// saver ends with it, and how its entry in the man page's list of the
// saver's exit codes begins (EXIT STATUS in docs/morva.6.in; a test reads
// that list against this one).
// Code below a main passes an ExitCode up; only a main turns it into the
// process's end, with exitCodeNumber.
#pragma once

#include <cstddef>

// X(name, number a main returns, in the saver's table, when)
#define MORVA_EXIT_CODES(X)                                                     \
    X(Ok, 0, true, "every normal end")                                          \
    X(Failure, 1, true, "the saver cannot run")                                 \
    X(Usage, 2, false, "a command line the preview does not take")             \
    X(GlError, -1, true, "a GL error while uploading the textures")

enum class ExitCode : int {
#define MORVA_EXIT_CODE_VALUE(name, number, saver, when) name = number,
    MORVA_EXIT_CODES(MORVA_EXIT_CODE_VALUE)
#undef MORVA_EXIT_CODE_VALUE
};

struct ExitCodeRow {
    ExitCode code;
    bool saver;        // the stand-alone saver can end with it
    const char* when;  // how its entry in the man page's list begins
};

constexpr ExitCodeRow kExitCodes[] = {
#define MORVA_EXIT_CODE_ROW(name, number, saver, when) {ExitCode::name, saver, when},
    MORVA_EXIT_CODES(MORVA_EXIT_CODE_ROW)
#undef MORVA_EXIT_CODE_ROW
};

constexpr size_t kExitCodeCount = sizeof kExitCodes / sizeof kExitCodes[0];

// What a main returns for the code.
constexpr int exitCodeNumber(ExitCode code) { return static_cast<int>(code); }

// What the process's parent sees: the low eight bits (-1 is 255).
constexpr int exitStatusSeen(ExitCode code) { return exitCodeNumber(code) & 0xff; }
