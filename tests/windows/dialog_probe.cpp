// dialog_probe.exe <seconds> [<text>]: waits for a message box (a visible
// top-level window of the dialog class, of any process; with <text>, one
// with a control whose text holds it) and prints what it says, so that the
// Wine scenario tests can read a box that X sees only as pixels:
//   caption=<the box's caption>
//   <control class>=<control text>      one line per control with a text
// A newline in a text is printed as \n, so each text stays on one line.
// Exits with 0 once it has printed a box, 1 when none came in time.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::string oneLine(const char* text)
{
    std::string line;
    for (const char* c = text; *c != '\0'; ++c) {
        if (*c == '\n')
            line += "\\n";
        else if (*c != '\r')
            line += *c;
    }
    return line;
}

struct Search {
    const char* text = nullptr;  // a control's text must hold this; null: any box
    HWND found = nullptr;
};

BOOL CALLBACK findText(HWND control, LPARAM search)
{
    char text[1024] = {};
    GetWindowTextA(control, text, sizeof text);
    if (std::strstr(text, reinterpret_cast<Search*>(search)->text) == nullptr)
        return TRUE;
    reinterpret_cast<Search*>(search)->found = control;
    return FALSE;
}

bool holdsText(HWND dialog, const char* text)
{
    Search inside;
    inside.text = text;
    EnumChildWindows(dialog, findText, reinterpret_cast<LPARAM>(&inside));
    return inside.found != nullptr;
}

BOOL CALLBACK findDialog(HWND window, LPARAM search)
{
    char className[64] = {};
    GetClassNameA(window, className, sizeof className);
    Search* wanted = reinterpret_cast<Search*>(search);
    if (std::string(className) == "#32770" && IsWindowVisible(window) &&
        (wanted->text == nullptr || holdsText(window, wanted->text))) {
        wanted->found = window;
        return FALSE;
    }
    return TRUE;
}

BOOL CALLBACK printControl(HWND control, LPARAM)
{
    char className[64] = {};
    char text[1024] = {};
    GetClassNameA(control, className, sizeof className);
    GetWindowTextA(control, text, sizeof text);
    if (text[0] != '\0')
        std::printf("%s=%s\n", className, oneLine(text).c_str());
    return TRUE;
}

}  // namespace

int main(int argc, char** argv)
{
    const double seconds = argc > 1 ? std::atof(argv[1]) : 30.0;
    Search search;
    search.text = argc > 2 ? argv[2] : nullptr;
    const DWORD start = GetTickCount();
    HWND dialog = nullptr;
    while (dialog == nullptr) {
        EnumWindows(findDialog, reinterpret_cast<LPARAM>(&search));
        dialog = search.found;
        if (dialog != nullptr)
            break;
        if (GetTickCount() - start > static_cast<DWORD>(seconds * 1000.0)) {
            std::printf("no message box within %g s\n", seconds);
            return 1;
        }
        Sleep(50);
    }
    // The box fills its controls in while it is being shown.
    Sleep(200);
    char caption[1024] = {};
    GetWindowTextA(dialog, caption, sizeof caption);
    std::printf("caption=%s\n", oneLine(caption).c_str());
    EnumChildWindows(dialog, printControl, 0);
    std::fflush(stdout);
    return 0;
}
