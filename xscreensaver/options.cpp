/*
 * Turns the arguments and the environment's window value into one ModuleOptions, and neither
 * prints nor exits: a mistake comes back as a value with the Usage action. The loop only gathers
 * what was asked, ending at the first mistake or help request. The target is chosen after it, so
 * the order of the options cannot change which source wins.
 */
#include "xscreensaver/options.h"

#include <cstring>

namespace {

constexpr uint64_t kLargestWindowId = 0xFFFFFFFFu;  // X resource ids are 32-bit

int digitValue(char c, int base)
{
    int value = -1;
    if (c >= '0' && c <= '9')
        value = c - '0';
    else if (c >= 'a' && c <= 'f')
        value = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
        value = c - 'A' + 10;
    // In base 10 a hex letter fails here: 'a' is 10, not below the base, so it gives -1.
    return value < base ? value : -1;
}

// "--root" is "-root": xscreensaver accepts both spellings, and so do
// users' ~/.xscreensaver files.
const char* singleDash(const char* argument)
{
    // A bare "--" stays whole and ends up as an unknown option.
    if (argument[0] == '-' && argument[1] == '-' && argument[2] != '\0')
        return argument + 1;
    return argument;
}

ModuleOptions mistake(std::string error)
{
    ModuleOptions options;
    options.action = ModuleAction::Usage;
    options.error = std::move(error);
    return options;
}

}  // namespace

bool parseWindowId(const char* text, uint64_t& id)
{
    if (text == nullptr)
        return false;
    int base = 10;
    if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text += 2;
    }
    if (*text == '\0')
        return false;
    uint64_t value = 0;
    for (; *text != '\0'; ++text) {
        const int digit = digitValue(*text, base);
        if (digit < 0)
            return false;
        value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
        // Tested after every digit, so the 64-bit value cannot overflow: 4294967295 passes,
        // 4294967296 is refused.
        if (value > kLargestWindowId)
            return false;
    }
    if (value == 0)
        return false;
    // Written only on success; a refused text leaves the caller's id as it was.
    id = value;
    return true;
}

ModuleOptions parseModuleOptions(int argc, const char* const* argv, const char* environmentWindow)
{
    bool root = false;
    bool givenId = false;
    uint64_t windowId = 0;
    for (int i = 0; i < argc; ++i) {
        const char* option = singleDash(argv[i]);
        if (std::strcmp(option, "-root") == 0) {
            root = true;
        } else if (std::strcmp(option, "-window-id") == 0) {
            if (i + 1 >= argc)
                return mistake("-window-id needs a window id");
            // Steps past the id so the loop does not take it for an option. When repeated, the
            // last id wins.
            if (!parseWindowId(argv[++i], windowId))
                return mistake(std::string("not a window id: ") + argv[i]);
            givenId = true;
        } else if (std::strcmp(option, "-h") == 0 || std::strcmp(option, "-help") == 0) {
            ModuleOptions options;
            options.action = ModuleAction::Help;
            return options;
        } else {
            return mistake(std::string("unknown option: ") + argv[i]);
        }
    }

    ModuleOptions options;
    if (givenId) {
        options.target = HostTarget::GivenWindow;
        options.windowId = windowId;
    } else if (environmentWindow != nullptr && environmentWindow[0] != '\0') {
        // Reached only without -window-id, which therefore also hides a malformed environment
        // value.
        if (!parseWindowId(environmentWindow, options.windowId))
            return mistake(std::string("XSCREENSAVER_WINDOW is not a window id: ") +
                           environmentWindow);
        options.target = HostTarget::GivenWindow;
    } else if (root) {
        options.target = HostTarget::RootWindow;
    }
    return options;
}
