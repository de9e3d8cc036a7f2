// The morva executable: the arguments after the program name, joined by
// single spaces, are the screen-saver command line.
#include <csignal>
#include <string>

#include "core/startup_order.h"
#include "hosts/morva/saver_main.h"
#include "platform/system.h"

namespace {

// A host may stop the program at any moment, even while it is still being
// set up: from the first of its own objects on, a termination signal is a
// request to end, never the end of the process.
struct TerminationSignalsCaught {
    TerminationSignalsCaught()
    {
        catchTerminationSignals();
        // A closed standard output (morva s | head -1) makes the writes to
        // it fail instead of ending the process with nothing released.
        std::signal(SIGPIPE, SIG_IGN);
    }
};
MORVA_STARTUP(MORVA_ORDER_SIGNALS) const TerminationSignalsCaught caughtFromTheStart;

}  // namespace

int main(int argc, char** argv)
{
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            commandLine += ' ';
        commandLine += argv[i];
    }
    return exitCodeNumber(saverMain(commandLine.c_str()));
}
