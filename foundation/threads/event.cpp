#include "foundation/threads/event.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace thread {

namespace {

// One thread's wait over one or more events. Every event it waits on holds a
// pointer to it while the wait lasts; Set wakes it, and it then takes the
// signal itself under the event's mutex.
struct Waiter {
    std::mutex mutex;
    std::condition_variable wake;
    bool woken = false;
};

}  // namespace

class CEvent::CImpl {
public:
    std::mutex mutex;
    bool signalled = false;
    std::vector<Waiter*> waiters;

    bool TryTake() {
        std::lock_guard<std::mutex> lock(mutex);
        if (!signalled)
            return false;
        signalled = false;
        return true;
    }
    void Remove(Waiter* waiter) {
        std::lock_guard<std::mutex> lock(mutex);
        waiters.erase(std::remove(waiters.begin(), waiters.end(), waiter), waiters.end());
    }
};

CEvent::CEvent() = default;

CEvent::~CEvent() {
    Close();
}

bool CEvent::Create() {
    Close();
    m_impl = std::make_unique<CImpl>();
    return true;
}

void CEvent::Close() {
    if (!m_impl)
        return;
    Reset();
    m_impl.reset();
}

bool CEvent::Set() {
    if (!m_impl)
        return false;
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    m_impl->signalled = true;
    for (Waiter* waiter : m_impl->waiters) {
        std::lock_guard<std::mutex> waiterLock(waiter->mutex);
        waiter->woken = true;
        waiter->wake.notify_one();
    }
    return true;
}

bool CEvent::Reset() {
    if (!m_impl)
        return false;
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    m_impl->signalled = false;
    return true;
}

bool CEvent::Wait(std::uint32_t timeoutMs) {
    CEvent* self = this;
    return WaitAny(&self, 1, timeoutMs) == 0;
}

int CEvent::WaitAny(CEvent* const* events, int count, std::uint32_t timeoutMs) {
    if (!events || count <= 0)
        return -1;
    for (int i = 0; i < count; ++i) {
        if (!events[i] || !events[i]->m_impl)
            return -1;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);

    // Register with every event, taking a signal already there (lowest index first).
    Waiter waiter;
    int taken = -1;
    int registered = 0;
    for (; registered < count; ++registered) {
        CImpl* impl = events[registered]->m_impl.get();
        std::lock_guard<std::mutex> lock(impl->mutex);
        if (impl->signalled) {
            impl->signalled = false;
            taken = registered;
            break;
        }
        impl->waiters.push_back(&waiter);
    }

    while (taken < 0) {
        bool timedOut = false;
        {
            std::unique_lock<std::mutex> lock(waiter.mutex);
            if (timeoutMs == kInfinite) {
                waiter.wake.wait(lock, [&] { return waiter.woken; });
            } else {
                timedOut = !waiter.wake.wait_until(lock, deadline, [&] { return waiter.woken; });
            }
            waiter.woken = false;
        }
        // A Set after this scan finds the waiter still registered and wakes it
        // again, so no signal is missed between the scan and the next wait.
        for (int i = 0; i < count && taken < 0; ++i) {
            if (events[i]->m_impl->TryTake())
                taken = i;
        }
        if (timedOut)
            break;
    }

    for (int i = 0; i < registered; ++i)
        events[i]->m_impl->Remove(&waiter);
    return taken;
}

}  // namespace thread
