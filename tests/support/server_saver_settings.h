// The X server's own screen-saver settings, read and written past the
// platform layer through libX11 itself (loaded at run time, so that no X
// header is needed outside platform/): what tests of the screen-saver flag
// compare against.
#pragma once

#include <dlfcn.h>

class ServerSaverSettings {
public:
    ServerSaverSettings()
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
        display_ = open_ != nullptr ? open_(nullptr) : nullptr;
    }
    ~ServerSaverSettings()
    {
        if (display_ != nullptr)
            close_(display_);
        if (library_ != nullptr)
            dlclose(library_);
    }
    bool usable() const { return display_ != nullptr && get_ && set_ && sync_; }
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
};
