#include "platform/system/end_request.h"

#include <signal.h>
#include <time.h>

#include <mutex>

namespace platform::system {
namespace {

// Lock-free, so that the handler may touch it.
std::atomic<int> g_request{0};
static_assert(std::atomic<int>::is_always_lock_free);
// When the request was made (monotonic nanoseconds; 0 while it is being made).
std::atomic<long long> g_requestedAt{0};
static_assert(std::atomic<long long>::is_always_lock_free);

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
// One request often arrives twice: `timeout` signals the program and then its
// whole process group, a service manager the main process and then its
// group. A signal within this time of the first is that same request; a later
// one is somebody asking again.
constexpr long long kSameRequestNs = 500'000'000;

long long Now() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);  // safe in a signal handler
    return static_cast<long long>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

extern "C" void OnEndSignal(int signal) {
    int none = 0;
    if (g_request.compare_exchange_strong(none, signal)) {
        g_requestedAt.store(Now());
        return;
    }
    const long long at = g_requestedAt.load();
    if (at == 0 || Now() - at < kSameRequestNs)
        return;
    // Asked again while the end runs: leave now, as the signal does unhandled.
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

}  // namespace

void InstallEndRequestHandlers() {
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction action {};
        action.sa_handler = OnEndSignal;
        sigemptyset(&action.sa_mask);
        // Interrupted system calls go on: the request is read by the pump.
        action.sa_flags = SA_RESTART;
        for (int signal : kSignals)
            ::sigaction(signal, &action, nullptr);
    });
}

int EndRequested() {
    return g_request.load(std::memory_order_relaxed);
}

const std::atomic<int>& EndRequestFlag() {
    return g_request;
}

void RequestEnd(int signal) {
    g_request.store(signal);
}

void ClearEndRequest() {
    g_request.store(0);
    g_requestedAt.store(0);
}

}  // namespace platform::system
