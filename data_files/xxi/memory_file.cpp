/*
 * Moves a cursor over a file's bytes and stops it at the end, where peeking yields 0.
 */
#include "data_files/xxi/memory_file.h"

#include "foundation/files/file_functions.h"

namespace xxi {

bool CMemoryFile::Load(const std::string& path) {
    Close();
    if (!filesystem::LoadFile(path, m_bytes) || m_bytes.empty()) {
        Close();
        return false;
    }
    m_end = m_bytes.size();
    return true;
}

void CMemoryFile::Close() {
    Free();
    m_cursor = 0;
    m_end = 0;
}

std::uint8_t CMemoryFile::Peek(std::size_t offset) const {
    // Comparing the offset with the bytes left avoids a sum that could wrap.
    if (m_cursor >= m_end || offset >= m_end - m_cursor)
        return 0;
    return m_bytes[m_cursor + offset];
}

void CMemoryFile::Advance(std::size_t count) {
    m_cursor = count >= m_end - m_cursor ? m_end : m_cursor + count;
}

}  // namespace xxi
