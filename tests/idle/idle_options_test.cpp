// morva-idle's command line: what each is taken for, and why a bad one is
// refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "idle/idle_options.h"

namespace {

// Puts a program name in front, as argv has it, so the cases list only what follows. The vector is
// taken by value, so the insertion leaves the caller's words as they were. No null pointer ends
// the array: the parser has to go by the count.
IdleOptions parse(std::vector<const char*> words)
{
    words.insert(words.begin(), "morva-idle");
    return parseIdleOptions(int(words.size()), words.data());
}

TEST(IdleOptions, EachCommandLineIsTakenForWhatItSays)
{
    // A timeout of 0 stands for none given, and an accepted line has an empty problem. The range
    // is tried on both sides of each end: 1 and 86400 pass, 0 and 86401 do not, and 99999999999
    // would not even fit in 32 bits.
    struct Case {
        std::vector<const char*> words;
        IdleRequest request;
        uint32_t timeout;
        const char* problem;
    } const cases[] = {
        {{}, IdleRequest::Run, 0, ""},
        {{"--timeout", "240"}, IdleRequest::Run, 240, ""},
        {{"--timeout=1"}, IdleRequest::Run, 1, ""},
        {{"--timeout", "86400"}, IdleRequest::Run, 86400, ""},
        {{"--help"}, IdleRequest::Help, 0, ""},
        {{"--version"}, IdleRequest::Version, 0, ""},
        {{"--timeout", "0"}, IdleRequest::Bad, 0, "\"0\" is not a number of seconds from 1 to 86400."},
        {{"--timeout", "86401"}, IdleRequest::Bad, 0, "\"86401\" is not a number of seconds from 1 to 86400."},
        {{"--timeout", "99999999999"}, IdleRequest::Bad, 0,
         "\"99999999999\" is not a number of seconds from 1 to 86400."},
        {{"--timeout", "-5"}, IdleRequest::Bad, 0, "\"-5\" is not a number of seconds from 1 to 86400."},
        {{"--timeout", "5s"}, IdleRequest::Bad, 0, "\"5s\" is not a number of seconds from 1 to 86400."},
        {{"--timeout="}, IdleRequest::Bad, 0, "\"\" is not a number of seconds from 1 to 86400."},
        {{"--timeout"}, IdleRequest::Bad, 0, "--timeout needs a number of seconds."},
        {{"--timeout", "5", "--timeout", "6"}, IdleRequest::Bad, 0, "--timeout is given twice."},
        {{"--help", "--timeout", "5"}, IdleRequest::Bad, 0, "--help takes nothing else."},
        {{"--timeout", "5", "--version"}, IdleRequest::Bad, 0, "--version takes nothing else."},
        {{"s"}, IdleRequest::Bad, 0, "\"s\" is not an option of morva-idle."},
    };
    for (const Case& c : cases) {
        std::string line;
        for (const char* word : c.words)
            line += std::string(" ") + word;
        // Every case runs the same checks, so a failure needs its command line named, such as
        // "morva-idle --timeout 240".
        SCOPED_TRACE("morva-idle" + line);
        const IdleOptions options = parse(c.words);
        EXPECT_EQ(options.request, c.request);
        // For a refused line the table's 0 is only a filler, so the timeout is not compared.
        if (c.request != IdleRequest::Bad) {
            EXPECT_EQ(options.timeoutSeconds, c.timeout);
        }
        EXPECT_EQ(options.problem, c.problem);
    }
}

}  // namespace
