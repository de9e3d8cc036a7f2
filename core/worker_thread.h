// Starting a worker thread: it takes no signals, so that a termination
// signal always reaches the thread whose waits expect it, and it carries a
// name that tools such as top and perf show. Where the system delivers no
// signals to threads (Windows, whose requests to end are window messages)
// there is nothing to block.
#pragma once

#include <functional>
#include <thread>

// Runs body on a new thread named `name` (at most 15 characters are kept).
// Throws std::system_error when no thread can be had, as std::thread does.
std::thread startWorkerThread(const char* name, std::function<void()> body);
