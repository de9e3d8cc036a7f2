// The X display the preview draws on: $DISPLAY when it answers, otherwise a
// private Xvfb server that lives as long as the PreviewDisplay.
#pragma once

#include <sys/types.h>

class PreviewDisplay {
public:
    PreviewDisplay() = default;
    ~PreviewDisplay();
    PreviewDisplay(const PreviewDisplay&) = delete;
    PreviewDisplay& operator=(const PreviewDisplay&) = delete;

    // Starts Xvfb with a screen of at least this size on a display number the
    // server chooses and points $DISPLAY at it. False when no server could be
    // started.
    bool startPrivateServer(int width, int height);

private:
    pid_t server = -1;
};
