#pragma once

#include "foundation/threads/critical_section.h"

namespace thread {

// One value with a lock of its own: every read and write goes through Get and
// Set, which take the lock, so a value written on one thread is read whole on
// another (an instance's position, read by loading jobs while the script
// moves the instance).
template <class T>
class CCriticalObject {
public:
    CCriticalObject() = default;
    explicit CCriticalObject(const T& value) : m_value(value) {}
    virtual ~CCriticalObject() = default;
    CCriticalObject(const CCriticalObject&) = delete;
    CCriticalObject& operator=(const CCriticalObject&) = delete;

    T Get() const {
        CCriticalLock lock(&m_section);
        return m_value;
    }
    void Set(const T& value) {
        CCriticalLock lock(&m_section);
        m_value = value;
    }
    CCriticalSection& GetSection() const { return m_section; }

private:
    T m_value{};
    mutable CCriticalSection m_section;
};

}  // namespace thread
