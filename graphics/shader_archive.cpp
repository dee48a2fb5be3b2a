/*
 * Loads a shader archive's index into a map and fetches single entries by key, inflating them
 * where needed. LoadFile and LoadMemory first forget the previous archive, check the header and
 * index length, and let ParseIndex fill the map. They set the mode last, and Read refuses to work
 * without one. Read judges the entry's fields, ReadStored fetches its bytes from the file or the
 * memory copy, and the caller's buffer is replaced only when everything has succeeded.
 */
#include "graphics/shader_archive.h"

#include <cstring>

#include "foundation/files/file.h"
#include "foundation/compression/zlib_stream.h"

namespace graphengine {

namespace {

// Built byte by byte, so it works at any alignment and host byte order: 2C 01 00 00 gives 300.
std::int32_t ReadInt32(const std::uint8_t* p) {
    std::uint32_t value = static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
                          static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
    return static_cast<std::int32_t>(value);
}

// Magic and version of the first 8 bytes.
bool IsArchiveHeader(const std::uint8_t* header) {
    return std::memcmp(header, kShaderArchiveMagic, sizeof kShaderArchiveMagic) == 0 &&
           ReadInt32(header + 4) == kShaderArchiveVersion;
}

}  // namespace

CShaderArchive::~CShaderArchive() {
    Forget();
}

void CShaderArchive::Forget() {
    m_mode = kModeNone;
    m_path.clear();
    m_bytes.clear();
    // clear() alone keeps the capacity, so a large archive's memory would stay allocated.
    m_bytes.shrink_to_fit();
    m_index.clear();
}

// Checks only that the records fit; their offsets and sizes are judged in Read, so one damaged
// entry does not make the others unusable. A count of 0 or less is a valid empty index.
bool CShaderArchive::ParseIndex(const std::uint8_t* index, std::size_t length) {
    m_index.clear();
    if (length < 4)
        return false;
    std::int32_t count = ReadInt32(index);
    if (count <= 0)
        return true;
    // Three entries need 4 + 3 × 20 = 64 bytes. Bytes beyond the needed ones are ignored.
    std::uint64_t needed = 4 + static_cast<std::uint64_t>(count) * kShaderArchiveEntrySize;
    if (needed > length)
        return false;
    for (std::int32_t i = 0; i < count; ++i) {
        const std::uint8_t* record = index + 4 + static_cast<std::size_t>(i) * kShaderArchiveEntrySize;
        Entry entry;
        entry.kind = ReadInt32(record);
        entry.offset = ReadInt32(record + 4);
        entry.storedSize = ReadInt32(record + 8);
        entry.unpackedSize = ReadInt32(record + 12);
        // A key that occurs again replaces the earlier entry.
        m_index[static_cast<std::uint32_t>(ReadInt32(record + 16))] = entry;
    }
    return true;
}

bool CShaderArchive::LoadFile(const std::string& path) {
    Forget();
    filesystem::CFile file;
    if (!file.Open(path))
        return false;
    std::uint8_t header[kShaderArchiveHeaderSize];
    // The size check further down subtracts the header size from the file size, and would wrap for
    // a file shorter than the header; this read has to succeed first.
    if (!file.Read(header, sizeof header) || !IsArchiveHeader(header))
        return false;
    std::int32_t indexLength = ReadInt32(header + 8);
    // The mode stays kModeNone here, so an empty archive loads successfully and yet every Read
    // from it fails.
    if (indexLength <= 0)
        return true;
    // The length comes from the file: it must fit in the file before the index
    // is allocated.
    if (static_cast<std::uint64_t>(indexLength) >
        file.GetSize() - static_cast<std::uint64_t>(kShaderArchiveHeaderSize))
        return false;
    std::vector<std::uint8_t> index(static_cast<std::size_t>(indexLength));
    if (!file.Read(index.data(), static_cast<std::uint32_t>(index.size())))
        return false;
    if (!ParseIndex(index.data(), index.size())) {
        Forget();
        return false;
    }
    // Kept because ReadStored opens the file again for each entry.
    m_path = path;
    m_mode = kModeFile;
    return true;
}

bool CShaderArchive::LoadMemory(const void* bytes, std::size_t size) {
    Forget();
    if (size == 0)
        return true;
    // Also keeps the subtraction below from wrapping: a block of 100 bytes leaves room for an
    // index of at most 88.
    if (!bytes || size < kShaderArchiveHeaderSize)
        return false;
    const auto* data = static_cast<const std::uint8_t*>(bytes);
    if (!IsArchiveHeader(data))
        return false;
    std::int32_t indexLength = ReadInt32(data + 8);
    if (indexLength <= 0)
        return true;
    if (static_cast<std::uint64_t>(indexLength) > size - kShaderArchiveHeaderSize)
        return false;
    if (!ParseIndex(data + kShaderArchiveHeaderSize, static_cast<std::size_t>(indexLength))) {
        Forget();
        return false;
    }
    // The whole archive is copied, header included, because entry offsets count from its first
    // byte and can then index m_bytes directly.
    m_bytes.assign(data, data + size);
    m_mode = kModeMemory;
    return true;
}

// The caller must have ruled out a negative offset and a size below 1. Cast to 64 bits, an offset
// of -1 plus a size of 1 would wrap to 0 and pass the range check; two non-negative 32-bit values
// cannot wrap.
bool CShaderArchive::ReadStored(const Entry& entry, std::vector<std::uint8_t>& stored) const {
    auto offset = static_cast<std::uint64_t>(entry.offset);
    auto storedSize = static_cast<std::uint64_t>(entry.storedSize);
    if (m_mode == kModeMemory) {
        if (offset + storedSize > m_bytes.size())
            return false;
        stored.assign(m_bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                      m_bytes.begin() + static_cast<std::ptrdiff_t>(offset + storedSize));
        return true;
    }
    // The file is reopened for every read and may have changed since the
    // index was read: the entry is checked against its size now.
    filesystem::CFile file;
    if (!file.Open(m_path) || offset + storedSize > file.GetSize())
        return false;
    // May leave the buffer resized or partly filled on failure, which is why Read passes a local
    // one.
    stored.resize(static_cast<std::size_t>(storedSize));
    return file.Seek(static_cast<std::uint32_t>(offset)) &&
           file.Read(stored.data(), static_cast<std::uint32_t>(storedSize));
}

bool CShaderArchive::Read(std::uint32_t key, std::vector<std::uint8_t>& out) {
    if (m_mode != kModeFile && m_mode != kModeMemory)
        return false;
    auto found = m_index.find(key);
    if (found == m_index.end())
        return false;
    const Entry& entry = found->second;
    if (entry.offset < 0 || entry.storedSize < 1)
        return false;

    // The unpacked size is not looked at for this kind; the stored size alone decides the length.
    if (entry.kind == kShaderEntryStored) {
        std::vector<std::uint8_t> stored;
        if (!ReadStored(entry, stored))
            return false;
        out = std::move(stored);
        return true;
    }
    if (entry.kind != kShaderEntryZlib)
        return false;
    // Must come before the casts below, where a negative size would turn into a huge one.
    if (entry.unpackedSize < 1)
        return false;
    // An entry of 10 stored bytes may claim at most 10320 unpacked ones. Checked before the stored
    // bytes are read, so a refused entry costs no file access.
    if (static_cast<std::uint64_t>(entry.unpackedSize) >
        kShaderMaxInflateRatio * static_cast<std::uint64_t>(entry.storedSize))
        return false;
    std::vector<std::uint8_t> stored;
    if (!ReadStored(entry, stored))
        return false;
    std::vector<std::uint8_t> unpacked(static_cast<std::size_t>(entry.unpackedSize));
    // The stream must end exactly at the unpacked size.
    if (!nutria::InflateZlibStreamExactly(unpacked.data(), unpacked.size(), stored.data(), stored.size()))
        return false;
    out = std::move(unpacked);
    return true;
}

}  // namespace graphengine
