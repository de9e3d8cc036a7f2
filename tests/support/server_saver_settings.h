// The X server's own screen-saver settings and state, read and written past
// the platform layer through libX11 and libXss themselves (loaded at run
// time, so that no X header is needed outside platform/): what tests of the
// screen-saver flag compare against.
#pragma once

#include <dlfcn.h>

class ServerSaverSettings {
public:
    // On the display named (null: $DISPLAY).
    explicit ServerSaverSettings(const char* display = nullptr)
    {
        library_ = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
        if (library_ == nullptr)
            return;
        open_ = reinterpret_cast<void* (*)(const char*)>(dlsym(library_, "XOpenDisplay"));
        close_ = reinterpret_cast<int (*)(void*)>(dlsym(library_, "XCloseDisplay"));
        get_ = reinterpret_cast<int (*)(void*, int*, int*, int*, int*)>(
            dlsym(library_, "XGetScreenSaver"));
        set_ = reinterpret_cast<int (*)(void*, int, int, int, int)>(
            dlsym(library_, "XSetScreenSaver"));
        sync_ = reinterpret_cast<int (*)(void*, int)>(dlsym(library_, "XSync"));
        root_ = reinterpret_cast<unsigned long (*)(void*)>(dlsym(library_, "XDefaultRootWindow"));
        free_ = reinterpret_cast<int (*)(void*)>(dlsym(library_, "XFree"));
        force_ = reinterpret_cast<int (*)(void*, int)>(dlsym(library_, "XForceScreenSaver"));
        display_ = open_ != nullptr ? open_(display) : nullptr;
        saverLibrary_ = dlopen("libXss.so.1", RTLD_NOW | RTLD_LOCAL);
        if (saverLibrary_ != nullptr) {
            allocInfo_ = reinterpret_cast<void* (*)()>(dlsym(saverLibrary_, "XScreenSaverAllocInfo"));
            queryInfo_ = reinterpret_cast<int (*)(void*, unsigned long, void*)>(
                dlsym(saverLibrary_, "XScreenSaverQueryInfo"));
        }
    }
    ~ServerSaverSettings()
    {
        if (display_ != nullptr)
            close_(display_);
        if (saverLibrary_ != nullptr)
            dlclose(saverLibrary_);
        if (library_ != nullptr)
            dlclose(library_);
    }
    bool usable() const
    {
        return display_ != nullptr && get_ && set_ && sync_ && root_ && free_ && force_ &&
               allocInfo_ && queryInfo_;
    }
    // Whether the server's own saver is on (blanking the screen) now.
    bool blanking()
    {
        // XScreenSaverInfo's layout: window, state, kind, then three longs.
        struct Info {
            unsigned long window;
            int state;
            int kind;
            unsigned long tilOrSince, idle, eventMask;
        };
        Info* info = static_cast<Info*>(allocInfo_());
        const bool on = info != nullptr && queryInfo_(display_, root_(display_), info) != 0 &&
                        info->state == 1;  // ScreenSaverOn
        if (info != nullptr)
            free_(info);
        return on;
    }
    // Ends a blanking under way and restarts the server's idle count.
    void reset()
    {
        force_(display_, 0);  // ScreenSaverReset
        sync_(display_, 0);
    }
    void set(int timeout, int interval)
    {
        set_(display_, timeout, interval, 1, 1);
        sync_(display_, 0);
    }
    int timeout()
    {
        int timeout = -1, interval = 0, blanking = 0, exposures = 0;
        get_(display_, &timeout, &interval, &blanking, &exposures);
        return timeout;
    }
    int interval()
    {
        int timeout = 0, interval = -1, blanking = 0, exposures = 0;
        get_(display_, &timeout, &interval, &blanking, &exposures);
        return interval;
    }

private:
    void* library_ = nullptr;
    void* display_ = nullptr;
    void* (*open_)(const char*) = nullptr;
    int (*close_)(void*) = nullptr;
    int (*get_)(void*, int*, int*, int*, int*) = nullptr;
    int (*set_)(void*, int, int, int, int) = nullptr;
    int (*sync_)(void*, int) = nullptr;
    unsigned long (*root_)(void*) = nullptr;
    int (*free_)(void*) = nullptr;
    int (*force_)(void*, int) = nullptr;
    void* saverLibrary_ = nullptr;
    void* (*allocInfo_)() = nullptr;
    int (*queryInfo_)(void*, unsigned long, void*) = nullptr;
};
