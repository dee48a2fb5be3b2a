#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace graphengine {

// "SLK" shader archives: a 12-byte header (magic "SLK\0", version, index
// length), then the index (an entry count and 20-byte entries of kind, offset,
// stored size, unpacked size and key), then the entries' data anywhere behind
// it. All fields are 32-bit little-endian; offsets count from the first byte.
// shader_archive_writer.h writes archives from these same definitions.
inline constexpr char kShaderArchiveMagic[4] = {'S', 'L', 'K', '\0'};
inline constexpr std::int32_t kShaderArchiveVersion = 2;
inline constexpr std::size_t kShaderArchiveHeaderSize = 12;
inline constexpr std::size_t kShaderArchiveEntrySize = 20;
inline constexpr std::int32_t kShaderEntryStored = 0;
inline constexpr std::int32_t kShaderEntryZlib = 1;
// zlib cannot inflate one byte into more than about 1032 bytes; an entry that
// claims more is damaged, and is refused before its output is allocated.
inline constexpr std::uint64_t kShaderMaxInflateRatio = 1032;

// Reads shader byte code by key from an archive file (reopened for every read)
// or from a copy of an archive in memory. Every operation answers false on
// failure without a message; the bytes are outside input, so every offset and
// size is checked against the archive in 64-bit arithmetic before use.
class CShaderArchive {
public:
    enum Mode { kModeNone = 0, kModeFile = 1, kModeMemory = 2 };

    CShaderArchive() = default;
    ~CShaderArchive();
    CShaderArchive(const CShaderArchive&) = delete;
    CShaderArchive& operator=(const CShaderArchive&) = delete;

    // Path of the system (Shift-JIS). An archive whose index length is 0 or
    // less loads as an empty one.
    bool LoadFile(const std::string& path);
    // Copies the archive; an empty block loads as an empty archive.
    bool LoadMemory(const void* bytes, std::size_t size);
    // The entry's byte code (inflated for zlib entries), replacing `out`;
    // false when the key is missing or its entry cannot be read.
    bool Read(std::uint32_t key, std::vector<std::uint8_t>& out);

    int GetMode() const { return m_mode; }
    // Forgets the archive: every later Read fails until the next load.
    void Close() { Forget(); }

private:
    struct Entry {
        std::int32_t kind = 0;
        std::int32_t offset = 0;
        std::int32_t storedSize = 0;
        std::int32_t unpackedSize = 0;
    };

    void Forget();
    // Fills the index from `length` bytes; false when the entries do not fit.
    bool ParseIndex(const std::uint8_t* index, std::size_t length);
    // The entry's stored bytes from the file or the memory copy, after the
    // entry was checked to lie inside the archive.
    bool ReadStored(const Entry& entry, std::vector<std::uint8_t>& stored) const;

    int m_mode = kModeNone;
    std::string m_path;
    std::vector<std::uint8_t> m_bytes;
    std::map<std::uint32_t, Entry> m_index;
};

}  // namespace graphengine
