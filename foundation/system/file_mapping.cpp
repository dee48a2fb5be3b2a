/*
 * Adapts a shared memory block to an interface with int sizes.
 */
#include "foundation/system/file_mapping.h"

#include <climits>

namespace win32only {

bool CFileMapping::Create(const char* name, int size) {
    // Closing comes before the argument checks, so a refused call also drops the earlier block.
    m_block.Close();
    if (!name || size < 1)
        return false;
    return m_block.Create(name, static_cast<std::size_t>(size));
}

int CFileMapping::GetSize() const {
    return m_block.Size() > static_cast<std::size_t>(INT_MAX) ? INT_MAX : static_cast<int>(m_block.Size());
}

}  // namespace win32only
