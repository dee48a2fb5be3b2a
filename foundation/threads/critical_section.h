#pragma once

#include <memory>

namespace thread {

// A re-entrant lock: the thread that holds it may enter again.
class CCriticalSection {
public:
    CCriticalSection();
    virtual ~CCriticalSection();
    CCriticalSection(const CCriticalSection&) = delete;
    CCriticalSection& operator=(const CCriticalSection&) = delete;

    void Enter();
    void Leave();

    class CImpl;

private:
    std::unique_ptr<CImpl> m_impl;
};

// Scoped lock: enters on construction, leaves on destruction unless Unlock came first.
class CCriticalLock {
public:
    explicit CCriticalLock(CCriticalSection* section);
    ~CCriticalLock();
    CCriticalLock(const CCriticalLock&) = delete;
    CCriticalLock& operator=(const CCriticalLock&) = delete;

    void Unlock();

private:
    CCriticalSection* m_section;
    bool m_held;
};

}  // namespace thread
