/*
 * Collects a file's content in a growing memory block, which Save then writes out at once. The
 * other writers all go through Write, which copies to m_position and moves it on, so values lie in
 * call order.
 */
#include "script_vm/write_file.h"

#include <cstring>
#include <limits>

#include "foundation/files/file_functions.h"

namespace kolm3vm {

namespace {
// Extra room taken on each growth, so a save grows its block rarely.
constexpr std::uint64_t kGrowthSlack = 262144;
}  // namespace

bool CWriteFile::Write(const void* bytes, std::uint32_t n) {
    // Summed in 64 bits so that it cannot wrap.
    const std::uint64_t end = static_cast<std::uint64_t>(m_position) + n;
    if (end > m_file.GetSize()) {
        // A first 4-byte write to an empty block asks for 4 + 262144 = 262148 bytes.
        const std::uint64_t size = m_file.GetSize() + static_cast<std::uint64_t>(n) + kGrowthSlack;
        if (size > std::numeric_limits<std::uint32_t>::max())
            return false;
        if (!m_file.Resize(static_cast<std::uint32_t>(size)))
            return false;
    }
    if (n > 0)
        std::memcpy(m_file.GetData() + m_position, bytes, n);
    m_position = static_cast<std::uint32_t>(end);
    return true;
}

bool CWriteFile::WriteInt(std::int32_t value) {
    const auto bits = static_cast<std::uint32_t>(value);
    // Low byte first on any machine: 0x01020304 becomes 04 03 02 01.
    const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(bits), static_cast<std::uint8_t>(bits >> 8),
                                   static_cast<std::uint8_t>(bits >> 16),
                                   static_cast<std::uint8_t>(bits >> 24)};
    return Write(bytes, 4);
}

bool CWriteFile::WriteString(std::string_view text) {
    if (text.size() >= std::numeric_limits<std::uint32_t>::max())
        return false;
    std::string bytes(text);
    // The closing zero is written too, so "ab" takes three bytes.
    return Write(bytes.c_str(), static_cast<std::uint32_t>(bytes.size() + 1));
}

bool CWriteFile::WriteIntRun(const std::vector<std::int32_t>& values) {
    for (std::int32_t value : values) {
        if (!WriteInt(value))
            return false;
    }
    return true;
}

bool CWriteFile::Save(const std::string& path) const {
    // Saves up to m_position, leaving out the unused slack.
    return filesystem::SaveFile(m_file.GetData(), m_position, path);
}

}  // namespace kolm3vm
