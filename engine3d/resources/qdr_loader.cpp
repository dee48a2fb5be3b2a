/*
 * Loads an archive's table into a map and later reads single bodies from the file on demand. Open
 * sets m_path only once the whole table has been read, and both body readers take an empty m_path
 * to mean that no archive is usable. Get holds the lock, resolves a link and chooses
 * ReadCompressed or ReadStored by the entry's kind. Each reader opens its own CFile, so no file
 * position is shared between calls. Open and Clear take no lock and must not overlap with lookups.
 */
#include "engine3d/resources/qdr_loader.h"

#include <climits>
#include <cstdint>
#include <vector>

#include "foundation/debug_printf.h"
#include "foundation/files/file.h"
#include "foundation/text/path_functions.h"
#include "foundation/compression/zlib_stream.h"

namespace sealengine {

namespace {

// The tag with its NUL takes 4 bytes, and the version, unpacked size and packed size take 4 each.
constexpr std::uint32_t kZLBHeaderSize = 16;

// zlib cannot inflate more than about 1032 bytes per packed byte; a larger
// claim is damage, refused before anything is sized by it.
constexpr std::uint64_t MaxUnpackedSize(std::uint64_t packed) {
    // Computed in 64 bits because a large packed size times 1032 does not fit in 32. Ten packed
    // bytes allow up to 10384.
    return 1032 * packed + 64;
}

// A NUL-terminated text that must be exactly `expected`, read byte by byte.
bool ReadTag(filesystem::CFile& file, const char* expected) {
    std::string tag;
    return file.ReadString(tag) && tag == expected;
}

// The cast keeps the bit pattern, so a value read as -1 becomes 4294967295 and large offsets
// survive the signed read.
bool ReadU32(filesystem::CFile& file, std::uint32_t& value) {
    int read = 0;
    if (!file.ReadInt(read))
        return false;
    value = static_cast<std::uint32_t>(read);
    return true;
}

void Refuse(const std::string& path, const char* reason) {
    common::DebugPrintf("3D data archive %s: %s", path.c_str(), reason);
}

void RefuseEntry(const std::string& path, const std::string& name, const char* reason) {
    common::DebugPrintf("3D data archive %s, entry %s: %s", path.c_str(), name.c_str(), reason);
}

}  // namespace

CQDRLoader::CQDRLoader() = default;

CQDRLoader::~CQDRLoader() {
    Clear();
}

// XOR with the same key undoes itself: a stored 0xBC becomes 0x41, "A". A stored byte equal to the
// key becomes NUL and ends the name there.
std::string CQDRLoader::DecodeName(const std::string& stored) {
    std::string name = stored;
    for (char& byte : name)
        byte = static_cast<char>(static_cast<std::uint8_t>(byte) ^ kQDRNameKey);
    const std::size_t end = name.find('\0');
    if (end != std::string::npos)
        name.resize(end);
    return name;
}

void CQDRLoader::Clear() {
    m_entries.clear();
    m_path.clear();
}

bool CQDRLoader::Open(const std::string& path) {
    // Clearing first keeps entries of an earlier archive out of the map and leaves m_path empty
    // until this call succeeds.
    Clear();
    filesystem::CFile file;
    if (!file.Open(path)) {
        Refuse(path, "cannot be opened");
        return false;
    }
    std::uint32_t version = 0;
    int count = 0;
    if (!ReadTag(file, "QDR")) {
        Refuse(path, "no QDR archive");
        return false;
    }
    // The version is unsigned, so a negative number in the file is also refused as too large.
    if (!ReadU32(file, version) || version > 2) {
        Refuse(path, "unknown version");
        return false;
    }
    if (!file.ReadInt(count)) {
        Refuse(path, "the table is cut short");
        return false;
    }
    // Nothing is reserved from the count, so one that is too large ends in a failed read once the
    // file runs out.
    for (int i = 0; i < count; ++i) {
        std::uint32_t offset = 0, size = 0, kind = 0;
        std::string name, link;
        // The reads follow the field order of the file, and the link name is read only from
        // version 2 on. Reordering them would shift every later field.
        if (!ReadU32(file, offset) || !ReadU32(file, size) || !ReadU32(file, kind) ||
            !file.ReadString(name) || (version >= 2 && !file.ReadString(link))) {
            Refuse(path, "the table is cut short");
            return false;
        }
        if (version >= 1)
            name = DecodeName(name);
        if (version >= 2)
            link = DecodeName(link);
        // The first of two equal names stays.
        m_entries.emplace(common::ToLower(name), CQDRData(offset, size, kind, std::move(link)));
    }
    if (!file.Close()) {
        Refuse(path, "cannot be closed");
        return false;
    }
    // This comes last, so after any earlier return the entries can be found but Get gives null for
    // them.
    m_path = path;
    return true;
}

// The map's keys were lower-cased by Open, so each lookup has to lower-case its name too.
bool CQDRLoader::HasEntry(const std::string& name) {
    thread::CCriticalLock lock(&m_section);
    return m_entries.count(common::ToLower(name)) != 0;
}

bool CQDRLoader::IsLink(const std::string& name) {
    thread::CCriticalLock lock(&m_section);
    const auto found = m_entries.find(common::ToLower(name));
    return found != m_entries.end() && !found->second.linkName.empty();
}

std::string CQDRLoader::GetLinkName(const std::string& name) {
    thread::CCriticalLock lock(&m_section);
    const auto found = m_entries.find(common::ToLower(name));
    return found != m_entries.end() ? found->second.linkName : std::string();
}

// The lock is held during the file read and the inflating, so other lookups wait until the body is
// complete. The caller must release the block.
IMemory* CQDRLoader::Get(const std::string& name) {
    thread::CCriticalLock lock(&m_section);
    auto found = m_entries.find(common::ToLower(name));
    if (found == m_entries.end())
        return nullptr;
    // One step only: the target's own link is not followed.
    if (!found->second.linkName.empty()) {
        // If A links to B and B links to C, asking for A reads the body at B's own offset, with
        // B's kind.
        found = m_entries.find(common::ToLower(found->second.linkName));
        if (found == m_entries.end())
            return nullptr;
    }
    // From here on the entry and its key are the link target's, so a debug line names the target
    // and not the name asked for.
    const CQDRData& entry = found->second;
    switch (entry.kind) {
        case 0:
            return ReadCompressed(found->first, entry);
        case 1:
        case 2:
            return ReadStored(found->first, entry);
        default:
            return nullptr;
    }
}

IMemory* CQDRLoader::ReadCompressed(const std::string& name, const CQDRData& entry) {
    if (m_path.empty())
        return nullptr;
    filesystem::CFile file;
    if (!file.Open(m_path)) {
        RefuseEntry(m_path, name, "the archive cannot be opened");
        return nullptr;
    }
    // An offset equal to the file size is refused too, as no byte follows it.
    if (entry.offset >= file.GetSize() || !file.Seek(entry.offset)) {
        RefuseEntry(m_path, name, "the body starts past the end of the file");
        return nullptr;
    }
    std::uint32_t version = 0, unpacked = 0;
    int packed = 0;
    if (!ReadTag(file, "ZLB") || !ReadU32(file, version) || version != 0 || !ReadU32(file, unpacked) ||
        !file.ReadInt(packed)) {
        RefuseEntry(m_path, name, "no ZLB body");
        return nullptr;
    }
    // An empty body gives a new block without an allocation, not null, whatever unpacked size is
    // stated. Past this point the packed size is positive, so the casts to unsigned types keep its
    // value.
    if (packed < 1)
        return common::CreateMemory();
    // Every size is checked before anything is sized by it.
    if (std::uint64_t{entry.offset} + kZLBHeaderSize + static_cast<std::uint64_t>(packed) > file.GetSize()) {
        RefuseEntry(m_path, name, "the packed body runs past the end of the file");
        return nullptr;
    }
    // The INT_MAX limit is there because Alloc takes an int. A packed body of 100 bytes may claim
    // at most 103264.
    if (unpacked > MaxUnpackedSize(static_cast<std::uint64_t>(packed)) || unpacked > INT_MAX) {
        RefuseEntry(m_path, name, "the unpacked size is more than the packed body can hold");
        return nullptr;
    }
    std::vector<std::uint8_t> source(static_cast<std::size_t>(packed));
    if (!file.Read(source.data(), static_cast<std::uint32_t>(packed))) {
        RefuseEntry(m_path, name, "the packed body cannot be read");
        return nullptr;
    }
    // From here on each failure has to release the block, which otherwise goes to the caller with
    // its reference.
    IMemory* block = common::CreateMemory();
    if (!block->Alloc(static_cast<int>(unpacked))) {
        block->Release();
        return nullptr;
    }
    // The stream must fill the block exactly.
    if (!nutria::InflateZlibStreamExactly(block->GetBuffer(), unpacked, source.data(), source.size())) {
        RefuseEntry(m_path, name, "the packed body does not inflate to its unpacked size");
        block->Release();
        return nullptr;
    }
    file.Close();
    return block;
}

IMemory* CQDRLoader::ReadStored(const std::string& name, const CQDRData& entry) {
    if (m_path.empty())
        return nullptr;
    filesystem::CFile file;
    if (!file.Open(m_path)) {
        RefuseEntry(m_path, name, "the archive cannot be opened");
        return nullptr;
    }
    // This applies to an empty body as well: size 0 at the very end of the file is refused.
    if (entry.offset >= file.GetSize() || !file.Seek(entry.offset)) {
        RefuseEntry(m_path, name, "the body starts past the end of the file");
        return nullptr;
    }
    // The sum is taken in 64 bits. In 32 bits an offset of 0xFFFFFFF0 plus a size of 0x20 would
    // wrap to 0x10 and pass.
    if (std::uint64_t{entry.offset} + entry.size > file.GetSize() || entry.size > INT_MAX) {
        RefuseEntry(m_path, name, "the body runs past the end of the file");
        return nullptr;
    }
    IMemory* block = common::CreateMemory();
    // Size 0 skips both the allocation and the read, and the caller gets an empty block.
    if (entry.size != 0 &&
        (!block->Alloc(static_cast<int>(entry.size)) || !file.Read(block->GetBuffer(), entry.size))) {
        RefuseEntry(m_path, name, "the body cannot be read");
        block->Release();
        return nullptr;
    }
    // A failed close counts as a failed read, so the filled block is released and not returned.
    if (!file.Close()) {
        block->Release();
        return nullptr;
    }
    return block;
}

}  // namespace sealengine
