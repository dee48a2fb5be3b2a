/*
 * Changes and reads the count under one lock, so each caller gets the value its own change
 * produced.
 */
#include "foundation/threads/ref_counter.h"

namespace thread {

int CRefCounter::Increment() {
    CCriticalLock lock(&m_section);
    return ++m_count;
}

int CRefCounter::Decrement() {
    CCriticalLock lock(&m_section);
    return --m_count;
}

int CRefCounter::Count() {
    CCriticalLock lock(&m_section);
    return m_count;
}

}  // namespace thread
