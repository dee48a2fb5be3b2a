/*
 * Loads a whole file into a memory block and saves the block back, reporting failure as false.
 */
#include "script_vm/memory_file.h"

#include "foundation/files/file.h"
#include "foundation/files/file_functions.h"

namespace kolm3vm {

bool CMemoryFile::Load(const std::string& path) {
    filesystem::CFile file;
    if (!file.Open(path))
        return false;
    const std::uint32_t size = file.GetSize();
    if (!m_block.Resize(0) || !m_block.Resize(size)) {
        file.Close();
        return false;
    }
    // An empty file counts as read without calling Read. Close runs even after a failed read, and
    // its own failure also fails the load.
    const bool read = size == 0 || file.Read(m_block.GetData(), size);
    const bool closed = file.Close();
    return read && closed;
}

bool CMemoryFile::Save(const std::string& path) const {
    return filesystem::SaveFile(m_block.GetData(), m_block.GetSize(), path);
}

}  // namespace kolm3vm
