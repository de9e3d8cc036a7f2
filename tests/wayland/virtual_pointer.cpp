// morva-test-virtual-pointer: a pointer for a headless compositor that has
// no input devices, over zwlr_virtual_pointer_v1. On $WAYLAND_DISPLAY:
//   move STEPS DX DY   STEPS relative moves of (DX, DY) pixels, 100 ms apart
//   click              a left button press and release
//   wheel              one step of the wheel
//   hold               a pointer that only stays, until the helper is ended:
//                      the seat keeps its pointer between the other runs, so
//                      a client binds it once, at its start ("ready" on
//                      standard output once the compositor has it)
// Each request is one pointer frame, sent and waited for (a round trip)
// before the next. Exits 0 when all were sent, 2 on bad arguments, 1 when
// the compositor offers no virtual pointer.
#include <linux/input-event-codes.h>
#include <unistd.h>
#include <wayland-client.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

namespace {

struct Globals {
    wl_seat* seat = nullptr;
    zwlr_virtual_pointer_manager_v1* manager = nullptr;
};

void globalAdded(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t)
{
    Globals& globals = *static_cast<Globals*>(data);
    if (std::strcmp(interface, wl_seat_interface.name) == 0 && globals.seat == nullptr)
        globals.seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    else if (std::strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0)
        globals.manager = static_cast<zwlr_virtual_pointer_manager_v1*>(
            wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
}

void globalRemoved(void*, wl_registry*, uint32_t) {}

const wl_registry_listener kRegistryListener = {globalAdded, globalRemoved};

uint32_t now()
{
    return uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count());
}

int usage()
{
    std::fputs("usage: morva-test-virtual-pointer move STEPS DX DY | click | wheel | hold\n", stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return usage();
    const std::string what = argv[1];
    if (!(what == "move" && argc == 5) && !(what == "click" && argc == 2) &&
        !(what == "wheel" && argc == 2) && !(what == "hold" && argc == 2))
        return usage();
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr) {
        std::perror("morva-test-virtual-pointer: no compositor");
        return 1;
    }
    Globals globals;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &kRegistryListener, &globals);
    wl_display_roundtrip(display);
    if (globals.manager == nullptr) {
        std::fputs("morva-test-virtual-pointer: the compositor has no virtual pointer\n", stderr);
        return 1;
    }
    zwlr_virtual_pointer_v1* pointer =
        zwlr_virtual_pointer_manager_v1_create_virtual_pointer(globals.manager, globals.seat);
    // The seat gains its pointer now: give clients a moment to bind it.
    wl_display_roundtrip(display);
    if (what == "hold") {
        std::puts("ready");
        std::fflush(stdout);
        for (;;)
            pause();  // until a signal ends the helper
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    if (what == "move") {
        const int steps = std::atoi(argv[2]);
        const double dx = std::atof(argv[3]), dy = std::atof(argv[4]);
        for (int i = 0; i < steps; ++i) {
            zwlr_virtual_pointer_v1_motion(pointer, now(), wl_fixed_from_double(dx),
                                           wl_fixed_from_double(dy));
            zwlr_virtual_pointer_v1_frame(pointer);
            wl_display_roundtrip(display);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    } else if (what == "click") {
        zwlr_virtual_pointer_v1_button(pointer, now(), BTN_LEFT, WL_POINTER_BUTTON_STATE_PRESSED);
        zwlr_virtual_pointer_v1_frame(pointer);
        zwlr_virtual_pointer_v1_button(pointer, now(), BTN_LEFT, WL_POINTER_BUTTON_STATE_RELEASED);
        zwlr_virtual_pointer_v1_frame(pointer);
    } else {
        zwlr_virtual_pointer_v1_axis(pointer, now(), WL_POINTER_AXIS_VERTICAL_SCROLL,
                                     wl_fixed_from_int(10));
        zwlr_virtual_pointer_v1_frame(pointer);
    }
    wl_display_roundtrip(display);
    // Leaving at once would take the pointer away before clients read it.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    zwlr_virtual_pointer_v1_destroy(pointer);
    zwlr_virtual_pointer_manager_v1_destroy(globals.manager);
    if (globals.seat != nullptr)
        wl_seat_destroy(globals.seat);
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    return 0;
}
