// The seat's keyboard and pointer, bound whenever the seat gains them and
// released when it loses them, turned into the session's input events: a
// key or a button going down, a turn of the wheel, and where the pointer is
// in the compositor's space (the surface's place plus the position on it). The pointer's image is hidden over every view.
#include <unistd.h>

#include "wayland/wayland_internal.h"

namespace {

constexpr uint32_t kSeatRelease = 5;  // wl_seat.release, wl_pointer/wl_keyboard.release from 3

// Only PointerAt passes a position; a key, a button or the wheel leaves x and y at 0, so they mean
// nothing for those kinds. Events gather in order in session.input until takeWaylandInput empties
// it.
void note(WaylandSession& session, WaylandInputKind kind, int32_t x = 0, int32_t y = 0)
{
    WaylandInputEvent event;
    event.kind = kind;
    event.x = x;
    event.y = y;
    session.input.push_back(event);
}

void notePointerAt(WaylandSession& session, wl_fixed_t sx, wl_fixed_t sy)
{
    const Output* over = session.seat.pointerOver;
    // Over a surface that belongs to no output there is no origin to add, so the position is
    // dropped.
    if (over == nullptr)
        return;
    // The origin is the output's own place, or the layout's corner when its toplevel spans the
    // layout. wl_fixed_t counts 1/256ths and the conversion drops the fraction: an origin of 1920
    // and an sx of 2688 (10.5) give 1930.
    int32_t x = 0, y = 0;
    surfaceOrigin(session, *over, x, y);
    note(session, WaylandInputKind::PointerAt, x + wl_fixed_to_int(sx), y + wl_fixed_to_int(sy));
}

// ---- Pointer ------------------------------------------------------------

void pointerEnter(void* data, wl_pointer* pointer, uint32_t serial, wl_surface* surface,
                  wl_fixed_t sx, wl_fixed_t sy)
{
    WaylandSession& session = *static_cast<WaylandSession*>(data);
    // Set before notePointerAt, which reads it; motion events carry no surface and rely on it too.
    session.seat.pointerOver = outputOfSurface(session, surface);
    // The cursor has to be set anew after each enter, with that enter's serial; a null surface
    // hides it.
    wl_pointer_set_cursor(pointer, serial, nullptr, 0, 0);
    notePointerAt(session, sx, sy);
}

void pointerLeave(void* data, wl_pointer*, uint32_t, wl_surface*)
{
    static_cast<WaylandSession*>(data)->seat.pointerOver = nullptr;
}

void pointerMotion(void* data, wl_pointer*, uint32_t, wl_fixed_t sx, wl_fixed_t sy)
{
    notePointerAt(*static_cast<WaylandSession*>(data), sx, sy);
}

void pointerButton(void* data, wl_pointer*, uint32_t, uint32_t, uint32_t, uint32_t state)
{
    // Releases are ignored, so a click gives one event, not two.
    if (state == WL_POINTER_BUTTON_STATE_PRESSED)
        note(*static_cast<WaylandSession*>(data), WaylandInputKind::ButtonPress);
}

void pointerAxis(void* data, wl_pointer*, uint32_t, uint32_t, wl_fixed_t value)
{
    // Either axis and either direction counts, since only a value of zero is left out.
    if (value != 0)
        note(*static_cast<WaylandSession*>(data), WaylandInputKind::Wheel);
}

// The empty handlers must stay: libwayland aborts when an event arrives whose listener entry is
// null.
void pointerFrame(void*, wl_pointer*) {}
void pointerAxisSource(void*, wl_pointer*, uint32_t) {}
void pointerAxisStop(void*, wl_pointer*, uint32_t, uint32_t) {}
void pointerAxisDiscrete(void*, wl_pointer*, uint32_t, int32_t) {}
void pointerAxisValue120(void*, wl_pointer*, uint32_t, int32_t) {}

const wl_pointer_listener kPointerListener = {
    pointerEnter,      pointerLeave,    pointerMotion,       pointerButton,      pointerAxis,
    pointerFrame,      pointerAxisSource, pointerAxisStop,   pointerAxisDiscrete, pointerAxisValue120,
};

// ---- Keyboard -----------------------------------------------------------

// Any key ends the saver, so the key map is not needed; its descriptor is ours.
void keyboardKeymap(void*, wl_keyboard*, uint32_t, int32_t fd, uint32_t) { close(fd); }
void keyboardEnter(void*, wl_keyboard*, uint32_t, wl_surface*, wl_array*) {}
void keyboardLeave(void*, wl_keyboard*, uint32_t, wl_surface*) {}

void keyboardKey(void* data, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t state)
{
    if (state == WL_KEYBOARD_KEY_STATE_PRESSED)
        note(*static_cast<WaylandSession*>(data), WaylandInputKind::KeyPress);
}

void keyboardModifiers(void*, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {}
void keyboardRepeatInfo(void*, wl_keyboard*, int32_t, int32_t) {}

const wl_keyboard_listener kKeyboardListener = {
    keyboardKeymap, keyboardEnter,     keyboardLeave,
    keyboardKey,    keyboardModifiers, keyboardRepeatInfo,
};

// ---- Seat ---------------------------------------------------------------

void releasePointer(Seat& seat)
{
    if (seat.pointer == nullptr)
        return;
    // The pointer inherits the seat's version, so seat.version decides here. Below 3 there is no
    // release request and only the client's proxy is destroyed.
    if (seat.version >= 3)
        wl_pointer_release(seat.pointer);
    else
        wl_pointer_destroy(seat.pointer);
    // Null again, so that seatCapabilities can bind a new pointer when the capability returns.
    seat.pointer = nullptr;
    seat.pointerOver = nullptr;
}

void releaseKeyboard(Seat& seat)
{
    if (seat.keyboard == nullptr)
        return;
    if (seat.version >= 3)
        wl_keyboard_release(seat.keyboard);
    else
        wl_keyboard_destroy(seat.keyboard);
    seat.keyboard = nullptr;
}

void seatCapabilities(void* data, wl_seat* wlSeat, uint32_t capabilities)
{
    WaylandSession& session = *static_cast<WaylandSession*>(data);
    Seat& seat = session.seat;
    // The mask is the whole present set, not a change. Going from 3 (pointer and keyboard) to 2
    // releases the pointer and leaves the keyboard as it is; the null tests below keep a repeated
    // mask from binding a second object.
    const bool pointer = (capabilities & WL_SEAT_CAPABILITY_POINTER) != 0;
    const bool keyboard = (capabilities & WL_SEAT_CAPABILITY_KEYBOARD) != 0;
    if (pointer && seat.pointer == nullptr) {
        seat.pointer = wl_seat_get_pointer(wlSeat);
        wl_pointer_add_listener(seat.pointer, &kPointerListener, &session);
    } else if (!pointer) {
        releasePointer(seat);
    }
    if (keyboard && seat.keyboard == nullptr) {
        seat.keyboard = wl_seat_get_keyboard(wlSeat);
        wl_keyboard_add_listener(seat.keyboard, &kKeyboardListener, &session);
    } else if (!keyboard) {
        releaseKeyboard(seat);
    }
}

void seatName(void*, wl_seat*, const char*) {}

const wl_seat_listener kSeatListener = {seatCapabilities, seatName};

}  // namespace

void listenToSeat(WaylandSession& session)
{
    wl_seat_add_listener(session.seat.seat, &kSeatListener, &session);
}

void releaseSeat(Seat& seat)
{
    // The pointer and keyboard go before the seat they came from, and while seat.version still
    // tells how to release them.
    releasePointer(seat);
    releaseKeyboard(seat);
    if (seat.seat != nullptr) {
        if (seat.version >= kSeatRelease)
            wl_seat_release(seat.seat);
        else
            wl_seat_destroy(seat.seat);
    }
    // Clears the pointers, so a second call finds nothing to release.
    seat = Seat();
}

Output* outputOfSurface(WaylandSession& session, wl_surface* surface)
{
    // An output without a view has a null surface, so a null argument would match it but for the
    // first test.
    for (const std::unique_ptr<Output>& output : session.outputs)
        if (surface != nullptr && output->view.surface == surface)
            return output.get();
    return nullptr;
}
