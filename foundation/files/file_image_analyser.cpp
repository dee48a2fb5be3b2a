/*
 * Decodes little-endian numbers, text and raw bytes from a borrowed byte range by moving one
 * cursor towards its end. The reads share GetRemaining as their bounds check, and they store a
 * value and advance only after it has passed. Nothing records where a field begins, so the caller
 * must read the fields in the order in which they lie in the image.
 */
#include "foundation/files/file_image_analyser.h"

#include <cstring>
#include <functional>

namespace fileimage {

CFileImageAnalyser::CFileImageAnalyser(const std::uint8_t* cursor, const std::uint8_t* end)
    : m_cursor(cursor), m_end(end) {}

// m_end is computed from m_cursor, which works because the class declares m_cursor first. With
// null data both pointers are null, so the range is empty whatever size says.
CFileImageAnalyser::CFileImageAnalyser(const void* data, std::size_t size)
    : m_cursor(static_cast<const std::uint8_t*>(data)), m_end(data ? m_cursor + size : nullptr) {}

CFileImageAnalyser::CFileImageAnalyser(const std::vector<std::uint8_t>& bytes)
    : m_cursor(bytes.data()), m_end(bytes.data() + bytes.size()) {}

std::size_t CFileImageAnalyser::GetRemaining() const {
    // std::less gives a total order even for a null or unrelated end.
    if (!m_cursor || !m_end || !std::less<const std::uint8_t*>()(m_cursor, m_end))
        return 0;
    // Reached only with the cursor below the end, so the difference is positive and the cast
    // cannot wrap.
    return static_cast<std::size_t>(m_end - m_cursor);
}

bool CFileImageAnalyser::ReadBool(bool& value) {
    if (GetRemaining() < 1)
        return false;
    value = *m_cursor == 1;
    ++m_cursor;
    return true;
}

bool CFileImageAnalyser::ReadShort(std::int16_t& value) {
    if (GetRemaining() < 2)
        return false;
    // The bytes FE FF combine to 0xFFFE, which is stored as -2.
    value = static_cast<std::int16_t>(static_cast<std::uint16_t>(m_cursor[0] | (m_cursor[1] << 8)));
    m_cursor += 2;
    return true;
}

bool CFileImageAnalyser::ReadInt(std::int32_t& value) {
    if (GetRemaining() < 4)
        return false;
    // Each byte is widened to 32 unsigned bits before its shift; as a plain int, a top byte of
    // 0x80 or more would be shifted into the sign bit.
    std::uint32_t bits =
        static_cast<std::uint32_t>(m_cursor[0]) | (static_cast<std::uint32_t>(m_cursor[1]) << 8) |
        (static_cast<std::uint32_t>(m_cursor[2]) << 16) | (static_cast<std::uint32_t>(m_cursor[3]) << 24);
    value = static_cast<std::int32_t>(bits);
    m_cursor += 4;
    return true;
}

bool CFileImageAnalyser::ReadFloat(float& value) {
    std::int32_t bits = 0;
    if (!ReadInt(bits))
        return false;
    // Copies the bit pattern instead of converting the number: 0x3F800000 becomes 1.0, not
    // 1065353216.0.
    std::memcpy(&value, &bits, sizeof value);
    return true;
}

bool CFileImageAnalyser::ReadString(std::string& text, std::size_t size) {
    if (GetRemaining() < size)
        return false;
    // An 8-byte field that starts with "AB" and a 0 byte gives a text of length 2, yet the cursor
    // still moves by 8.
    const void* nul = size ? std::memchr(m_cursor, 0, size) : nullptr;
    std::size_t length =
        nul ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(nul) - m_cursor) : size;
    text.assign(reinterpret_cast<const char*>(m_cursor), length);
    m_cursor += size;
    return true;
}

bool CFileImageAnalyser::ReadCString(std::string& text) {
    std::size_t remaining = GetRemaining();
    const void* nul = remaining ? std::memchr(m_cursor, 0, remaining) : nullptr;
    if (!nul) {
        // A text without its terminator: the rest of the image is spent.
        if (remaining)
            m_cursor = m_end;
        return false;
    }
    const std::uint8_t* stop = static_cast<const std::uint8_t*>(nul);
    text.assign(reinterpret_cast<const char*>(m_cursor), static_cast<std::size_t>(stop - m_cursor));
    // Stepping over the terminator puts the cursor on the next field. A 0 byte right at the cursor
    // gives an empty text and true.
    m_cursor = stop + 1;
    return true;
}

bool CFileImageAnalyser::ReadBytes(void* destination, std::size_t size) {
    if (GetRemaining() < size)
        return false;
    // Tested before the destination, so a read of zero bytes succeeds even with a null
    // destination.
    if (size == 0)
        return true;
    if (!destination)
        return false;
    std::memcpy(destination, m_cursor, size);
    m_cursor += size;
    return true;
}

bool CFileImageAnalyser::Skip(std::size_t size) {
    if (GetRemaining() < size)
        return false;
    m_cursor += size;
    return true;
}

}  // namespace fileimage
