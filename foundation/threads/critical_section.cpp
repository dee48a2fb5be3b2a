/*
 * Wraps a recursive mutex behind a private implementation, so each Enter needs its own Leave on
 * the same thread; the scoped lock pairs them.
 */
#include "foundation/threads/critical_section.h"

#include <mutex>

namespace thread {

class CCriticalSection::CImpl {
public:
    std::recursive_mutex mutex;
};

CCriticalSection::CCriticalSection() : m_impl(std::make_unique<CImpl>()) {}
CCriticalSection::~CCriticalSection() = default;

void CCriticalSection::Enter() { m_impl->mutex.lock(); }
void CCriticalSection::Leave() { m_impl->mutex.unlock(); }

CCriticalLock::CCriticalLock(CCriticalSection* section) : m_section(section), m_held(true) { m_section->Enter(); }

CCriticalLock::~CCriticalLock() { Unlock(); }

void CCriticalLock::Unlock() {
    // Makes a second Unlock, or the destructor after an early one, do nothing.
    if (m_held) {
        m_held = false;
        m_section->Leave();
    }
}

}  // namespace thread
