#include "platform/gl_text.h"

#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/Xresource.h>

#include <cstdlib>

namespace {

constexpr int kFirstCharacter = 32;
constexpr int kCharacterCount = 95;  // ' ' to '~'
constexpr double kUsualDpi = 96;
constexpr double kMillimetresPerInch = 25.4;
// Outside this a figure is a server's guess gone wrong, not a screen.
constexpr double kLeastDpi = 20;
constexpr double kMostDpi = 2000;

bool sensibleDpi(double dpi) { return dpi >= kLeastDpi && dpi <= kMostDpi; }

// Xft.dpi from the RESOURCE_MANAGER property the server keeps; 0 if none.
double xftDpi(Display* display)
{
    const char* resources = XResourceManagerString(display);
    if (resources == nullptr)
        return 0;
    XrmInitialize();
    XrmDatabase database = XrmGetStringDatabase(resources);
    if (database == nullptr)
        return 0;
    char* type = nullptr;
    XrmValue value = {};
    double dpi = 0;
    if (XrmGetResource(database, "Xft.dpi", "Xft.Dpi", &type, &value) && value.addr != nullptr) {
        char* end = nullptr;
        dpi = std::strtod(value.addr, &end);
        if (end == value.addr)
            dpi = 0;
    }
    XrmDestroyDatabase(database);
    return dpi;
}

}  // namespace

bool openGlTextFont(const char* const* names, GlTextFont& font)
{
    font = GlTextFont();
    Display* display = glXGetCurrentDisplay();
    if (display == nullptr || names == nullptr)
        return false;
    XFontStruct* found = nullptr;
    for (; *names != nullptr && found == nullptr; ++names)
        found = XLoadQueryFont(display, *names);
    if (found == nullptr)
        return false;
    const GLuint base = glGenLists(256);
    if (base == 0) {
        XFreeFont(display, found);
        return false;
    }
    glXUseXFont(found->fid, kFirstCharacter, kCharacterCount, base + kFirstCharacter);
    // Mesa compiles a character without ink (the space) as an empty bitmap
    // it then refuses with GL_OUT_OF_MEMORY; the other lists are made. Left
    // pending, the error would be taken for the next caller's own.
    while (glGetError() != GL_NO_ERROR) {
    }
    font.listBase = base;
    font.ascent = found->ascent;
    font.descent = found->descent;
    for (int i = 0; i < kCharacterCount; ++i) {
        const unsigned c = static_cast<unsigned>(kFirstCharacter + i);
        const bool listed = found->per_char != nullptr && c >= found->min_char_or_byte2 &&
                            c <= found->max_char_or_byte2;
        font.widths[i] = listed ? found->per_char[c - found->min_char_or_byte2].width
                                : found->max_bounds.width;
    }
    XFreeFont(display, found);
    // So the space has no list, and an empty bitmap of our own would fail
    // the same way: it is one blank pixel that moves the raster position on.
    const GLubyte blank = 0;
    glNewList(base + kFirstCharacter, GL_COMPILE);
    glBitmap(1, 1, 0, 0, static_cast<GLfloat>(font.widths[0]), 0, &blank);
    glEndList();
    return true;
}

int glTextWidth(const GlTextFont& font, const char* text)
{
    int width = 0;
    for (; *text != '\0'; ++text) {
        const int i = static_cast<unsigned char>(*text) - kFirstCharacter;
        if (i >= 0 && i < kCharacterCount)
            width += font.widths[i];
    }
    return width;
}

void closeGlTextFont(GlTextFont& font)
{
    if (font.listBase != 0 && glXGetCurrentContext() != nullptr)
        glDeleteLists(font.listBase, 256);
    font = GlTextFont();
}

double currentScreenDpi()
{
    Display* display = glXGetCurrentDisplay();
    if (display == nullptr)
        return kUsualDpi;
    const double fromResource = xftDpi(display);
    if (sensibleDpi(fromResource))
        return fromResource;
    const int screen = DefaultScreen(display);
    const int millimetres = DisplayHeightMM(display, screen);
    if (millimetres <= 0)
        return kUsualDpi;
    const double fromSize = DisplayHeight(display, screen) * kMillimetresPerInch / millimetres;
    return sensibleDpi(fromSize) ? fromSize : kUsualDpi;
}
