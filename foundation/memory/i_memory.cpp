/*
 * Implements a reference-counted byte buffer that deletes itself when the last reference is
 * released.
 */
#include "foundation/memory/i_memory.h"

#include <new>

namespace common {

int CIMemory::AddRef() { return m_refs.Increment(); }

int CIMemory::Release() {
    int count = m_refs.Decrement();
    if (count <= 0) {
        // The object is gone after this, so the result is a constant and no member is read.
        delete this;
        return 0;
    }
    return count;
}

bool CIMemory::Alloc(int size) {
    if (size < 0) return false;
    // Emptying first makes Resize zero every byte; Resize alone keeps the old bytes and zeroes
    // just the added ones.
    m_bytes.clear();
    return Resize(size);
}

bool CIMemory::Resize(int size) {
    if (size < 0) return false;
    try {
        m_bytes.resize(static_cast<std::size_t>(size), 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void CIMemory::Clear() { m_bytes.clear(); }

int CIMemory::GetSize() { return static_cast<int>(m_bytes.size()); }

std::uint8_t* CIMemory::GetBuffer() { return m_bytes.empty() ? nullptr : m_bytes.data(); }

IMemory* CreateMemory() { return new CIMemory(); }

}  // namespace common
