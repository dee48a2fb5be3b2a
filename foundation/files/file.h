#pragma once

#include <cstdint>
#include <string>

namespace filesystem {

// A file opened for reading or writing, with a 32-bit position and size.
// Paths are Shift-JIS with backslashes. Every operation returns false on
// failure; none shows a message.
class CFile {
public:
    // The size of a file opened by Create: no bound stops a write.
    static constexpr std::uint32_t kUnboundedSize = 0xFFFFFFFFu;

    CFile() = default;
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;
    virtual ~CFile();

    // Creates or truncates the file for writing (closing an open file first;
    // false when that close fails). This replaces the file in place: a save
    // that must survive a crash goes through filesystem::SaveFile instead.
    bool Create(const std::string& path);
    // Opens an existing file for reading (closing an open file first); false
    // for a file of 4 GiB or more, whose size the 32-bit size cannot hold.
    bool Open(const std::string& path);
    // True when nothing was open.
    bool Close();

    // Reads exactly n bytes; false when position + n passes the size.
    bool Read(void* destination, std::uint32_t n);
    // 4 bytes, lowest first.
    bool ReadInt(int& value);
    // The bytes up to a 0 byte (which is read but not stored); false when the
    // file ends first.
    bool ReadString(std::string& text);
    // Exactly four bytes as a text that ends early at a 0 byte among them.
    bool ReadFourCC(std::string& text);
    // Moves to a position below the size.
    bool Seek(std::uint32_t position);

    bool Write(const void* source, std::uint32_t n);
    // 4 bytes, lowest first.
    bool WriteInt(int value);
    // The text's bytes, then one 0 byte when `withTerminator` is set.
    bool WriteString(const std::string& text, bool withTerminator);

    bool IsOpen() const { return m_handle >= 0; }
    std::uint32_t GetPosition() const { return m_position; }
    std::uint32_t GetSize() const { return m_size; }

private:
    int m_handle = -1;
    std::uint32_t m_position = 0;
    std::uint32_t m_size = 0;
};

}  // namespace filesystem
