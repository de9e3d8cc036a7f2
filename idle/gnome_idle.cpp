// Sections:
//   The bus and its names
//   The delay
//   GNOME Shell's overview
//   The saver
//   Watches
//   Running
#include "idle/gnome_idle.h"

#include <gio/gio.h>
#include <glib-unix.h>
#include <signal.h>
#include <sys/wait.h>

#include <cstdio>

namespace {

constexpr char kIdleMonitorName[] = "org.gnome.Mutter.IdleMonitor";
constexpr char kIdleMonitorPath[] = "/org/gnome/Mutter/IdleMonitor/Core";
constexpr char kIdleMonitorInterface[] = "org.gnome.Mutter.IdleMonitor";
constexpr char kShellName[] = "org.gnome.Shell";
constexpr char kShellPath[] = "/org/gnome/Shell";
constexpr char kSessionSchema[] = "org.gnome.desktop.session";
constexpr char kIdleDelayKey[] = "idle-delay";
// The calls are synchronous and block the main loop, so this is also how long one of them can hold
// up signals and the news of the saver's end.
constexpr int kCallTimeoutMs = 10000;

// State of one run, a local of runGnomeIdle that the callbacks get as their data pointer.
// armIdleWatch sets idleWatch; when that fires, startSaver sets activeWatch and saverPid; the next
// idle watch is armed once the user has been back and the saver has ended, whichever comes last.
// The callbacks run from one main loop, so the fields need no lock.
struct GnomeIdle {
    GDBusConnection* bus = nullptr;
    GMainLoop* loop = nullptr;
    GSettings* settings = nullptr;  // GNOME's session settings, when installed
    std::string saver;
    uint32_t timeoutSeconds = 0;  // --timeout; 0: GNOME's delay
    uint32_t idleWatch = 0;       // the armed idle watch's id, 0 for none
    uint32_t activeWatch = 0;     // the user-active watch's, until it fires
    bool userBack = false;        // the user was active since the saver started
    GPid saverPid = 0;
    bool stopped = false;  // the loop is to end (also when it has not run yet)
    ExitCode exitCode = ExitCode::Ok;
};

void say(const std::string& line) { std::fprintf(stderr, "morva-idle: %s\n", line.c_str()); }

// ---- The bus and its names ----------------------------------------------

// A method call's reply, null with the error said when it fails.
GVariant* call(GnomeIdle& idle, const char* name, const char* path, const char* interface,
               const char* method, GVariant* parameters, const char* replyType, std::string* failure)
{
    GError* error = nullptr;
    // Takes over floating parameters, while the caller has to unref the reply. A reply of another
    // type than replyType counts as an error, so callers can unpack it unchecked.
    GVariant* reply = g_dbus_connection_call_sync(
        idle.bus, name, path, interface, method, parameters,
        replyType != nullptr ? G_VARIANT_TYPE(replyType) : nullptr, G_DBUS_CALL_FLAGS_NONE,
        kCallTimeoutMs, nullptr, &error);
    if (reply == nullptr && failure != nullptr)
        *failure = error->message;
    g_clear_error(&error);
    return reply;
}

// Asks the bus itself and not the named service. A failed call counts as no owner.
bool nameHasOwner(GDBusConnection* bus, const char* name)
{
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
        g_variant_new("(s)", name), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs,
        nullptr, &error);
    g_clear_error(&error);
    if (reply == nullptr)
        return false;
    gboolean owned = FALSE;
    g_variant_get(reply, "(b)", &owned);
    g_variant_unref(reply);
    return owned;
}

void stop(GnomeIdle& idle, ExitCode exitCode, const std::string& why)
{
    if (!why.empty())
        say(why);
    // The first stop decides the exit code: after a termination signal has set Ok, the monitor
    // vanishing cannot turn it into Failure.
    if (!idle.stopped)
        idle.exitCode = exitCode;
    // Needed besides the quit, which has no effect on a loop that is not running yet; runGnomeIdle
    // checks the flag before it enters the loop.
    idle.stopped = true;
    g_main_loop_quit(idle.loop);
}

// ---- The delay ----------------------------------------------------------

// GNOME's own delay, in seconds (300 when its settings are not installed).
uint32_t gnomeDelay(const GnomeIdle& idle)
{
    return idle.settings != nullptr ? g_settings_get_uint(idle.settings, kIdleDelayKey) : 300;
}

uint32_t delaySeconds(const GnomeIdle& idle)
{
    return idle.timeoutSeconds != 0 ? idle.timeoutSeconds : gnomeDelay(idle);
}

// GSettings ends the process over a schema that is not installed or a key the schema lacks, so
// both are looked up first and null is returned instead. The caller owns the result.
GSettings* sessionSettings()
{
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    GSettingsSchema* schema =
        source != nullptr ? g_settings_schema_source_lookup(source, kSessionSchema, TRUE) : nullptr;
    if (schema == nullptr)
        return nullptr;
    const bool hasKey = g_settings_schema_has_key(schema, kIdleDelayKey);
    g_settings_schema_unref(schema);
    return hasKey ? g_settings_new(kSessionSchema) : nullptr;
}

// ---- GNOME Shell's overview ---------------------------------------------

// The overview would show the saver as one thumbnail among the windows
// (OverviewActive is true right after GNOME Shell starts, too).
void closeOverview(GnomeIdle& idle)
{
    if (!nameHasOwner(idle.bus, kShellName))
        return;
    std::string failure;
    GVariant* reply = call(idle, kShellName, kShellPath, "org.freedesktop.DBus.Properties", "Get",
                           g_variant_new("(ss)", kShellName, "OverviewActive"), "(v)", &failure);
    if (reply == nullptr)
        return;  // a shell without the property has no overview to close
    GVariant* value = nullptr;
    g_variant_get(reply, "(v)", &value);
    // g_variant_get_boolean needs a boolean, so the type is checked first; any other type counts
    // as a closed overview.
    const bool open = g_variant_is_of_type(value, G_VARIANT_TYPE_BOOLEAN) && g_variant_get_boolean(value);
    g_variant_unref(value);
    g_variant_unref(reply);
    if (!open)
        return;
    reply = call(idle, kShellName, kShellPath, "org.freedesktop.DBus.Properties", "Set",
                 g_variant_new("(ssv)", kShellName, "OverviewActive", g_variant_new_boolean(FALSE)),
                 nullptr, &failure);
    if (reply == nullptr)
        say("GNOME Shell's overview is open and shows the saver only as a thumbnail: closing it failed (" +
            failure + ")");
    else
        g_variant_unref(reply);
}

// ---- The saver ----------------------------------------------------------

void saverEnded(GPid pid, gint status, gpointer data);
void armIdleWatch(GnomeIdle& idle);
// Returns the new watch's id. When the monitor refuses, the helper is stopped and 0 comes back,
// which the fields read as no watch.
uint32_t addWatch(GnomeIdle& idle, const char* method, GVariant* parameters);

void startSaver(GnomeIdle& idle)
{
    closeOverview(idle);
    idle.userBack = false;
    // Added before the process starts, so that activity during its start-up is not missed.
    idle.activeWatch = addWatch(idle, "AddUserActiveWatch", nullptr);
    const gchar* argv[] = {idle.saver.c_str(), "s", nullptr};
    GError* error = nullptr;
    // G_SPAWN_DO_NOT_REAP_CHILD leaves the exit status to the child watch, or to waitpid on the
    // way out. G_SPAWN_SEARCH_PATH allows a saver named without its path.
    if (!g_spawn_async(nullptr, const_cast<gchar**>(argv), nullptr,
                       GSpawnFlags(G_SPAWN_DO_NOT_REAP_CHILD | G_SPAWN_SEARCH_PATH), nullptr, nullptr,
                       &idle.saverPid, &error)) {
        say("cannot start " + idle.saver + ": " + error->message);
        g_clear_error(&error);
        idle.saverPid = 0;
        return;  // the user-active watch arms the next try
    }
    g_child_watch_add(idle.saverPid, saverEnded, &idle);
}

void saverEnded(GPid pid, gint status, gpointer data)
{
    GnomeIdle& idle = *static_cast<GnomeIdle*>(data);
    g_spawn_close_pid(pid);
    idle.saverPid = 0;
    // An exit with code 3 is told as "exit code 3", an end by SIGTERM as "signal 15".
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        say(idle.saver + " s ended with " +
            (WIFEXITED(status) ? "exit code " + std::to_string(WEXITSTATUS(status))
                               : "signal " + std::to_string(WTERMSIG(status))) +
            "; it starts again after the user has been back and away");
    // With the user still away nothing is armed, so a saver that fails at once is not started over
    // and over; watchFired arms the watch when the user returns.
    if (idle.userBack)
        armIdleWatch(idle);
}

// ---- Watches ------------------------------------------------------------

uint32_t addWatch(GnomeIdle& idle, const char* method, GVariant* parameters)
{
    std::string failure;
    GVariant* reply = call(idle, kIdleMonitorName, kIdleMonitorPath, kIdleMonitorInterface, method,
                           parameters, "(u)", &failure);
    if (reply == nullptr) {
        stop(idle, ExitCode::Failure, std::string("GNOME's idle monitor refused ") + method + ": " + failure);
        return 0;
    }
    uint32_t id = 0;
    g_variant_get(reply, "(u)", &id);
    g_variant_unref(reply);
    return id;
}

// Clears the caller's field through the reference, even when the call fails, so that its id is not
// used again.
void removeWatch(GnomeIdle& idle, uint32_t& id)
{
    if (id == 0)
        return;
    GVariant* reply = call(idle, kIdleMonitorName, kIdleMonitorPath, kIdleMonitorInterface, "RemoveWatch",
                           g_variant_new("(u)", id), nullptr, nullptr);
    if (reply != nullptr)
        g_variant_unref(reply);
    id = 0;
}

void armIdleWatch(GnomeIdle& idle)
{
    // Dropping the old watch first keeps at most one armed and lets a changed delay replace the
    // earlier one.
    removeWatch(idle, idle.idleWatch);
    const uint32_t seconds = delaySeconds(idle);
    if (seconds == 0)
        return;  // "Never": a change of the setting arms it
    // The monitor takes milliseconds: 300 seconds become 300000. The widening comes before the
    // multiplication because 5000000 seconds already give 5000000000, beyond 32 bits, and because
    // "t" reads a 64-bit argument.
    idle.idleWatch = addWatch(idle, "AddIdleWatch", g_variant_new("(t)", guint64(seconds) * 1000));
}

void watchFired(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                GVariant* parameters, gpointer data)
{
    GnomeIdle& idle = *static_cast<GnomeIdle*>(data);
    uint32_t id = 0;
    g_variant_get(parameters, "(u)", &id);
    // 0 stands for no watch in both fields, so a signal with that id would match an unarmed one.
    if (id == 0)
        return;
    if (id == idle.idleWatch) {
        // Removed by hand, so it cannot fire again during the saver's run; a new one is armed
        // after it.
        removeWatch(idle, idle.idleWatch);
        if (idle.saverPid == 0)
            startSaver(idle);
    } else if (id == idle.activeWatch) {
        idle.activeWatch = 0;  // a user-active watch fires once
        idle.userBack = true;
        // While the saver still runs, arming is left to saverEnded, which finds userBack set.
        if (idle.saverPid == 0)
            armIdleWatch(idle);
    }
}

// ---- Running ------------------------------------------------------------

void delayChanged(GSettings*, gchar*, gpointer data)
{
    GnomeIdle& idle = *static_cast<GnomeIdle*>(data);
    // With --timeout the setting plays no part. While the saver runs or the user has yet to
    // return, the new delay is picked up when the next watch is armed.
    if (idle.timeoutSeconds == 0 && idle.saverPid == 0 && idle.activeWatch == 0)
        armIdleWatch(idle);
}

// The session's end closes the bus, which ends the helper as it should;
// the idle monitor going while the bus stays is a failure.
void monitorVanished(GDBusConnection* bus, const gchar*, gpointer data)
{
    // GLib also calls this when the name has no owner as the watching begins, so a monitor that is
    // missing from the start ends the helper too.
    if (g_dbus_connection_is_closed(bus))
        stop(*static_cast<GnomeIdle*>(data), ExitCode::Ok, "");
    else
        stop(*static_cast<GnomeIdle*>(data), ExitCode::Failure, "GNOME's idle monitor went away");
}

// Runs from the main loop and not in signal context, so it may call GLib. The source stays
// installed, which keeps its id valid for g_source_remove in runGnomeIdle.
gboolean terminationSignal(gpointer data)
{
    stop(*static_cast<GnomeIdle*>(data), ExitCode::Ok, "");
    return G_SOURCE_CONTINUE;
}

GDBusConnection* sessionBus()
{
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    g_clear_error(&error);
    return bus;
}

}  // namespace

bool gnomeIdleMonitorAnswers()
{
    GDBusConnection* bus = sessionBus();
    if (bus == nullptr)
        return false;
    const bool answers = nameHasOwner(bus, kIdleMonitorName);
    g_object_unref(bus);
    return answers;
}

ExitCode runGnomeIdle(const std::string& saver, uint32_t timeoutSeconds)
{
    GnomeIdle idle;
    idle.saver = saver;
    idle.timeoutSeconds = timeoutSeconds;
    idle.bus = sessionBus();
    if (idle.bus == nullptr) {
        say("no session bus to reach GNOME's idle monitor on");
        return ExitCode::Failure;
    }
    // By default GLib ends the process when the session bus closes, and neither monitorVanished
    // nor the cleanup below would run.
    g_dbus_connection_set_exit_on_close(idle.bus, FALSE);
    idle.loop = g_main_loop_new(nullptr, FALSE);
    idle.settings = sessionSettings();
    if (idle.settings != nullptr)
        g_signal_connect(idle.settings, "changed::idle-delay", G_CALLBACK(delayChanged), &idle);
    // Subscribed before the first watch is armed, so that its signal cannot be missed.
    const guint subscription = g_dbus_connection_signal_subscribe(
        idle.bus, kIdleMonitorName, kIdleMonitorInterface, "WatchFired", kIdleMonitorPath, nullptr,
        G_DBUS_SIGNAL_FLAGS_NONE, watchFired, &idle, nullptr);
    const guint nameWatch = g_bus_watch_name_on_connection(idle.bus, kIdleMonitorName,
                                                           G_BUS_NAME_WATCHER_FLAGS_NONE, nullptr,
                                                           monitorVanished, &idle, nullptr);
    const guint signals[] = {g_unix_signal_add(SIGTERM, terminationSignal, &idle),
                             g_unix_signal_add(SIGINT, terminationSignal, &idle),
                             g_unix_signal_add(SIGHUP, terminationSignal, &idle)};
    if (delaySeconds(idle) == 0)
        say("GNOME's idle delay (Screen Blank) is Never: nothing starts until it is set, or with --timeout");
    // A refused watch stops the helper right here, before the loop runs; hence the check that
    // follows.
    armIdleWatch(idle);
    if (!idle.stopped)
        g_main_loop_run(idle.loop);

    if (idle.saverPid != 0) {
        kill(idle.saverPid, SIGTERM);
        // The loop has ended, so saverEnded will not be called; this takes its place and blocks
        // until the saver is gone.
        waitpid(idle.saverPid, nullptr, 0);
        g_spawn_close_pid(idle.saverPid);
    }
    if (!g_dbus_connection_is_closed(idle.bus)) {
        removeWatch(idle, idle.idleWatch);
        removeWatch(idle, idle.activeWatch);
    }
    // These sources, the name watch and the subscription hold a pointer to the local idle, so they
    // go before the function returns.
    for (guint source : signals)
        g_source_remove(source);
    g_bus_unwatch_name(nameWatch);
    g_dbus_connection_signal_unsubscribe(idle.bus, subscription);
    if (idle.settings != nullptr)
        g_object_unref(idle.settings);
    g_main_loop_unref(idle.loop);
    g_object_unref(idle.bus);
    return idle.exitCode;
}
