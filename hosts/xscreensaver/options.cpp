// The module's command line: xscreensaver's options read with getopt_long_only
// into ModuleOptions, with the window id and the frame delay checked.
//
// Sections:
//   Option tables and helpers
//   Value parsers
//   Resources
//   The command line

#include "hosts/xscreensaver/options.h"

#include <getopt.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

// ---- Option tables and helpers -------------------------------------------

namespace {

constexpr uint64_t kLargestWindowId = 0xFFFFFFFFu;  // X resource ids are 32-bit
// X coordinates are signed 16-bit: no part of a window beyond them can be
// drawn, and Xlib cuts a larger size to its low 16 bits without a word.
constexpr unsigned long kLargestXCoordinate = 32767;

// getopt_long hands back one of these for each option it recognises.
enum OptionCode {
    // Starting at 1000 keeps these codes apart from the characters ':' and '?', which
    // getopt_long_only returns for a missing value and an unknown option, so one switch can tell
    // them all apart.
    kOptionRoot = 1000,
    kOptionWindow,
    kOptionWindowId,
    kOptionDelay,
    kOptionFps,
    kOptionNoFps,
    kOptionWireframe,
    kOptionNoWireframe,
    kOptionDisplay,
    kOptionGeometry,
    kOptionVisual,
    kOptionInstall,
    kOptionNoInstall,
    kOptionMono,
    kOptionPair,
    kOptionSync,
    kOptionXrm,
    kOptionHelp,
    kOptionVersion,
};

// Serves both the scan and moduleOptionValue; the entry with the null name ends the walk in each.
// An exact name wins over a longer one it begins, so -window is not taken as short for -window-id.
// Short forms work while one option fits: -de is -delay, but -d also fits -display and is refused.
const option kLongOptions[] = {
    {"root", no_argument, nullptr, kOptionRoot},
    {"window", no_argument, nullptr, kOptionWindow},
    {"window-id", required_argument, nullptr, kOptionWindowId},
    {"delay", required_argument, nullptr, kOptionDelay},
    {"fps", no_argument, nullptr, kOptionFps},
    {"no-fps", no_argument, nullptr, kOptionNoFps},
    {"wireframe", no_argument, nullptr, kOptionWireframe},
    {"no-wireframe", no_argument, nullptr, kOptionNoWireframe},
    {"display", required_argument, nullptr, kOptionDisplay},
    {"geometry", required_argument, nullptr, kOptionGeometry},
    {"visual", required_argument, nullptr, kOptionVisual},
    {"install", no_argument, nullptr, kOptionInstall},
    {"no-install", no_argument, nullptr, kOptionNoInstall},
    {"noinstall", no_argument, nullptr, kOptionNoInstall},
    {"mono", no_argument, nullptr, kOptionMono},
    {"pair", no_argument, nullptr, kOptionPair},
    {"sync", no_argument, nullptr, kOptionSync},
    {"xrm", required_argument, nullptr, kOptionXrm},
    {"help", no_argument, nullptr, kOptionHelp},
    {"h", no_argument, nullptr, kOptionHelp},
    {"version", no_argument, nullptr, kOptionVersion},
    {nullptr, 0, nullptr, 0},
};

// Leading ':' makes a missing value its own answer; '+' stops at the first
// word that is no option instead of moving it to the end.
constexpr char kShortOptions[] = "+:";

// A letter is read as a hex digit first and then held against the base: 'b' gives 11, which base
// 16 takes and base 10 turns into -1.
int digitValue(char c, int base)
{
    int value = -1;
    if (c >= '0' && c <= '9')
        value = c - '0';
    else if (c >= 'a' && c <= 'f')
        value = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
        value = c - 'A' + 10;
    return value < base ? value : -1;
}

// Whether every number in a geometry is within X's coordinates. Checked on
// the text: XParseGeometry itself overflows on long numbers.
bool geometryWithinX(const char* text)
{
    for (const char* c = text; *c != '\0';) {
        // Signs, the 'x' and whatever else stands between the numbers are skipped, so an offset is
        // judged by its size alone. In 800x600+40000+0 the first two numbers pass and the third
        // ends the check.
        if (*c < '0' || *c > '9') {
            ++c;
            continue;
        }
        unsigned long value = 0;
        for (; *c >= '0' && *c <= '9'; ++c) {
            value = value * 10 + static_cast<unsigned long>(*c - '0');
            // Checked after each digit, so the value carried into the next step is at most 32767
            // and cannot overflow, however many digits follow.
            if (value > kLargestXCoordinate)
                return false;
        }
    }
    return true;
}

// Starts from fresh options, so whatever the words before the mistake had set is dropped.
ModuleOptions mistake(std::string error)
{
    ModuleOptions options;
    options.action = ModuleAction::Usage;
    options.error = std::move(error);
    return options;
}

ModuleOptions onlyAction(ModuleAction action)
{
    ModuleOptions options;
    options.action = action;
    return options;
}

// getopt_long_only wants writable words and keeps its place in globals:
// each parse gets its own copy of the words and starts the scan afresh.
class ArgumentWords {
public:
    ArgumentWords(int argc, const char* const* argv)
    {
        // The program name takes slot 0, which getopt skips, so argv[0] becomes word 1 and optind
        // can index word() directly.
        storage_.emplace_back(kModuleName);
        for (int i = 0; i < argc; ++i)
            storage_.emplace_back(argv[i]);
        // The pointers are taken only once storage_ is complete: growing the vector moves the
        // strings, and a short string may keep its characters inside itself, so earlier pointers
        // would dangle.
        for (std::string& word : storage_)
            words_.push_back(word.data());
        words_.push_back(nullptr);
    }
    int count() const { return static_cast<int>(storage_.size()); }
    char** words() { return words_.data(); }
    const std::string& word(int i) const { return storage_[static_cast<size_t>(i)]; }

private:
    std::vector<std::string> storage_;
    std::vector<char*> words_;
};

}  // namespace

// ---- Value parsers -------------------------------------------------------

ModuleOptionValue moduleOptionValue(const char* name)
{
    // Compares whole names, so the short forms that the command line accepts are Unknown here:
    // "delay" gives Required, "fps" None and "dela" Unknown.
    for (const option* o = kLongOptions; o->name != nullptr; ++o)
        if (std::strcmp(o->name, name) == 0)
            return o->has_arg == no_argument ? ModuleOptionValue::None : ModuleOptionValue::Required;
    return ModuleOptionValue::Unknown;
}

// A failure leaves id as it was. "0x1A" loses its prefix and gives 1 * 16 + 10 = 26; "010" has no
// x, so it is decimal 10 and not octal.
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
        // Tested at each digit: a value that passed fits in 32 bits, so the next multiplication
        // stays well inside 64 and cannot wrap round to a small id.
        if (value > kLargestWindowId)
            return false;
    }
    if (value == 0)
        return false;
    id = value;
    return true;
}

// Writes delay only on success. "10ms" fails on the text strtol left unread, and "10000001" on the
// limit.
bool parseFrameDelay(const char* text, long& delay)
{
    if (text == nullptr || *text < '0' || *text > '9')
        return false;  // no sign, no blanks
    // strtol sets errno on overflow but does not clear it on success, so an older error would make
    // a good value fail.
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (errno != 0 || *end != '\0' || value > kLongestFrameDelay)
        return false;
    delay = value;
    return true;
}

// ---- Resources -----------------------------------------------------------

namespace {

// In a text of blanks only, first runs up to last and the result is empty. The casts are needed
// because isspace is undefined for negative char values.
std::string trimmed(const std::string& text)
{
    size_t first = 0;
    size_t last = text.size();
    while (first < last && std::isspace(static_cast<unsigned char>(text[first])))
        ++first;
    while (last > first && std::isspace(static_cast<unsigned char>(text[last - 1])))
        --last;
    return text.substr(first, last - first);
}

// Takes its own copy of the text to lower the case in place, so "Yes" matches "yes". A word in
// neither list leaves value as it was.
bool parseResourceBoolean(std::string text, bool& value)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    static const char* const kTrue[] = {"true", "on", "yes", "1"};
    static const char* const kFalse[] = {"false", "off", "no", "0"};
    for (const char* word : kTrue) {
        if (text == word) {
            value = true;
            return true;
        }
    }
    for (const char* word : kFalse) {
        if (text == word) {
            value = false;
            return true;
        }
    }
    return false;
}

}  // namespace

std::string applyModuleResource(const char* line, ModuleOptions& options)
{
    const std::string text = line == nullptr ? "" : line;
    // The first colon splits the line, so the value may contain others.
    const size_t colon = text.find(':');
    if (colon == std::string::npos)
        return "";  // no resource, as a resource file would ignore it
    const std::string name = trimmed(text.substr(0, colon));
    const std::string value = trimmed(text.substr(colon + 1));
    // "*delay: 20000" and "morva.delay: 20000" both come down to "delay"; a name without a
    // separator is taken whole.
    const size_t separator = name.find_last_of(".*");
    const std::string resource = separator == std::string::npos ? name : name.substr(separator + 1);
    const std::string mistake = "-xrm " + text + ": not a value for " + resource;
    // A value that does not parse leaves the option unchanged; an empty one, as in "delay:",
    // counts as such.
    if (resource == "delay" || resource == "Delay")
        return parseFrameDelay(value.c_str(), options.frameDelay) ? "" : mistake;
    if (resource == "doFPS" || resource == "DoFPS")
        return parseResourceBoolean(value, options.showFrameRate) ? "" : mistake;
    if (resource == "wireframe" || resource == "Wireframe")
        return parseResourceBoolean(value, options.wireframe) ? "" : mistake;
    return "";
}

// ---- The command line ----------------------------------------------------

ModuleOptions parseModuleOptions(int argc, const char* const* argv, const char* environmentWindow)
{
    // optarg points into these words, so they have to outlive the scan.
    ArgumentWords arguments(argc, argv);
    ModuleOptions options;
    bool root = false;
    bool givenId = false;
    opterr = 0;  // the mistakes are ours to word
    optind = 0;  // glibc: start a new scan
    for (;;) {
        // Options are applied as they come, which is what makes the last of two contradicting ones
        // count. It also means that a mistake ahead of -help is reported instead of the help.
        const int code = getopt_long_only(arguments.count(), arguments.words(), kShortOptions,
                                          kLongOptions, nullptr);
        if (code == -1)
            break;
        const char* value = optarg;
        switch (code) {
        case kOptionRoot:
            root = true;
            break;
        case kOptionWindow:
            root = false;
            break;
        case kOptionWindowId:
            if (!parseWindowId(value, options.windowId))
                return mistake(std::string("not a window id: ") + value);
            // Kept apart from root, so a later -root or -window does not undo a given id.
            givenId = true;
            break;
        case kOptionDelay:
            if (!parseFrameDelay(value, options.frameDelay))
                return mistake(std::string("not a delay in microseconds (0 to ") +
                               std::to_string(kLongestFrameDelay) + "): " + value);
            break;
        case kOptionFps:
        case kOptionNoFps:
            options.showFrameRate = code == kOptionFps;
            break;
        case kOptionWireframe:
        case kOptionNoWireframe:
            options.wireframe = code == kOptionWireframe;
            break;
        case kOptionDisplay:
            options.displayName = value;
            break;
        case kOptionGeometry:
            if (!parseHostGeometry(value, options.geometry))
                return mistake(std::string("not a geometry (WxH+X+Y): ") + value);
            if (!geometryWithinX(value))
                return mistake(std::string("-geometry beyond what X can make (at most ") +
                               std::to_string(kLargestXCoordinate) +
                               " pixels a side and as an offset): " + value);
            break;
        case kOptionVisual:
        case kOptionInstall:
        case kOptionNoInstall:
        case kOptionMono:
        case kOptionPair:
            break;
        case kOptionSync:
            options.synchronous = true;
            break;
        // The braces give the string its own scope; without them the jumps to the later case
        // labels would cross its initialisation, which C++ does not allow.
        case kOptionXrm: {
            std::string error = applyModuleResource(value, options);
            if (!error.empty())
                return mistake(std::move(error));
            break;
        }
        case kOptionHelp:
            return onlyAction(ModuleAction::Help);
        case kOptionVersion:
            return onlyAction(ModuleAction::Version);
        case ':':
            // getopt has already stepped past the option, so it is the word before optind: for a
            // lone -delay, which is word 1, optind is 2.
            return mistake(arguments.word(optind - 1) + " needs a value");
        default:  // '?': unknown or ambiguous
            return mistake("unknown option: " + arguments.word(optind - 1));
        }
    }
    // The scan stops at the first word that is no option: in "-fps abc -root" that is "abc", and
    // -root is not read.
    if (optind < arguments.count())
        return mistake("unknown option: " + arguments.word(optind));

    // With an id given, the environment's value is not even parsed, so a malformed one causes no
    // mistake. When no branch applies, target keeps its default, a window of our own.
    if (givenId) {
        options.target = HostTarget::GivenWindow;
    } else if (environmentWindow != nullptr && environmentWindow[0] != '\0') {
        if (!parseWindowId(environmentWindow, options.windowId))
            return mistake(std::string("XSCREENSAVER_WINDOW is not a window id: ") +
                           environmentWindow);
        options.target = HostTarget::GivenWindow;
    } else if (root) {
        options.target = HostTarget::RootWindow;
    }
    return options;
}
