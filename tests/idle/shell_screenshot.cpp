// The tests' picture of a GNOME Shell's screen: GNOME Shell takes
// screenshots only for a few callers it knows by their bus name, so this
// tool takes one of those names (org.gnome.Screenshot) on the session bus
// before it asks. Usage: morva-test-shell-screenshot FILE.png; exit code 0
// once the file is written.
#include <gio/gio.h>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: morva-test-shell-screenshot FILE.png\n");
        return 2;
    }
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    GVariant* reply = nullptr;
    if (bus != nullptr)
        reply = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                            "org.freedesktop.DBus", "RequestName",
                                            g_variant_new("(su)", "org.gnome.Screenshot", 4u),
                                            G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 10000, nullptr,
                                            &error);
    if (reply != nullptr) {
        g_variant_unref(reply);
        reply = g_dbus_connection_call_sync(bus, "org.gnome.Shell.Screenshot", "/org/gnome/Shell/Screenshot",
                                            "org.gnome.Shell.Screenshot", "Screenshot",
                                            g_variant_new("(bbs)", FALSE, FALSE, argv[1]),
                                            G_VARIANT_TYPE("(bs)"), G_DBUS_CALL_FLAGS_NONE, 10000, nullptr,
                                            &error);
    }
    gboolean written = FALSE;
    if (reply != nullptr) {
        g_variant_get(reply, "(b&s)", &written, nullptr);
        g_variant_unref(reply);
    }
    if (error != nullptr)
        std::fprintf(stderr, "morva-test-shell-screenshot: %s\n", error->message);
    g_clear_error(&error);
    if (bus != nullptr)
        g_object_unref(bus);
    return written ? 0 : 1;
}
