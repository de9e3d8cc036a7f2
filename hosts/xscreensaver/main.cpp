// morva-xscreensaver, installed as xscreensaver's module "morva": the saver
// drawn into the window its host gives it. See module.h.
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include <unistd.h>

#include "hosts/xscreensaver/module.h"
#include "hosts/xscreensaver/options.h"

int main(int argc, char** argv)
{
    const ModuleOptions options =
        parseModuleOptions(argc - 1, argv + 1, std::getenv("XSCREENSAVER_WINDOW"));
    switch (options.action) {
    case ModuleAction::Help:
        std::printf("%s\n", kModuleUsage);
        return 0;
    case ModuleAction::Version:
        std::printf("%s %s\n", kModuleName, MORVA_VERSION);
        return 0;
    case ModuleAction::Usage:
        std::fprintf(stderr, "morva: %s\n%s\n", options.error.c_str(), kModuleUsage);
        return exitCodeNumber(kUsageExitCode);
    case ModuleAction::Run:
        break;
    }

    // The daemon owns the screen and grabs the keyboard: a dialog could
    // never be answered. Failures go to standard error only.
    setenv("MORVA_MESSAGEBOX", "stderr", 1);
    // xscreensaver starts one module per monitor, all in the same second:
    // the process id gives each monitor its own blob paths.
    std::srand(static_cast<unsigned>(std::time(nullptr)) ^ (static_cast<unsigned>(getpid()) << 16));
    installStopSignals();
    const ModuleEnd end = runModule(options);
    if (!end.setupFailed)
        endByStopSignal();
    return exitCodeNumber(end.exitCode);
}
