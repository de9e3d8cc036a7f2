// The morva executable: the arguments after the program name, joined by
// single spaces, are the screen-saver command line.
#include <csignal>
#include <string>

#include <unistd.h>

#include "hosts/morva/saver_main.h"
#include "platform/system.h"

namespace {

// A host may stop the program at any moment, even while it is still being
// set up: from the first instruction of the program's own on, a termination
// signal is a request to end, never the end of the process. The preinit
// array runs before the initialiser of any shared library (libraries that
// SDL, GL and X bring in have their own) and before the program's own
// global objects; only the dynamic loader's loading of the libraries comes
// before it. A signal sent while a launcher had them blocked arrives here.
void catchSignalsFirst()
{
    // Where an orderly end cannot be had (a shutdown stuck past its time, a
    // fault the lost X connection caused), the platform layer ends the
    // program through this, at once.
    setImmediateEnd(_exit);
    catchTerminationSignals();
    // A closed standard output (morva s | head -1) makes the writes to it
    // fail instead of ending the process with nothing released.
    std::signal(SIGPIPE, SIG_IGN);
}

}  // namespace

__attribute__((section(".preinit_array"), used)) void (*const morvaCatchSignalsFirst)() =
    catchSignalsFirst;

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
