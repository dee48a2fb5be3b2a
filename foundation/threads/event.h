#pragma once

#include <cstdint>
#include <memory>

namespace thread {

// Wait time meaning "no limit".
inline constexpr std::uint32_t kInfinite = 0xFFFFFFFFu;

// An auto-reset event: Set wakes one wait and the signal is consumed by it; a
// signal with no waiter stays until the next wait takes it. Not signalled when
// created. Nothing exists before Create (Set, Reset and waits then fail).
// Closing or re-creating an event while another thread waits on it is an error
// of the caller.
class CEvent {
public:
    CEvent();
    // Resets and closes the event.
    virtual ~CEvent();
    CEvent(const CEvent&) = delete;
    CEvent& operator=(const CEvent&) = delete;

    // Closes an existing event (after resetting it), then makes a new one that
    // is not signalled. True when it was made.
    bool Create();
    void Close();
    bool IsCreated() const { return m_impl != nullptr; }

    bool Set();
    bool Reset();
    // True when the event was signalled (and is now consumed) within the time.
    bool Wait(std::uint32_t timeoutMs = kInfinite);

    // Waits until any of the events is signalled and consumes that one signal.
    // Returns the index of the event taken (the lowest index when several are
    // signalled), or -1 on time-out or when an event does not exist.
    static int WaitAny(CEvent* const* events, int count, std::uint32_t timeoutMs = kInfinite);

    class CImpl;

private:
    std::unique_ptr<CImpl> m_impl;
};

}  // namespace thread
