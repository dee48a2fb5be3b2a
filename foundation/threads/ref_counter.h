#pragma once

#include "foundation/threads/critical_section.h"

namespace thread {

// Thread-safe reference count embedded by reference-counted classes; starts at 1.
class CRefCounter {
public:
    CRefCounter() = default;
    virtual ~CRefCounter() = default;

    // Each returns the count after the change.
    int Increment();
    int Decrement();
    int Count();

private:
    CCriticalSection m_section;
    int m_count = 1;
};

}  // namespace thread
