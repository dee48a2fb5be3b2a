/*
 * Runs one function on a std::thread and lets other threads poll, wait for or join it. Start puts
 * the thread and its end flag in a heap CImpl; the lambda sets done under the mutex and signals
 * ended, and IsRunning and Wait read that flag. Close joins the thread and then drops the state.
 */
#include "foundation/threads/thread.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

namespace thread {

class CThread::CImpl {
public:
    std::thread thread;
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
};

CThread::CThread() = default;

CThread::~CThread() {
    Close();
}

bool CThread::Start(ThreadFunction function, void* argument) {
    Close();
    if (!function)
        return false;
    auto impl = std::make_unique<CImpl>();
    CImpl* state = impl.get();
    try {
        // The lambda holds a raw pointer to the state, which stays valid because Close joins
        // before it resets m_impl.
        impl->thread = std::thread([state, function, argument] {
            function(argument);
            std::lock_guard<std::mutex> lock(state->mutex);
            state->done = true;
            state->ended.notify_all();
        });
    } catch (const std::system_error&) {
        return false;
    }
    m_impl = std::move(impl);
    return true;
}

bool CThread::IsRunning() const {
    if (!m_impl)
        return false;
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    return !m_impl->done;
}

bool CThread::Wait(std::uint32_t timeoutMs) {
    if (!m_impl)
        return true;
    std::unique_lock<std::mutex> lock(m_impl->mutex);
    // A poll answers at once: no timed wait on the condition.
    if (timeoutMs == 0)
        return m_impl->done;
    if (timeoutMs == kInfinite) {
        // The predicate is checked before sleeping, so an end signalled before this call is not
        // missed.
        m_impl->ended.wait(lock, [this] { return m_impl->done; });
        return true;
    }
    return m_impl->ended.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                  [this] { return m_impl->done; });
}

void CThread::Close() {
    if (!m_impl)
        return;
    if (m_impl->thread.joinable())
        m_impl->thread.join();
    m_impl.reset();
}

}  // namespace thread
