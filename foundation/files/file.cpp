/*
 * Reads and writes one host file through a handle, keeping its own 32-bit position beside it. Open
 * stores the file's real size, which Read and Seek check before they touch the host; Create stores
 * the unbounded size instead. The int, string and tag helpers go through Read and Write, so they
 * share the open check and the position update.
 */
#include "foundation/files/file.h"

#include "platform/file/host_file.h"

namespace filesystem {

CFile::~CFile() {
    Close();
}

bool CFile::Create(const std::string& path) {
    if (!Close())
        return false;
    m_handle = platform::file::CreateForWrite(path);
    if (m_handle < 0)
        return false;
    m_position = 0;
    m_size = kUnboundedSize;
    return true;
}

bool CFile::Open(const std::string& path) {
    Close();
    // Held in a local until the size is known, so a failed Open leaves the object closed.
    const int handle = platform::file::OpenForRead(path);
    if (handle < 0)
        return false;
    std::uint64_t size = 0;
    if (!platform::file::GetSize(handle, size) || size >= kUnboundedSize) {
        platform::file::Close(handle);
        return false;
    }
    m_handle = handle;
    m_position = 0;
    m_size = static_cast<std::uint32_t>(size);
    return true;
}

bool CFile::Close() {
    if (m_handle < 0)
        return true;
    const bool ok = platform::file::Close(m_handle);
    m_handle = -1;
    return ok;
}

bool CFile::Read(void* destination, std::uint32_t n) {
    if (m_handle < 0)
        return false;
    // Compared in 64 bits so that a huge n cannot wrap past the size.
    if (static_cast<std::uint64_t>(m_position) + n > m_size)
        return false;
    if (platform::file::Read(m_handle, destination, n) != static_cast<std::int64_t>(n))
        return false;
    m_position += n;
    return true;
}

bool CFile::ReadInt(int& value) {
    unsigned char bytes[4];
    if (!Read(bytes, 4))
        return false;
    // Widened before shifting, so a top byte of 0x80 or more is not shifted into an int's sign
    // bit; 01 02 00 00 gives 513.
    value = static_cast<int>(
        static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
        static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24);
    return true;
}

// Collects into a local, so text is unchanged when the file ends early, but the position has moved
// past the bytes read.
bool CFile::ReadString(std::string& text) {
    std::string bytes;
    for (;;) {
        char c;
        if (!Read(&c, 1))
            return false;
        if (c == '\0')
            break;
        bytes += c;
    }
    text = std::move(bytes);
    return true;
}

bool CFile::ReadFourCC(std::string& text) {
    char bytes[4];
    for (char& c : bytes) {
        if (!Read(&c, 1))
            return false;
    }
    std::string tag(bytes, 4);
    text = tag.substr(0, tag.find('\0'));
    return true;
}

bool CFile::Seek(std::uint32_t position) {
    // A file of 10 bytes accepts 0 to 9, and an empty one refuses every seek.
    if (m_handle < 0 || position >= m_size)
        return false;
    if (!platform::file::Seek(m_handle, position))
        return false;
    m_position = position;
    return true;
}

bool CFile::Write(const void* source, std::uint32_t n) {
    if (m_handle < 0)
        return false;
    if (n == 0)
        return true;
    if (!platform::file::Write(m_handle, source, n))
        return false;
    m_position += n;
    return true;
}

bool CFile::WriteInt(int value) {
    const auto bits = static_cast<std::uint32_t>(value);
    const unsigned char bytes[4] = {static_cast<unsigned char>(bits), static_cast<unsigned char>(bits >> 8),
                                    static_cast<unsigned char>(bits >> 16),
                                    static_cast<unsigned char>(bits >> 24)};
    return Write(bytes, 4);
}

bool CFile::WriteString(const std::string& text, bool withTerminator) {
    if (m_handle < 0)
        return false;
    if (!Write(text.data(), static_cast<std::uint32_t>(text.size())))
        return false;
    // The empty literal's own 0 byte is the source. On failure the text before it is already
    // written.
    if (withTerminator && !Write("", 1))
        return false;
    return true;
}

}  // namespace filesystem
