// The screen-saver command line's one rule, shared by every host that is
// started with one: whether to run the saver, show the about box or end at
// once.
#pragma once

enum class SaverMode {
    About,  // an empty command line, or a lower-case 'c' first
    Run,    // 's' or 'S' first
    None,   // none of the three letters: preview, password and other requests
};

// The first 's', 'S' or 'c' decides; whatever follows it is ignored. A null
// command line counts as empty.
SaverMode decideMode(const char* commandLine);
