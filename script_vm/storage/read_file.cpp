/*
 * Holds a block of bytes, from a file or from memory, and reads typed values from it in sequence.
 * Read checks the remaining size and moves the position; ReadInt goes through it and ReadFloat
 * through ReadInt, while ReadString scans the block itself. A failed read leaves the position
 * where it was.
 */
#include "script_vm/storage/read_file.h"

#include <cstring>

#include "script_vm/storage/memory_file.h"

namespace kolm3vm {

bool CReadFile::Load(const std::string& path) {
    CMemoryFile file;
    if (!file.Load(path))
        return false;
    // Reset only once the file is loaded, so a failed file read keeps the old block and position.
    m_position = 0;
    if (!m_block.Resize(file.GetSize()))
        return false;
    if (file.GetSize() > 0)
        std::memcpy(m_block.GetData(), file.GetData(), file.GetSize());
    return true;
}

bool CReadFile::SetData(int size, const void* bytes) {
    m_position = 0;
    if (size <= 0)
        return m_block.Resize(0);
    if (!m_block.Resize(static_cast<std::uint32_t>(size)))
        return false;
    std::memcpy(m_block.GetData(), bytes, static_cast<std::size_t>(size));
    return true;
}

bool CReadFile::Read(void* destination, std::uint32_t n) {
    if (n > GetRemaining())
        return false;
    if (n > 0)
        std::memcpy(destination, m_block.GetData() + m_position, n);
    m_position += n;
    return true;
}

bool CReadFile::ReadInt(std::int32_t& value) {
    std::uint8_t bytes[4];
    if (!Read(bytes, 4))
        return false;
    // Lowest byte first: 78 56 34 12 gives 0x12345678.
    value = static_cast<std::int32_t>(
        static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
        static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24);
    return true;
}

bool CReadFile::ReadFloat(float& value) {
    std::int32_t bits = 0;
    if (!ReadInt(bits))
        return false;
    std::memcpy(&value, &bits, sizeof value);
    return true;
}

bool CReadFile::ReadString(std::string& text) {
    const std::uint32_t remaining = GetRemaining();
    if (remaining == 0)
        return false;
    const auto* start = reinterpret_cast<const char*>(m_block.GetData() + m_position);
    const void* nul = std::memchr(start, 0, remaining);
    if (!nul)
        return false;
    const auto length = static_cast<std::uint32_t>(static_cast<const char*>(nul) - start);
    text.assign(start, length);
    // Steps over the NUL too: "ab" moves the position by 3.
    m_position += length + 1;
    return true;
}

}  // namespace kolm3vm
