#include "core/worker_thread.h"

#include <pthread.h>
#include <signal.h>

#include <utility>

namespace {

// The calling thread's signals blocked while it exists: a thread started
// meanwhile starts with them blocked, and keeps them so.
class SignalsBlockedHere {
public:
#ifdef _WIN32
    SignalsBlockedHere() {}
#else
    SignalsBlockedHere()
    {
        sigset_t all;
        sigfillset(&all);
        pthread_sigmask(SIG_SETMASK, &all, &saved_);
    }
    ~SignalsBlockedHere() { pthread_sigmask(SIG_SETMASK, &saved_, nullptr); }
#endif
    SignalsBlockedHere(const SignalsBlockedHere&) = delete;
    SignalsBlockedHere& operator=(const SignalsBlockedHere&) = delete;

#ifndef _WIN32
private:
    sigset_t saved_;
#endif
};

}  // namespace

std::thread startWorkerThread(const char* name, std::function<void()> body)
{
    const SignalsBlockedHere blocked;
    return std::thread([name, body = std::move(body)] {
        pthread_setname_np(pthread_self(), name);
        body();
    });
}
