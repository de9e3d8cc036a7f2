// The saver's GL window: creating and releasing it with its rendering
// context, covering the screen with it, keeping the viewport and the camera
// in step with its size, and the window procedure that records keys and
// decides which input ends the saver.
#pragma once

#include <cstdint>

#include "platform/messages.h"
#include "platform/system.h"

struct DeviceContext;
struct RenderContext;

// Shell state, one of each for the whole run.
extern uint32_t windowWidth;   // last width given to resizeView; 800 at start
extern uint32_t windowHeight;  // last height given to resizeView; 600 at start
extern bool active;            // false while minimised; the loop draws only when set
extern bool keys[256];         // held keys, by virtual-key code
extern bool mouseSeen;         // a first cursor position has been recorded
extern Point lastCursor;       // screen position at the last mouse move
extern uint32_t mouseTravel;   // summed |dx| + |dy| since the first mouse move

extern ModuleHandle moduleInstance;
extern WindowHandle saverWindow;
extern DeviceContext* deviceContext;     // the window's own
extern RenderContext* renderingContext;  // current while the saver runs

// Creates the window and its context, shows it and sizes the view. On
// failure it has shown why and released what it made.
bool openWindow(const char* title, uint32_t width, uint32_t height, uint8_t bits);
// Releases context, device context, window and class, in that order; a step
// that fails is reported and the shutdown goes on.
void closeWindow();
// Makes the window topmost and as large as the screen; hides the cursor once
// more.
void coverScreen(WindowHandle window);
// Viewport and camera for a client size, for every host: the saver's own
// window, the xscreensaver module and the preview. A window taller than wide
// shows the horizontal extent a square one does rather than a crop of it. A
// zero height (a minimised window) has no proportions and is skipped.
void resizeView(uint32_t width, int32_t height);
LResult windowProcedure(WindowHandle window, uint32_t message, WParam wParam, LParam lParam);
