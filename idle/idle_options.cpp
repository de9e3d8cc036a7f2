/*
 * Reads the command line from left to right into an IdleOptions and stops at the first word that
 * breaks a rule. Refusals go through bad(), which starts from fresh options, so a timeout read
 * earlier is dropped. secondsIn() turns text into a number, and its 0 becomes a refusal quoting
 * that text.
 */
#include "idle/idle_options.h"

#include <cstring>

namespace {

constexpr char kUsage[] =
    "usage: morva-idle [--timeout SECONDS]\n"
    "       morva-idle --help | --version\n"
    "Starts \"morva s\" each time the desktop has been idle for its idle delay\n"
    "(GNOME: Settings, Power, Screen Blank) or for SECONDS (1 to 86400).\n";

// A whole number of seconds within 1 .. kMaxIdleTimeout; 0 for anything else.
uint32_t secondsIn(const char* text)
{
    // Five characters hold 86400 and keep the sum at 99999 or less, so it cannot overflow;
    // "000060" is refused for its length.
    if (text == nullptr || *text == '\0' || std::strlen(text) > 5)
        return 0;
    uint32_t seconds = 0;
    for (const char* at = text; *at != '\0'; ++at) {
        if (*at < '0' || *at > '9')
            return 0;
        seconds = seconds * 10 + uint32_t(*at - '0');
    }
    return seconds <= kMaxIdleTimeout ? seconds : 0;
}

IdleOptions bad(const std::string& problem)
{
    IdleOptions options;
    options.request = IdleRequest::Bad;
    options.problem = problem;
    return options;
}

}  // namespace

IdleOptions parseIdleOptions(int argc, const char* const* argv)
{
    IdleOptions options;
    for (int at = 1; at < argc; ++at) {
        const char* word = argv[at];
        const char* value = nullptr;
        const bool help = std::strcmp(word, "--help") == 0;
        if (help || std::strcmp(word, "--version") == 0) {
            // argc counts the program's name, so 2 means the word stands alone.
            if (argc != 2)
                return bad(std::string(word) + " takes nothing else.");
            options.request = help ? IdleRequest::Help : IdleRequest::Version;
            return options;
        }
        if (std::strcmp(word, "--timeout") == 0) {
            if (at + 1 == argc)
                return bad("--timeout needs a number of seconds.");
            // Steps over the value, so "--timeout --help" is refused as a bad number.
            value = argv[++at];
        } else if (std::strncmp(word, "--timeout=", 10) == 0) {
            value = word + 10;
        } else {
            return bad(std::string("\"") + word + "\" is not an option of morva-idle.");
        }
        // 0 can mean "not given yet" because a parsed 0 is refused below.
        if (options.timeoutSeconds != 0)
            return bad("--timeout is given twice.");
        options.timeoutSeconds = secondsIn(value);
        if (options.timeoutSeconds == 0)
            return bad(std::string("\"") + value + "\" is not a number of seconds from 1 to 86400.");
    }
    return options;
}

const char* idleUsage() { return kUsage; }
