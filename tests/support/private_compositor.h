// A headless Wayland compositor of the test's own, as PrivateXServer is an
// X server of its own: sway (with layer-shell), weston or cage (without),
// drawing with pixman, no input devices, stopped with whatever it started
// (its process group) and its folder removed when the object goes.
// Header-only, so any test folder can use it.
//
// cage aborts on SIGTERM, leaving its Xwayland lock in /tmp: it is ended
// the way it ends itself, by its own client (a `cat` of a pipe the test
// holds) ending.
//
// sway refuses to run as root, and CI runs as root: the compositor runs as
// `nobody` (setpriv), in a runtime folder of its own (0700, owned by nobody)
// that holds its config, its log and its sockets. The folder is made where
// nobody can reach it: the temporary folder when others may pass through
// it, else /tmp. Clients, which run as root, reach the compositor through
// the socket's full path in WAYLAND_DISPLAY.
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/commands.h"
#include "support/processes.h"
#include "support/temporary_directory.h"

enum class CompositorKind { Sway, Weston, Cage };

class PrivateCompositor {
public:
    // For sway, `config` is its configuration file's text (outputs are
    // HEADLESS-1 .. HEADLESS-<outputs>); weston gets one output of the
    // given size from `weston` options and ignores it; cage ignores both
    // and has `outputs` of 1280x720 side by side.
    PrivateCompositor(CompositorKind kind, int outputs, const std::string& config,
                      const std::vector<std::string>& westonOptions = {})
        : kind_(kind)
    {
        const passwd* nobody = getpwnam("nobody");
        const group* nogroup = getgrnam("nogroup");
        if (nobody == nullptr || nogroup == nullptr)
            return;
        runtime_ = reachableFolder() + "/morva-compositor-" + std::to_string(getpid()) + "-" +
                   std::to_string(counter++);
        std::error_code ignored;
        std::filesystem::remove_all(runtime_, ignored);
        if (mkdir(runtime_.c_str(), 0700) != 0 ||
            chown(runtime_.c_str(), nobody->pw_uid, nogroup->gr_gid) != 0) {
            runtime_.clear();
            return;
        }
        const std::string configPath = runtime_ + "/config";
        std::ofstream(configPath) << config;
        if (chown(configPath.c_str(), nobody->pw_uid, nogroup->gr_gid) != 0)
            return;
        const std::string log = runtime_ + "/log";
        int client[2] = {-1, -1};
        if (kind == CompositorKind::Cage && pipe2(client, O_CLOEXEC) != 0)
            return;
        pid_ = fork();
        if (pid_ == 0) {
            setpgid(0, 0);
            if (client[0] >= 0)
                dup2(client[0], 0);
            const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(out, 1);
            dup2(out, 2);
            clearenv();
            setenv("PATH", "/usr/bin:/bin", 1);
            setenv("HOME", runtime_.c_str(), 1);
            setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
            setenv("WLR_BACKENDS", "headless", 1);
            setenv("WLR_LIBINPUT_NO_DEVICES", "1", 1);
            setenv("WLR_RENDERER", "pixman", 1);
            setenv("WLR_HEADLESS_OUTPUTS", std::to_string(outputs).c_str(), 1);
            std::vector<std::string> words = {"setpriv", "--reuid=nobody", "--regid=nogroup",
                                              "--clear-groups"};
            if (kind == CompositorKind::Sway) {
                words.insert(words.end(), {"sway", "-c", configPath});
            } else if (kind == CompositorKind::Cage) {
                words.insert(words.end(), {"cage", "-d", "--", "cat"});
            } else {
                words.insert(words.end(), {"weston", "--backend=headless-backend.so", "--use-pixman",
                                           "--socket=wayland-morva", "--no-config"});
                words.insert(words.end(), westonOptions.begin(), westonOptions.end());
            }
            std::vector<char*> argv;
            for (std::string& word : words)
                argv.push_back(word.data());
            argv.push_back(nullptr);
            execvp("setpriv", argv.data());
            _exit(127);
        }
        // Said on both sides, so that stop() finds the group however soon it comes.
        if (pid_ > 0)
            setpgid(pid_, pid_);
        if (client[0] >= 0) {
            close(client[0]);
            clientPipe_ = client[1];
        }
        ready_ = waitForSockets();
    }
    ~PrivateCompositor() { stop(); }
    PrivateCompositor(const PrivateCompositor&) = delete;
    PrivateCompositor& operator=(const PrivateCompositor&) = delete;

    // Ends the compositor now (its clients lose their connection) and
    // removes its folder.
    void stop()
    {
        if (clientPipe_ >= 0) {
            close(clientPipe_);
            clientPipe_ = -1;
            if (pid_ > 0 && waitUntil([&] { return waitpid(pid_, nullptr, WNOHANG) == pid_; },
                                      std::chrono::seconds(10)))
                pid_ = -1;
        }
        if (pid_ > 0) {
            kill(-pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
        if (!runtime_.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(runtime_, ignored);
            runtime_.clear();
        }
    }

    bool ready() const { return ready_; }
    // The full path of its socket, for WAYLAND_DISPLAY.
    const std::string& display() const { return display_; }
    std::string log() const { return fileText(runtime_ + "/log"); }

    // What a command run against this compositor prints (stderr too): its
    // WAYLAND_DISPLAY, and sway's IPC socket for swaymsg.
    std::string run(const std::string& command) const
    {
        return commandOutput("WAYLAND_DISPLAY='" + display_ + "' SWAYSOCK='" + ipc_ + "' " + command +
                             " 2>&1");
    }
    // Whether the command exits with 0.
    bool succeeds(const std::string& command) const
    {
        int code = -1;
        commandOutput("WAYLAND_DISPLAY='" + display_ + "' SWAYSOCK='" + ipc_ + "' " + command +
                          " >/dev/null 2>&1",
                      &code);
        return code == 0;
    }

private:
    static std::string reachableFolder()
    {
        const std::string folder = temporaryFolder();
        struct stat info = {};
        if (stat(folder.c_str(), &info) == 0 && (info.st_mode & S_IXOTH))
            return folder;
        return "/tmp";
    }

    // The Wayland socket, and for sway its IPC socket answering.
    bool waitForSockets()
    {
        const bool up = waitUntil(
            [&] {
                std::error_code error;
                for (const auto& entry : std::filesystem::directory_iterator(runtime_, error)) {
                    const std::string name = entry.path().filename().string();
                    if (entry.is_socket() && name.rfind("wayland-", 0) == 0)
                        display_ = entry.path().string();
                    if (entry.is_socket() && name.rfind("sway-ipc.", 0) == 0)
                        ipc_ = entry.path().string();
                }
                const bool exited = waitpid(pid_, nullptr, WNOHANG) == pid_;
                if (exited)
                    pid_ = -1;
                return exited || (!display_.empty() && (kind_ != CompositorKind::Sway || !ipc_.empty()));
            },
            std::chrono::seconds(30));
        if (!up || pid_ < 0 || display_.empty())
            return false;
        return kind_ != CompositorKind::Sway ||
               waitUntil([&] { return succeeds("swaymsg -t get_outputs"); }, std::chrono::seconds(30));
    }

    static inline int counter = 0;
    CompositorKind kind_;
    pid_t pid_ = -1;
    int clientPipe_ = -1;  // cage's client reads it: closing it ends cage
    bool ready_ = false;
    std::string runtime_, display_, ipc_;
};
