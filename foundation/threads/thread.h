#pragma once

#include <cstdint>
#include <memory>

#include "foundation/threads/event.h"

namespace thread {

// The function a thread runs; its result is the thread's exit code.
using ThreadFunction = unsigned (*)(void* argument);

// One thread. The destructor waits without limit for the thread to end, so
// owners signal their threads to stop before destroying them.
class CThread {
public:
    CThread();
    virtual ~CThread();
    CThread(const CThread&) = delete;
    CThread& operator=(const CThread&) = delete;

    // Waits without limit for a thread started before and closes it, then
    // starts a new thread running function(argument). True when it started.
    bool Start(ThreadFunction function, void* argument);

    // True when a thread was started and has not been closed.
    bool IsStarted() const { return m_impl != nullptr; }
    // True while the started thread's function has not returned.
    bool IsRunning() const;
    // True when the thread has ended within the time (or none was started).
    bool Wait(std::uint32_t timeoutMs = kInfinite);
    // Waits without limit for the thread to end and releases it.
    void Close();

    class CImpl;

private:
    std::unique_ptr<CImpl> m_impl;
};

}  // namespace thread
