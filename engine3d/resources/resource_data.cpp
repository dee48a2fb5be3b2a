/*
 * Keeps one file's bytes in either a counted block or a vector; the block answers first, and
 * Reset, which also serves the destructor, releases the one and empties the other.
 */
#include "engine3d/resources/resource_data.h"

namespace sealengine {

CResourceData::~CResourceData() {
    Reset();
}

const std::uint8_t* CResourceData::GetData() const {
    if (m_memory)
        return m_memory->GetBuffer();
    // data() of an empty vector need not be null, so null is returned explicitly.
    return m_bytes.empty() ? nullptr : m_bytes.data();
}

std::size_t CResourceData::GetSize() const {
    return m_memory ? static_cast<std::size_t>(m_memory->GetSize()) : m_bytes.size();
}

void CResourceData::SetMemory(IMemory* memory) {
    Reset();
    m_memory = memory;
}

void CResourceData::Reset() {
    if (m_memory) {
        m_memory->Release();
        m_memory = nullptr;
    }
    m_bytes.clear();
}

}  // namespace sealengine
