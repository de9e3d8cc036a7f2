// Programs a test runs beside itself: a child process with its own settings
// and its output kept in files, and an X server of the test's own on a free
// display number. Header-only, so any test folder can use them.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

inline std::string fileText(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// An environment variable a child starts with; a null value unsets it.
struct Setting {
    const char* name;
    const char* value;
};

// One run of a program (looked up on $PATH), killed if it still runs when
// the object goes. With pendingSignal, the program starts with that signal
// blocked and already sent: it arrives as soon as the program unblocks it,
// the earliest moment a signal can reach a program.
class ChildProcess {
public:
    ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                 const std::vector<Setting>& environment = {}, int pendingSignal = 0)
    {
        const std::string base = testing::TempDir() + "morva-child-" + std::to_string(getpid()) +
                                 "-" + std::to_string(counter++);
        outPath_ = base + ".out";
        errPath_ = base + ".err";
        pid_ = fork();
        if (pid_ != 0)
            return;
        const int out = open(outPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open(errPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(out, 1);
        dup2(err, 2);
        for (const Setting& setting : environment) {
            if (setting.value != nullptr)
                setenv(setting.name, setting.value, 1);
            else
                unsetenv(setting.name);
        }
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const std::string& a : arguments)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        if (pendingSignal != 0) {
            sigset_t blocked;
            sigemptyset(&blocked);
            sigaddset(&blocked, pendingSignal);
            sigprocmask(SIG_BLOCK, &blocked, nullptr);
            raise(pendingSignal);  // pending, and still pending after execvp
        }
        execvp(program.c_str(), argv.data());
        _exit(127);
    }
    ~ChildProcess()
    {
        if (pid_ > 0 && running()) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        std::remove(outPath_.c_str());
        std::remove(errPath_.c_str());
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool running()
    {
        if (exited_)
            return false;
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            exited_ = true;
            status_ = status;
            return false;
        }
        return true;
    }

    // The exit code, or -1 if it did not end in time (it is then killed).
    int waitForExit(std::chrono::milliseconds timeout = std::chrono::seconds(60))
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (running()) {
            if (std::chrono::steady_clock::now() > deadline) {
                kill(pid_, SIGKILL);
                waitpid(pid_, nullptr, 0);
                exited_ = true;
                return -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
    }

    void signal(int number) { kill(pid_, number); }
    pid_t pid() const { return pid_; }

    // The signal that ended the process, once it has ended by one; else 0.
    int endingSignal() const { return exited_ && WIFSIGNALED(status_) ? WTERMSIG(status_) : 0; }

    // Whether the process has a handler for the signal, from the kernel's
    // record of caught signals.
    bool catches(int number) const
    {
        std::istringstream status(fileText("/proc/" + std::to_string(pid_) + "/status"));
        std::string line;
        while (std::getline(status, line))
            if (line.rfind("SigCgt:", 0) == 0)
                return (std::stoull(line.substr(7), nullptr, 16) >> (number - 1)) & 1;
        return false;
    }

    std::string errors() const { return fileText(errPath_); }
    std::string output() const { return fileText(outPath_); }

private:
    static inline int counter = 0;
    pid_t pid_ = -1;
    bool exited_ = false;
    int status_ = 0;
    std::string outPath_, errPath_;
};

// Waits until the condition holds, checking every 50 ms; false when it did
// not within the timeout.
template <typename Condition>
bool waitUntil(Condition condition, std::chrono::milliseconds timeout = std::chrono::seconds(30))
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

// An Xvfb of the test's own, with one screen of the given size and any
// further options, on a display number the server picks; stopped when the
// object goes. It never resets between clients (-noreset): a reset each time
// the last client leaves would pull the display away from a program or tool
// connecting at that moment.
class PrivateXServer {
public:
    explicit PrivateXServer(const std::string& screen,
                            const std::vector<std::string>& options = {})
    {
        int ready[2];
        if (pipe(ready) != 0)
            return;
        pid_ = fork();
        if (pid_ == 0) {
            close(ready[0]);
            const int quiet = open("/dev/null", O_WRONLY);
            dup2(quiet, 1);
            dup2(quiet, 2);
            // The server writes its display number on the descriptor once it
            // accepts connections.
            std::vector<std::string> words = {"Xvfb", "-displayfd", std::to_string(ready[1]),
                                              "-screen", "0", screen, "-nolisten", "tcp",
                                              "-noreset"};
            words.insert(words.end(), options.begin(), options.end());
            std::vector<char*> argv;
            for (std::string& word : words)
                argv.push_back(word.data());
            argv.push_back(nullptr);
            execvp("Xvfb", argv.data());
            _exit(127);
        }
        close(ready[1]);
        std::string number;
        pollfd wait = {ready[0], POLLIN, 0};
        char c = 0;
        while (poll(&wait, 1, 60000) > 0 && read(ready[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(ready[0]);
        if (!number.empty())
            display_ = ":" + number;
    }
    ~PrivateXServer() { stop(); }
    // Ends the server now (its clients lose their connection), by SIGTERM
    // or the signal given (SIGKILL: as a crash would).
    void stop(int signal = SIGTERM)
    {
        if (pid_ > 0) {
            kill(pid_, SIGCONT);  // one stopped by suspend() ends too
            kill(pid_, signal);
            waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
    }
    // Stops the server where it is (SIGSTOP): it keeps its clients'
    // connections and answers nothing until resume().
    void suspend() { kill(pid_, SIGSTOP); }
    void resume() { kill(pid_, SIGCONT); }
    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;

    // Empty when the server did not start.
    const std::string& display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};
