// Text for GL overlays: the printable ASCII characters of an X core font as
// GL bitmap display lists (glXUseXFont), on the display of the GLX context
// that is current when the font is made. The lists belong to that context;
// a font is released while it is still current. Drawing is the caller's:
// glRasterPos, then glListBase(listBase) and glCallLists over the bytes.
// (The X11 backend's alone: its programs, the module, the preview and the
// tests, are not part of a Windows build.)
#pragma once

struct GlTextFont {
    unsigned listBase = 0;  // list of character c is listBase + c; 0: no font
    int ascent = 0;         // pixels above the baseline
    int descent = 0;        // pixels below it
    int widths[95] = {};    // advance of ' ' (32) to '~' (126), in pixels
};

// The first of the named fonts the server has; ends in a font every X server
// carries ("fixed"), so only a GL without bitmaps or a missing context fails.
// names ends with a null pointer.
bool openGlTextFont(const char* const* names, GlTextFont& font);

// The resolution of the screen the current GLX context draws on, in dots
// per inch: the Xft.dpi resource when the server's resource database has
// one (what desktops set for their text), else the screen's pixels over its
// size in millimetres; 96 when neither gives a sensible figure or no
// context is current.
double currentScreenDpi();

// Pixels the text takes across.
int glTextWidth(const GlTextFont& font, const char* text);

void closeGlTextFont(GlTextFont& font);
