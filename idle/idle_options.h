// The command line of morva-idle, the helper that starts the saver when the
// desktop has been idle: what it was asked to do, read without side
// effects so that the rules can be tested on their own.
//
// Invariants: timeoutSeconds is 0 (take the desktop's own idle delay) or a
// whole number of seconds from 1 to kMaxIdleTimeout; `problem` is set
// exactly when request is Bad.
#pragma once

#include <cstdint>
#include <string>

enum class IdleRequest : uint8_t {
    Run,      // wait for idle, start the saver, again and again
    Help,     // --help: the usage on standard output
    Version,  // --version
    Bad,      // anything else: the usage on standard error, exit code 2
};

// A day: longer than any desktop offers, and far from overflowing the
// idle monitor's milliseconds.
constexpr uint32_t kMaxIdleTimeout = 86400;

struct IdleOptions {
    IdleRequest request = IdleRequest::Run;
    uint32_t timeoutSeconds = 0;
    std::string problem;  // why the command line is Bad, in a sentence
};

IdleOptions parseIdleOptions(int argc, const char* const* argv);

// The usage text, ending in a newline.
const char* idleUsage();
