// The window class registry: each class names the procedure its windows'
// messages go to. A class cannot be registered twice, nor unregistered
// while windows of it are open.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/window.h"
#include "platform/x11/window_internal.h"

namespace {

// Registering or unregistering can move the records, so a pointer from findWindowClass holds only
// until the next such call; createWindow copies the name and procedure into its window.
std::vector<WindowClassRecord> classes;

// Windows carry the class name, not a pointer to the record, and names are unique here, so
// comparing names is enough.
bool classInUse(const std::string& name)
{
    const std::vector<PlatformWindow*>& windows = openWindows();
    return std::any_of(windows.begin(), windows.end(),
                       [&](const PlatformWindow* w) { return w->className == name; });
}

}  // namespace

// The name must not be null, since it is compared with a std::string; callers test that first.
const WindowClassRecord* findWindowClass(const char* name)
{
    for (const WindowClassRecord& record : classes)
        if (record.name == name)
            return &record;
    return nullptr;
}

bool registerWindowClass(const WindowClass& windowClass)
{
    // The null test comes before the lookup, which relies on it.
    if (windowClass.name == nullptr || windowClass.name[0] == '\0' ||
        windowClass.procedure == nullptr || findWindowClass(windowClass.name) != nullptr)
        return false;
    WindowClassRecord record;
    record.name = windowClass.name;
    record.instance = windowClass.instance;
    record.style = windowClass.style;
    record.procedure = windowClass.procedure;
    classes.push_back(record);
    return true;
}

bool unregisterWindowClass(const char* name, ModuleHandle instance)
{
    if (name == nullptr)
        return false;
    for (auto it = classes.begin(); it != classes.end(); ++it) {
        // A class registered under another instance is left alone, and the call returns false.
        if (it->name != name || it->instance != instance)
            continue;
        if (classInUse(it->name))
            return false;
        classes.erase(it);
        return true;
    }
    return false;
}
