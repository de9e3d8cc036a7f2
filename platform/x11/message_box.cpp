// Sections:
//   The text's lines
//   Layout and drawing
//   The dialog window and its loop
//   The call
#include "platform/message_box.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/system.h"
#include "platform/x11/x_display_internal.h"
#include "platform/x11/x_errors_internal.h"

namespace {

// Layout, in pixels.
constexpr int kMargin = 16;
constexpr int kIconSize = 32;
constexpr int kButtonWidth = 80;
constexpr int kButtonHeight = 26;
// Keeps a box with a very short text from shrinking to little more than its button.
constexpr int kMinimumTextWidth = 200;
constexpr int kMaximumWidth = 900;
// The longest the dialog sleeps without looking for a request to end (the
// signal handler also wakes it at once).
constexpr int kWakeCheckMs = 500;

// ---- The text's lines ---------------------------------------------------

std::vector<std::string> splitLines(const char* text)
{
    // Breaks at each '\n' and drops each '\r', so "a\r\nb" gives "a" and "b".
    std::vector<std::string> lines;
    std::string line;
    for (const char* c = text; *c != '\0'; ++c) {
        if (*c == '\n') {
            lines.push_back(line);
            line.clear();
        } else if (*c != '\r') {
            line += *c;
        }
    }
    // Pushed without a test, so the result is never empty: "" gives one empty line, and "a\n"
    // gives "a" and an empty line. The layout therefore has at least one line's height to work
    // with.
    lines.push_back(line);
    return lines;
}

// ---- Layout and drawing -------------------------------------------------

unsigned long namedColour(Display* display, int screen, const char* name, unsigned long fallback)
{
    // XAllocNamedColor fails when the server does not know the name or the colormap has no cell
    // left; the fallback then keeps the dialog drawable. The pixel comes from the colour the
    // screen can really show, not from the exact one.
    XColor exact, screenColour;
    if (XAllocNamedColor(display, DefaultColormap(display, screen), name, &screenColour, &exact))
        return screenColour.pixel;
    return fallback;
}

// All the state of one box, filled in by runDialog in a fixed order: the display and font first,
// then the lines and icon, which layOut measures, then the window, whose size layOut has set, and
// last the GC, which is created for that window. The display, window, GC and font are plain
// handles without a destructor, so runDialog must release them itself.
struct Dialog {
    Display* display = nullptr;
    int screen = 0;
    Window window = 0;
    GC gc = nullptr;
    XFontStruct* font = nullptr;
    std::vector<std::string> lines;
    // The icon bits of the style; 0 means no icon, and then no room is left for one.
    uint32_t icon = 0;
    int width = 0, height = 0;
    int lineHeight = 0;
    int textLeft = 0;
    int buttonX = 0, buttonY = 0;
    unsigned long background = 0, foreground = 0, iconColour = 0, buttonFace = 0;
    // True from a press on the button until the release, wherever that happens.
    bool buttonPressed = false;
};

void layOut(Dialog& d)
{
    d.lineHeight = d.font->ascent + d.font->descent + 2;
    int textWidth = kMinimumTextWidth;
    for (const std::string& line : d.lines)
        textWidth = std::max(textWidth, XTextWidth(d.font, line.c_str(), static_cast<int>(line.size())));
    d.textLeft = kMargin + (d.icon != 0 ? kIconSize + kMargin : 0);
    d.width = std::min(kMaximumWidth, d.textLeft + textWidth + kMargin);
    // A single line is usually lower than the icon, so the taller of the two decides where the
    // button goes.
    const int textHeight = std::max(static_cast<int>(d.lines.size()) * d.lineHeight,
                                    d.icon != 0 ? kIconSize : 0);
    d.height = kMargin + textHeight + kMargin + kButtonHeight + kMargin;
    d.buttonX = (d.width - kButtonWidth) / 2;
    d.buttonY = d.height - kMargin - kButtonHeight;
}

// Icon values without a case of their own, the information icon among them, get the "i". runDialog
// picks the disc's colour from the same values, so a new icon needs a change in both places.
const char* iconGlyph(uint32_t icon)
{
    switch (icon) {
    case MB_ICONHAND:
        return "X";
    case MB_ICONQUESTION:
        return "?";
    case MB_ICONEXCLAMATION:
        return "!";
    default:
        return "i";
    }
}

void drawCentred(Dialog& d, const char* text, int x, int y, int width, int height)
{
    const int length = static_cast<int>(std::strlen(text));
    const int textWidth = XTextWidth(d.font, text, length);
    // XDrawString wants the baseline, not the top. With height 26, ascent 11 and descent 3 it lies
    // (26 + 11 - 3) / 2 = 17 below y, so the text covers rows 6 to 20 and leaves 6 pixels above
    // and below.
    const int baseline = y + (height + d.font->ascent - d.font->descent) / 2;
    XDrawString(d.display, d.window, d.gc, x + (width - textWidth) / 2, baseline, text, length);
}

// Repaints the whole dialog from its state, so it serves both for an Expose event and for a change
// of the button. The background goes first, since everything else is painted over it.
void draw(Dialog& d)
{
    XSetForeground(d.display, d.gc, d.background);
    XFillRectangle(d.display, d.window, d.gc, 0, 0, static_cast<unsigned>(d.width),
                   static_cast<unsigned>(d.height));
    if (d.icon != 0) {
        XSetForeground(d.display, d.gc, d.iconColour);
        // X measures arcs in 64ths of a degree, so 360 * 64 is the full disc.
        XFillArc(d.display, d.window, d.gc, kMargin, kMargin, kIconSize, kIconSize, 0, 360 * 64);
        // The glyph twice, a pixel apart, reads as bold at any font size.
        XSetForeground(d.display, d.gc, WhitePixel(d.display, d.screen));
        drawCentred(d, iconGlyph(d.icon), kMargin, kMargin, kIconSize, kIconSize);
        drawCentred(d, iconGlyph(d.icon), kMargin + 1, kMargin, kIconSize, kIconSize);
    }
    XSetForeground(d.display, d.gc, d.foreground);
    int baseline = kMargin + d.font->ascent;
    for (const std::string& line : d.lines) {
        XDrawString(d.display, d.window, d.gc, d.textLeft, baseline, line.c_str(),
                    static_cast<int>(line.size()));
        baseline += d.lineHeight;
    }
    // A pressed button takes the dialog's background colour; its outline keeps it visible.
    XSetForeground(d.display, d.gc, d.buttonPressed ? d.background : d.buttonFace);
    XFillRectangle(d.display, d.window, d.gc, d.buttonX, d.buttonY, kButtonWidth, kButtonHeight);
    XSetForeground(d.display, d.gc, d.foreground);
    // XDrawRectangle covers one pixel more than the width and height it is given, hence the - 1 to
    // keep the outline on the button's own edge. The focus frame below starts 2 pixels further out
    // and is 84 pixels wide, which leaves a gap of one pixel all round.
    XDrawRectangle(d.display, d.window, d.gc, d.buttonX, d.buttonY, kButtonWidth - 1,
                   kButtonHeight - 1);
    // The default button's focus frame.
    XDrawRectangle(d.display, d.window, d.gc, d.buttonX - 2, d.buttonY - 2, kButtonWidth + 3,
                   kButtonHeight + 3);
    drawCentred(d, "OK", d.buttonX, d.buttonY, kButtonWidth, kButtonHeight);
}

// The left and top edges count as inside, the right and bottom ones do not, which matches the
// pixels that XFillRectangle paints.
bool onButton(const Dialog& d, int x, int y)
{
    return x >= d.buttonX && x < d.buttonX + kButtonWidth && y >= d.buttonY &&
           y < d.buttonY + kButtonHeight;
}

// ---- The dialog window and its loop -------------------------------------

void setProperty(Dialog& d, const char* name, const char* value)
{
    // Sets a property whose value is a single atom. Format 32 makes Xlib read an array of longs
    // whatever their size in memory, and Atom is an unsigned long, so its address can be passed as
    // it is.
    const Atom property = XInternAtom(d.display, name, False);
    Atom atom = XInternAtom(d.display, value, False);
    XChangeProperty(d.display, d.window, property, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&atom), 1);
}

// Needs the size from layOut and the colours. The title, hints, protocols and properties are all
// set before the window is mapped, because a window manager reads them when it takes the window
// over.
void createDialogWindow(Dialog& d, const char* caption)
{
    Display* display = d.display;
    const Window root = RootWindow(display, d.screen);
    const bool managed = windowManagerRunning(display, root);

    XSetWindowAttributes attributes = {};
    attributes.background_pixel = d.background;
    attributes.border_pixel = d.foreground;
    // Without a window manager nobody would place or frame the window, so it bypasses redirection
    // and gets a border of its own, one pixel wide.
    attributes.override_redirect = managed ? False : True;
    attributes.event_mask =
        ExposureMask | KeyPressMask | ButtonPressMask | ButtonReleaseMask | StructureNotifyMask;
    const int x = (DisplayWidth(display, d.screen) - d.width) / 2;
    const int y = (DisplayHeight(display, d.screen) - d.height) / 2;
    d.window = XCreateWindow(display, root, x, y, static_cast<unsigned>(d.width),
                             static_cast<unsigned>(d.height), managed ? 0 : 1, CopyFromParent,
                             InputOutput, CopyFromParent,
                             CWBackPixel | CWBorderPixel | CWOverrideRedirect | CWEventMask,
                             &attributes);
    XStoreName(display, d.window, caption);
    XSizeHints size = {};
    size.flags = PPosition | PMinSize | PMaxSize;
    size.x = x;
    size.y = y;
    // An equal minimum and maximum asks the window manager not to let the user resize the box,
    // whose layout is computed only once.
    size.min_width = size.max_width = d.width;
    size.min_height = size.max_height = d.height;
    XSetWMNormalHints(display, d.window, &size);
    // With this protocol the close button sends a ClientMessage, which the loop handles; without
    // it a window manager may cut the whole connection instead.
    Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(display, d.window, &deleteWindow, 1);
    setProperty(d, "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_DIALOG");
    setProperty(d, "_NET_WM_STATE", "_NET_WM_STATE_ABOVE");

    // Given the focus once shown, or once the wait for that has run out.
    mapAndWait(display, d.window);
    // XSetInputFocus raises a BadMatch error when the window is not viewable, as it may be if the
    // wait ran out. The result is not used, because a box without the focus can still be closed
    // with the mouse.
    XErrorTrap trap(display);
    XSetInputFocus(display, d.window, RevertToParent, CurrentTime);
    trap.failed();
}

// Runs the dialog until it is closed. False when it could not be shown.
bool runDialog(const char* text, const char* caption, uint32_t style)
{
    Dialog d;
    d.display = openXDisplay(nullptr);
    if (d.display == nullptr)
        return false;
    keepConnectionErrors(d.display);
    d.screen = DefaultScreen(d.display);
    d.font = XLoadQueryFont(d.display, "-*-helvetica-medium-r-normal--14-*-*-*-*-*-iso8859-1");
    // The "fixed" font is the fallback for servers without the Helvetica one. Nothing can be
    // measured or drawn without a font, so if both are missing the display is closed and the box
    // given up.
    if (d.font == nullptr)
        d.font = XLoadQueryFont(d.display, "fixed");
    if (d.font == nullptr) {
        closeXDisplay(d.display);
        return false;
    }
    d.lines = splitLines(text);
    d.icon = style & MB_ICONMASK;
    d.background = namedColour(d.display, d.screen, "gray90", WhitePixel(d.display, d.screen));
    d.foreground = BlackPixel(d.display, d.screen);
    d.buttonFace = namedColour(d.display, d.screen, "gray80", d.background);
    d.iconColour = namedColour(d.display, d.screen,
                               d.icon == MB_ICONHAND            ? "firebrick"
                               : d.icon == MB_ICONEXCLAMATION ? "goldenrod"
                                                              : "royal blue",
                               d.foreground);
    layOut(d);
    createDialogWindow(d, caption);
    d.gc = XCreateGC(d.display, d.window, 0, nullptr);
    XSetFont(d.display, d.gc, d.font->fid);
    const Atom deleteWindow = XInternAtom(d.display, "WM_DELETE_WINDOW", False);

    // A request to end the program, or a broken connection, closes the box
    // as if it had been dismissed.
    bool open = true;
    while (open && !terminationPending() && !connectionLost()) {
        // XNextEvent blocks when nothing has arrived, and the loop's conditions would then go
        // unchecked. So it is called only with an event pending; otherwise the wait ends after
        // kWakeCheckMs at the latest and the conditions are tested again.
        if (XPending(d.display) == 0) {
            waitForXInput(d.display, kWakeCheckMs);
            continue;
        }
        XEvent event;
        XNextEvent(d.display, &event);
        switch (event.type) {
        case Expose:
            // One exposure may arrive as several events, with count telling how many follow. As
            // draw repaints everything, only the last one needs it.
            if (event.xexpose.count == 0)
                draw(d);
            break;
        case KeyPress: {
            // Index 0 is the key's unshifted symbol, so held modifiers make no difference.
            const KeySym key = XLookupKeysym(&event.xkey, 0);
            if (key == XK_Return || key == XK_KP_Enter || key == XK_Escape || key == XK_space)
                open = false;
            break;
        }
        case ButtonPress:
            if (event.xbutton.button == Button1 && onButton(d, event.xbutton.x, event.xbutton.y)) {
                d.buttonPressed = true;
                draw(d);
            }
            break;
        case ButtonRelease:
            // A click counts only when both press and release are on the button. Releasing
            // elsewhere cancels it, and the button is drawn raised again.
            if (event.xbutton.button == Button1 && d.buttonPressed) {
                d.buttonPressed = false;
                if (onButton(d, event.xbutton.x, event.xbutton.y))
                    open = false;
                else
                    draw(d);
            }
            break;
        case ClientMessage:
            if (static_cast<Atom>(event.xclient.data.l[0]) == deleteWindow)
                open = false;
            break;
        default:
            break;
        }
    }
    // The GC, window and font belong to this display, so they go before it is closed.
    XFreeGC(d.display, d.gc);
    XDestroyWindow(d.display, d.window);
    XFreeFont(d.display, d.font);
    closeXDisplay(d.display);
    return true;
}

}  // namespace

// ---- The call -----------------------------------------------------------

int messageBox(WindowHandle, const char* text, const char* caption, uint32_t style)
{
    // After a lost connection the one line that said so is the program's
    // last word: like every other call of this layer, a box then does
    // nothing and fails.
    if (connectionLost())
        return 0;
    if (text == nullptr)
        text = "";
    if (caption == nullptr)
        caption = "Error";
    // Recorded before the switch for dialogs is looked at, so a box that is not shown leaves its
    // record too.
    recordMessageBox(text, caption);
    if (!messageBoxDialogsOff())
        runDialog(text, caption, style);
    // The answer is the same whether the box was closed by any means, could not be shown or was
    // switched off; 0 is returned only for a lost connection.
    return IDOK;
}
