// SIGINT/SIGTERM handlers that only touch a lock-free atomic flag (async-signal-safe).
#include "engine/app/Signals.h"

#include <atomic>
#include <csignal>
#include <string>

#include "engine/base/Log.h"

#if !defined(_WIN32)
#include <signal.h>
#endif

namespace knead {

namespace {

std::atomic<bool> g_quitRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the signal handler needs a lock-free flag");

void OnQuitSignal(int sig) {
    if (g_quitRequested.exchange(true)) {
        // Asked twice: stop waiting for the loop and end the way the signal normally would.
        std::signal(sig, SIG_DFL);
        std::raise(sig);
    }
}

}  // namespace

void InstallQuitSignalHandlers() {
#if defined(_WIN32)
    std::signal(SIGINT, OnQuitSignal);
    std::signal(SIGTERM, OnQuitSignal);
#else
    struct sigaction action {};
    action.sa_handler = OnQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int sig : {SIGINT, SIGTERM}) {
        if (sigaction(sig, &action, nullptr) != 0) {
            Log::Warning("Signals: cannot install the handler for signal " + std::to_string(sig));
        }
    }
#endif
}

bool QuitRequested() {
    return g_quitRequested.load();
}
void RequestQuit() {
    g_quitRequested.store(true);
}
void ClearQuitRequest() {
    g_quitRequested.store(false);
}

}  // namespace knead
