#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace fileimage {

// Walks a little-endian byte image that it does not own; the caller keeps the
// bytes alive while reading. A read of n bytes succeeds only when n bytes remain
// between the cursor and the end; a failed read stores nothing and, but for
// ReadCString, leaves the cursor where it was.
class CFileImageAnalyser {
public:
    CFileImageAnalyser() = default;
    // The cursor on the first byte, the end one past the last. An end before the
    // cursor (or null) reads as an empty range.
    CFileImageAnalyser(const std::uint8_t* cursor, const std::uint8_t* end);
    CFileImageAnalyser(const void* data, std::size_t size);
    explicit CFileImageAnalyser(const std::vector<std::uint8_t>& bytes);
    virtual ~CFileImageAnalyser() = default;

    // One byte; true is stored only when the byte equals 1.
    bool ReadBool(bool& value);
    bool ReadShort(std::int16_t& value);
    bool ReadInt(std::int32_t& value);
    bool ReadFloat(float& value);
    // A field of exactly size bytes; the text ends at the first 0 byte inside it
    // or fills it. The cursor moves by size.
    bool ReadString(std::string& text, std::size_t size);
    // Bytes up to the next 0 byte, which is skipped. Without one the cursor is
    // left at the end and the result is false.
    bool ReadCString(std::string& text);
    bool ReadBytes(void* destination, std::size_t size);
    // Moves the cursor by size bytes; false and no move when fewer remain.
    bool Skip(std::size_t size);

    const std::uint8_t* GetCursor() const { return m_cursor; }
    const std::uint8_t* GetEnd() const { return m_end; }
    void SetCursor(const std::uint8_t* cursor) { m_cursor = cursor; }
    void SetEnd(const std::uint8_t* end) { m_end = end; }
    // Bytes between the cursor and the end; 0 when the end lies before the cursor.
    std::size_t GetRemaining() const;

private:
    const std::uint8_t* m_cursor = nullptr;
    const std::uint8_t* m_end = nullptr;
};

}  // namespace fileimage
