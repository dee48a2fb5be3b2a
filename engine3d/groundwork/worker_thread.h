#pragma once

#include <atomic>

#include "foundation/worker_thread_manager.h"

namespace thread {

// A loading job: runs one member function of one engine object on the worker
// thread. The member stores its result in the target and then clears the
// target's loading flag; the job holds no reference to the target, whose
// owner waits for the worker (WaitIdle) before it lets the target go.
template <class T, class R>
class CWorkerThread : public IWorkerThread {
public:
    using Member = R (T::*)();

    CWorkerThread(T* target, Member member) : m_target(target), m_member(member) {}

    int AddRef() override { return ++m_refCount; }
    int Release() override {
        const int count = --m_refCount;
        if (count == 0)
            delete this;
        return count;
    }
    void Run() override { (m_target->*m_member)(); }

private:
    std::atomic<int> m_refCount{1};
    T* m_target;
    Member m_member;
};

}  // namespace thread

namespace sealengine {

// Window thread: sets the loading flag, then either posts the member as a job
// (background loading on; true, the result comes later through the target) or
// runs it at once and returns its result. Either way the member clears the
// flag, storing its result first (release), so that whoever sees the flag
// clear (acquire) sees the result.
template <class T>
bool PostLoadingJob(thread::CWorkerThreadManager* manager, bool background, std::atomic<bool>& loading,
                    T* target, bool (T::*member)()) {
    loading.store(true, std::memory_order_release);
    if (!background || !manager)
        return (target->*member)();
    manager->AddJob(new thread::CWorkerThread<T, bool>(target, member));
    return true;
}

}  // namespace sealengine
