// The session: connecting, the registry's globals, the outputs as they come
// and go, reading the compositor's events, and the views' frames.
//
// Sections:
//   Outputs
//   The registry
//   Opening and closing
//   Reading the compositor
//   Views and frames
#include <poll.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "platform/system.h"
#include "wayland/wayland_internal.h"

namespace {

// The versions this code speaks; a compositor offering less is met at its own.
constexpr uint32_t kCompositorVersion = 4;
// From version 3 the layer shell has a destroy request, which closeWaylandSession uses when it was
// bound that high.
constexpr uint32_t kLayerShellVersion = 3;
constexpr uint32_t kWmBaseVersion = 2;
constexpr uint32_t kOutputManagerVersion = 3;
constexpr uint32_t kOutputVersion = 3;
// At most 5, so the events of later seat, pointer and keyboard versions are not sent.
constexpr uint32_t kSeatVersion = 5;
constexpr uint32_t kOutputDoneVersion = 2;     // wl_output.done and .scale
// Compared with the version that was bound, not the one the compositor offered.
constexpr uint32_t kOutputReleaseVersion = 3;  // wl_output.release

struct ShellName {
    WaylandShell shell;
    const char* name;
};
// The first row is also what waylandShellName falls back to for a value not listed.
constexpr ShellName kShellNames[] = {
    {WaylandShell::LayerShell, "layer-shell overlay"},
    {WaylandShell::XdgFullscreen, "fullscreen xdg toplevel"},
};

// Binding above the offered version is a protocol error, and above the spoken one could bring
// events the listeners have no entry for. Offered 9 and spoken 5 gives 5; offered 3 gives 3.
uint32_t versionOf(uint32_t offered, uint32_t spoken) { return offered < spoken ? offered : spoken; }

// ---- Outputs ------------------------------------------------------------

void outputGeometry(void* data, wl_output*, int32_t x, int32_t y, int32_t, int32_t, int32_t,
                    const char*, const char*, int32_t)
{
    Output& output = *static_cast<Output*>(data);
    // Once xdg-output has given a position it wins, in whichever order the two events come.
    if (!output.placedByXdgOutput) {
        output.x = x;
        output.y = y;
    }
}

void outputMode(void* data, wl_output*, uint32_t flags, int32_t width, int32_t height, int32_t)
{
    Output& output = *static_cast<Output*>(data);
    // A compositor may list other modes as well; only the current one gives the size.
    if (flags & WL_OUTPUT_MODE_CURRENT) {
        output.modeWidth = width;
        output.modeHeight = height;
    }
}

void outputDone(void* data, wl_output*)
{
    Output& output = *static_cast<Output*>(data);
    // The events before this one only store values. Done marks the set as complete, so the view is
    // made, or resized to a new scale, from values that belong together.
    output.done = true;
    outputViewFollowsOutput(*output.session, output);
}

void outputScale(void* data, wl_output*, int32_t factor) { static_cast<Output*>(data)->scale = factor; }
void outputName(void*, wl_output*, const char*) {}
void outputDescription(void*, wl_output*, const char*) {}

const wl_output_listener kOutputListener = {outputGeometry, outputMode,  outputDone,
                                            outputScale,    outputName, outputDescription};

void xdgOutputPosition(void* data, zxdg_output_v1*, int32_t x, int32_t y)
{
    Output& output = *static_cast<Output*>(data);
    output.x = x;
    output.y = y;
    output.placedByXdgOutput = true;
}

void xdgOutputSize(void* data, zxdg_output_v1*, int32_t width, int32_t height)
{
    Output& output = *static_cast<Output*>(data);
    // When above zero this size is used instead of the mode divided by the scale.
    output.logicalWidth = width;
    output.logicalHeight = height;
}
void xdgOutputDone(void*, zxdg_output_v1*) {}
void xdgOutputName(void* data, zxdg_output_v1*, const char* name)
{
    static_cast<Output*>(data)->name = name != nullptr ? name : "";
}
void xdgOutputDescription(void*, zxdg_output_v1*, const char*) {}

const zxdg_output_v1_listener kXdgOutputListener = {xdgOutputPosition, xdgOutputSize, xdgOutputDone,
                                                    xdgOutputName, xdgOutputDescription};

void placeByXdgOutput(WaylandSession& session, Output& output)
{
    // Called both when an output is added and when the manager appears, because the registry may
    // list them in either order. The second test keeps an output from getting two xdg-outputs.
    if (session.outputManager == nullptr || output.xdgOutput != nullptr)
        return;
    output.xdgOutput = zxdg_output_manager_v1_get_xdg_output(session.outputManager, output.output);
    zxdg_output_v1_add_listener(output.xdgOutput, &kXdgOutputListener, &output);
}

void addOutput(WaylandSession& session, uint32_t name, uint32_t version)
{
    // The listeners and the seat keep the output's bare address. Holding it by unique_ptr keeps
    // that address fixed while session.outputs grows or shrinks.
    auto output = std::make_unique<Output>();
    output->session = &session;
    output->registryName = name;
    // The id is the session's own count, apart from the registry name, which serves to match a
    // removal. Callers name views by this id.
    output->id = session.nextViewId++;
    output->output = static_cast<wl_output*>(
        wl_registry_bind(session.registry, name, &wl_output_interface, versionOf(version, kOutputVersion)));
    wl_output_add_listener(output->output, &kOutputListener, output.get());
    // Without the done event an output is described once it is bound.
    output->done = version < kOutputDoneVersion;
    placeByXdgOutput(session, *output);
    session.outputs.push_back(std::move(output));
}

void releaseOutput(WaylandSession& session, Output& output)
{
    // The view goes first, as its surface was made for this output, then the xdg-output, then the
    // wl_output. Taking the entry out of session.outputs is left to the caller.
    destroyOutputView(session, output.view);
    if (output.xdgOutput != nullptr)
        zxdg_output_v1_destroy(output.xdgOutput);
    if (wl_output_get_version(output.output) >= kOutputReleaseVersion)
        wl_output_release(output.output);
    else
        wl_output_destroy(output.output);
}

Output* outputWithId(const WaylandSession& session, uint32_t id)
{
    for (const std::unique_ptr<Output>& output : session.outputs)
        if (output->id == id)
            return output.get();
    // Callers hold ids, not pointers, so an id whose output has since gone ends here and they
    // return false.
    return nullptr;
}

// ---- The registry -------------------------------------------------------

void wmBasePing(void*, xdg_wm_base* base, uint32_t serial) { xdg_wm_base_pong(base, serial); }
const xdg_wm_base_listener kWmBaseListener = {wmBasePing};

void globalAdded(void* data, wl_registry* registry, uint32_t name, const char* interface,
                 uint32_t version)
{
    WaylandSession& session = *static_cast<WaylandSession*>(data);
    // For each global but wl_output only the first one is bound; the null tests pass over further
    // ones.
    if (std::strcmp(interface, wl_compositor_interface.name) == 0 && session.compositor == nullptr) {
        // Kept because the views compare it before they set a buffer scale.
        session.compositorVersion = versionOf(version, kCompositorVersion);
        session.compositor = static_cast<wl_compositor*>(
            wl_registry_bind(registry, name, &wl_compositor_interface, session.compositorVersion));
    } else if (std::strcmp(interface, zwlr_layer_shell_v1_interface.name) == 0 &&
               session.layerShell == nullptr) {
        session.layerShell = static_cast<zwlr_layer_shell_v1*>(wl_registry_bind(
            registry, name, &zwlr_layer_shell_v1_interface, versionOf(version, kLayerShellVersion)));
    } else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0 && session.wmBase == nullptr) {
        session.wmBase = static_cast<xdg_wm_base*>(
            wl_registry_bind(registry, name, &xdg_wm_base_interface, versionOf(version, kWmBaseVersion)));
        xdg_wm_base_add_listener(session.wmBase, &kWmBaseListener, &session);
    } else if (std::strcmp(interface, zxdg_output_manager_v1_interface.name) == 0 &&
               session.outputManager == nullptr) {
        session.outputManager = static_cast<zxdg_output_manager_v1*>(wl_registry_bind(
            registry, name, &zxdg_output_manager_v1_interface, versionOf(version, kOutputManagerVersion)));
        // Outputs announced before the manager had no way to ask for their xdg-output, so they are
        // caught up here.
        for (const std::unique_ptr<Output>& output : session.outputs)
            placeByXdgOutput(session, *output);
    } else if (std::strcmp(interface, wl_seat_interface.name) == 0 && session.seat.seat == nullptr) {
        // The version is stored with the seat because releasing the seat, pointer and keyboard
        // depends on it.
        session.seat.version = versionOf(version, kSeatVersion);
        session.seat.seat = static_cast<wl_seat*>(
            wl_registry_bind(registry, name, &wl_seat_interface, session.seat.version));
        listenToSeat(session);
    } else if (std::strcmp(interface, wl_output_interface.name) == 0) {
        // Every wl_output is added, with no null test, since each screen is a global of its own.
        addOutput(session, name, version);
    }
}

void globalRemoved(void* data, wl_registry*, uint32_t name)
{
    WaylandSession& session = *static_cast<WaylandSession*>(data);
    for (auto at = session.outputs.begin(); at != session.outputs.end(); ++at) {
        // Only outputs are looked up, so the removal of any other global changes nothing.
        if ((*at)->registryName == name) {
            // Cleared before the erase frees the output; otherwise the next motion event would
            // read freed memory.
            if (session.seat.pointerOver == at->get())
                session.seat.pointerOver = nullptr;
            releaseOutput(session, **at);
            session.outputs.erase(at);
            // The erase invalidates the iterator, so the loop must not go on.
            return;
        }
    }
}

const wl_registry_listener kRegistryListener = {globalAdded, globalRemoved};

bool connectionLost(WaylandSession& session)
{
    // The first reason is kept and later calls do not overwrite it. The result is false in every
    // case so that pumpWaylandSession can return it directly; a failure that is not empty also
    // stops all later pumps.
    if (session.failure.empty()) {
        const int error = wl_display_get_error(session.display);
        session.failure = "The connection to the Wayland compositor was lost";
        // On EPROTO the compositor has named the offending object, which says more than the errno
        // text. Code 3 on xdg_wm_base, for example, ends the message with "(protocol error 3 on
        // xdg_wm_base).".
        if (error == EPROTO) {
            const wl_interface* interface = nullptr;
            uint32_t id = 0;
            const uint32_t code = wl_display_get_protocol_error(session.display, &interface, &id);
            session.failure += std::string(" (protocol error ") + std::to_string(code) + " on " +
                               (interface != nullptr ? interface->name : "an unknown object") + ")";
        } else if (error != 0) {
            session.failure += std::string(" (") + std::strerror(error) + ")";
        }
        session.failure += ".";
    }
    return false;
}

// A view the compositor closed: when its output went with it (the closing
// comes first), the output's removal takes the view away; otherwise the
// compositor or the user closed it, which ends the saver.
void judgeClosedViews(WaylandSession& session)
{
    bool anyClosed = false;
    for (const std::unique_ptr<Output>& output : session.outputs)
        anyClosed = anyClosed || output->view.closed;
    // The round trip is made only when some view is closed, as it waits for the compositor. It
    // gives an output's removal time to arrive; should it fail, the caller's own error check
    // reports it.
    if (!anyClosed || wl_display_roundtrip(session.display) < 0)
        return;
    // globalRemoved may have erased outputs during the round trip, so the list is walked afresh. A
    // view still marked closed here was closed while its output stayed.
    for (const std::unique_ptr<Output>& output : session.outputs) {
        if (!output->view.closed)
            continue;
        // This replaces the view with a fresh one, so the same closing is not reported at the next
        // pump.
        destroyOutputView(session, output->view);
        WaylandInputEvent closed;
        closed.kind = WaylandInputKind::SurfaceClosed;
        session.input.push_back(closed);
    }
}

}  // namespace

// ---- Opening and closing ------------------------------------------------

namespace {

// How long a compositor is given to answer each of the first round trips:
// one that takes connections and never answers is given up after this, as
// a display that does not answer is.
constexpr int kAnswerTimeoutMs = 5000;

// Done: the answer came. Broken: the connection failed. Mute: the time ran out. Interrupted: a
// termination signal came first.
enum class RoundTrip { Done, Broken, Mute, Interrupted };

void syncDone(void* data, wl_callback* callback, uint32_t)
{
    *static_cast<bool*>(data) = true;
    // The callback destroys itself once it has fired, which is why roundTripWithin destroys it
    // only when done is still false.
    wl_callback_destroy(callback);
}
const wl_callback_listener kSyncListener = {syncDone};

// wl_display_roundtrip, but one that gives up after timeoutMs and on a
// termination signal: libwayland's own waits for ever, and a signal does not
// cut its poll short.
RoundTrip roundTripWithin(wl_display* display, int timeoutMs)
{
    using Clock = std::chrono::steady_clock;
    // A steady clock, so a change of the system's time neither shortens nor stretches the wait.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    bool done = false;
    wl_callback* callback = wl_display_sync(display);
    if (callback == nullptr)
        return RoundTrip::Broken;
    // The listener writes to the local done, so the callback must not outlive this function.
    wl_callback_add_listener(callback, &kSyncListener, &done);
    RoundTrip outcome = RoundTrip::Done;
    while (!done) {
        // A failed prepare means events are already queued; they are dispatched before another
        // try. The continue goes through the loop's test, since one of them may have been the
        // answer.
        if (wl_display_prepare_read(display) != 0) {
            if (wl_display_dispatch_pending(display) < 0) {
                outcome = RoundTrip::Broken;
                break;
            }
            continue;
        }
        // EAGAIN only means the socket is full; the rest stays buffered for a later flush. Any
        // other error ends the wait, and the prepared read must be cancelled first.
        if (wl_display_flush(display) < 0 && errno != EAGAIN) {
            wl_display_cancel_read(display);
            outcome = RoundTrip::Broken;
            break;
        }
        // Taken anew on each pass, so the limit covers the whole wait: after 1200 ms of 5000, the
        // next poll gets 3800.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        // The second descriptor lets a termination signal wake the poll. When it is negative only
        // the display's is polled.
        pollfd descriptors[2] = {{wl_display_get_fd(display), POLLIN, 0},
                                 {terminationWakeDescriptor(), POLLIN, 0}};
        const int ready = terminationPending() || left <= 0
                              ? 0
                              : poll(descriptors, descriptors[1].fd >= 0 ? 2 : 1, int(left));
        // A hang-up or an error is read as well, so that the read itself reports the broken
        // connection.
        if (ready > 0 && (descriptors[0].revents & (POLLIN | POLLHUP | POLLERR))) {
            if (wl_display_read_events(display) < 0) {
                outcome = RoundTrip::Broken;
                break;
            }
        } else {
            // Each successful prepare must be matched by one read or one cancel. This branch takes
            // a timeout, a failed poll and a wake by the termination descriptor alone.
            wl_display_cancel_read(display);
        }
        if (wl_display_dispatch_pending(display) < 0) {
            outcome = RoundTrip::Broken;
            break;
        }
        // Tested before the signal and the deadline, so an answer that has arrived counts even
        // when it came at the last moment.
        if (done)
            break;
        if (terminationPending()) {
            outcome = RoundTrip::Interrupted;
            break;
        }
        if (Clock::now() >= deadline) {
            outcome = RoundTrip::Mute;
            break;
        }
    }
    // Without this, a late answer would have syncDone write to a local that no longer exists.
    if (!done)
        wl_callback_destroy(callback);
    return outcome;
}

}  // namespace

const char* waylandShellName(WaylandShell shell)
{
    for (const ShellName& row : kShellNames)
        if (row.shell == shell)
            return row.name;
    return kShellNames[0].name;
}

WaylandSession* openWaylandSession(const char* displayName, std::string& failure)
{
    // This name is only for the message; wl_display_connect gets displayName itself and looks up
    // the environment on its own when that is null.
    const char* name = displayName != nullptr ? displayName : std::getenv("WAYLAND_DISPLAY");
    const auto noCompositor = [&](const std::string& reason) {
        return name != nullptr && name[0] != '\0'
                   ? std::string("No Wayland compositor answers at \"") + name + "\" (" + reason + ")."
                   : "No Wayland compositor answers at \"wayland-0\", where one is looked for "
                     "when WAYLAND_DISPLAY is not set (" + reason + ").";
    };
    wl_display* display = wl_display_connect(displayName);
    if (display == nullptr) {
        // errno is read at once, before another call can change it.
        failure = noCompositor(std::strerror(errno));
        return nullptr;
    }
    // Made before the round trips because the listeners are given its address; from here on
    // closeWaylandSession is what frees it.
    auto* session = new WaylandSession();
    session->display = display;
    session->registry = wl_display_get_registry(display);
    wl_registry_add_listener(session->registry, &kRegistryListener, session);
    // The first round trip lists the globals, the second the outputs' and
    // the seat's descriptions of themselves.
    RoundTrip trip = roundTripWithin(display, kAnswerTimeoutMs);
    // The binds made while the first trip was dispatched are answered within the second, so the
    // globals can be judged only after it.
    if (trip == RoundTrip::Done)
        trip = roundTripWithin(display, kAnswerTimeoutMs);
    if (trip == RoundTrip::Mute)
        failure = noCompositor("it takes the connection but does not answer");
    else if (trip == RoundTrip::Interrupted)
        failure = "A termination signal came while the Wayland compositor was being reached.";
    else if (trip == RoundTrip::Broken)
        failure = "The Wayland compositor closed the connection at once.";
    else if (session->compositor == nullptr)
        failure = "The Wayland compositor offers no wl_compositor.";
    else if (session->layerShell == nullptr && session->wmBase == nullptr)
        failure = "The Wayland compositor offers neither layer-shell nor xdg-shell surfaces.";
    else
        openEgl(*session, failure);
    // The text alone decides, so failure must be empty on entry: anything left in it would close a
    // session that opened well. openEgl reports through it too.
    if (!failure.empty()) {
        closeWaylandSession(session);
        return nullptr;
    }
    // This reaches the outputs too old to send done. For those whose done event already made a
    // view it makes no second one.
    for (const std::unique_ptr<Output>& output : session->outputs)
        if (output->done)
            outputViewFollowsOutput(*session, *output);
    // Sends the views' first commits now; the configure events that answer them are read by
    // pumpWaylandSession.
    wl_display_flush(display);
    return session;
}

void closeWaylandSession(WaylandSession* session)
{
    if (session == nullptr)
        return;
    // The views' EGL surfaces must go while the EGL display is still open, and every Wayland
    // object before the connection it belongs to.
    for (const std::unique_ptr<Output>& output : session->outputs)
        releaseOutput(*session, *output);
    session->outputs.clear();
    closeEgl(session->egl);
    releaseSeat(session->seat);
    if (session->outputManager != nullptr)
        zxdg_output_manager_v1_destroy(session->outputManager);
    if (session->wmBase != nullptr)
        xdg_wm_base_destroy(session->wmBase);
    if (session->layerShell != nullptr) {
        // Below that version the protocol has no destroy request, so only the client's proxy is
        // freed and the compositor is told nothing.
        if (zwlr_layer_shell_v1_get_version(session->layerShell) >= ZWLR_LAYER_SHELL_V1_DESTROY_SINCE_VERSION)
            zwlr_layer_shell_v1_destroy(session->layerShell);
        else
            wl_proxy_destroy(reinterpret_cast<wl_proxy*>(session->layerShell));
    }
    if (session->compositor != nullptr)
        wl_compositor_destroy(session->compositor);
    if (session->registry != nullptr)
        wl_registry_destroy(session->registry);
    // Disconnecting does not send what is still buffered, so the destroy requests are flushed
    // first.
    wl_display_flush(session->display);
    wl_display_disconnect(session->display);
    delete session;
}

WaylandShell waylandShell(const WaylandSession* session)
{
    // The same test by which createOutputView picks the role, so the answer matches the surfaces
    // made.
    return session->layerShell != nullptr ? WaylandShell::LayerShell : WaylandShell::XdgFullscreen;
}

bool waylandKeepsBackBuffer(const WaylandSession* session) { return session->egl.preserved; }
bool waylandReportsBufferAge(const WaylandSession* session) { return session->egl.bufferAge; }

// ---- Reading the compositor ---------------------------------------------

bool pumpWaylandSession(WaylandSession* session, int waitMs)
{
    wl_display* display = session->display;
    // A lost connection stays lost: later calls return false without touching the display.
    if (!session->failure.empty())
        return false;
    // Queued events have to be dispatched before a read can be prepared. Once that succeeds, each
    // path below either reads or cancels.
    while (wl_display_prepare_read(display) != 0)
        if (wl_display_dispatch_pending(display) < 0)
            return connectionLost(*session);
    if (wl_display_flush(display) < 0 && errno != EAGAIN) {
        wl_display_cancel_read(display);
        return connectionLost(*session);
    }
    // Here only the display is polled. A timeout and an interrupted poll both cancel the read and
    // go on, so the call still returns true and the caller has to check for the termination
    // itself.
    pollfd wait = {wl_display_get_fd(display), POLLIN, 0};
    // A termination signal interrupts the poll; one that came just before
    // it must not wait out the whole time.
    const int ready = poll(&wait, 1, terminationPending() ? 0 : waitMs);
    if (ready > 0) {
        if (wl_display_read_events(display) < 0)
            return connectionLost(*session);
    } else {
        wl_display_cancel_read(display);
    }
    if (wl_display_dispatch_pending(display) < 0)
        return connectionLost(*session);
    // After the dispatch, because the configure events just handled can make toplevels start or
    // stop spanning the layout.
    followSpanningSurface(*session);
    judgeClosedViews(*session);
    // Catches an error that arose after the dispatch, such as a failed round trip in
    // judgeClosedViews.
    if (wl_display_get_error(display) != 0)
        return connectionLost(*session);
    return true;
}

std::string waylandConnectionFailure(const WaylandSession* session) { return session->failure; }

// ---- Views and frames ---------------------------------------------------

std::vector<WaylandView> waylandViews(const WaylandSession* session)
{
    return listOutputViews(*session);
}

std::vector<WaylandInputEvent> takeWaylandInput(WaylandSession* session)
{
    std::vector<WaylandInputEvent> input;
    // The swap leaves the session's list empty, so each event is handed out once.
    input.swap(session->input);
    return input;
}

bool makeViewCurrent(WaylandSession* session, uint32_t surface)
{
    // The number is the id of the output that holds the surface, as given in WaylandView::surface;
    // several views may share it when one toplevel spans the layout.
    Output* output = outputWithId(*session, surface);
    // There is no EGL surface until the first configure has given the view a size.
    if (output == nullptr || output->view.eglSurface == EGL_NO_SURFACE)
        return false;
    EglState& egl = session->egl;
    OutputView& view = output->view;
    if (!eglMakeCurrent(egl.display, view.eglSurface, view.eglSurface, egl.context))
        return false;
    // Remembered so that destroyOutputView can unbind the context before it destroys the surface
    // in use.
    egl.current = view.eglSurface;
    // The compositor's frame callbacks pace the frames; a swap never waits.
    if (!view.swapIntervalSet)
        view.swapIntervalSet = eglSwapInterval(egl.display, 0) == EGL_TRUE;
    // A failed eglSwapInterval does not fail the call; swapIntervalSet stays false and it is tried
    // again next time. It acts on the current surface, hence its place after eglMakeCurrent.
    return true;
}

bool viewStartsFromLastFrame(WaylandSession* session, uint32_t surface)
{
    const Output* output = outputWithId(*session, surface);
    if (!session->egl.bufferAge || output == nullptr || output->view.eglSurface == EGL_NO_SURFACE)
        return false;
    EGLint age = 0;
    // Age 1 means the back buffer holds the frame presented last. With two buffers in turn the age
    // is 2, a frame too old, and 0 means unknown content; both give false. EGL answers this query
    // only for the current draw surface, so makeViewCurrent comes first.
    return eglQuerySurface(session->egl.display, output->view.eglSurface, EGL_BUFFER_AGE_EXT, &age) &&
           age == 1;
}

bool presentView(WaylandSession* session, uint32_t surface)
{
    Output* output = outputWithId(*session, surface);
    if (output == nullptr || output->view.eglSurface == EGL_NO_SURFACE)
        return false;
    OutputView& view = output->view;
    // Asked for before the swap, because the swap commits the surface and the callback belongs to
    // that commit. Until it fires, outputViewReady holds the view back from another frame.
    requestNextFrame(view);
    if (eglSwapBuffers(session->egl.display, view.eglSurface))
        return true;
    // A failed swap may have committed nothing, so the callback might never fire and the view
    // would wait for ever. Dropping it makes the view ready to be tried again.
    wl_callback_destroy(view.frameCallback);
    view.frameCallback = nullptr;
    return false;
}
