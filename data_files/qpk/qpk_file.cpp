/*
 * Reads archive files into one in-memory index of entries and serves an entry's bytes on demand.
 * Opening runs from the path through the header and the inflated table to the entry records, which
 * land in a map under normalised keys together with the path, offset and size of their data. Only
 * this index is kept: the archive is closed after parsing, and a load opens it again to read one
 * range. Lookups by name go straight to the map, while access by index and the filtered lists
 * share a cached key order that a newly inserted key invalidates.
 */
#include "data_files/qpk/qpk_file.h"

#include <cstring>
#include <limits>
#include <new>

#include "data_files/qpk/qpk_names.h"
#include "foundation/debug_printf.h"
#include "foundation/files/file.h"
#include "foundation/text/sjis_literal.h"
#include "foundation/text/string_functions.h"
#include "foundation/compression/zlib_stream.h"

namespace qpkfactory {

namespace {

// Deflate cannot shrink data by more than about 1032 to 1; an announced table
// larger than that is damaged, and is refused before anything is allocated.
constexpr std::uint64_t kMaxInflateRatio = 1032;

std::uint32_t GetU32(const std::uint8_t* bytes) {
    // Each byte is widened to unsigned before its shift, so a top byte of 0x80 or more cannot
    // shift into the sign of an int. The bytes 1C 00 00 00 give 28.
    return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
           static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

// A read that would pass the end of the table gives 0 and leaves the position.
std::uint32_t ReadTableU32(const std::vector<std::uint8_t>& table, std::int64_t& position) {
    if (position < 0 || position + 4 > static_cast<std::int64_t>(table.size()))
        return 0;
    std::uint32_t value = GetU32(table.data() + position);
    position += 4;
    return value;
}

// The path is passed as an argument, never read as a format.
void Report(const char* message, const std::string& path) {
    common::DebugPrintf("%s\n", common::FormatString(common::SJ(message).c_str(), path.c_str()).c_str());
}

}  // namespace

int CQPKFile::AddRef() {
    return m_refs.Increment();
}

// The count is copied to a local because m_refs is gone once the object has deleted itself; no
// member may be touched after that.
int CQPKFile::Release() {
    int count = m_refs.Decrement();
    if (count <= 0) {
        delete this;
        return 0;
    }
    return count;
}

// Names are compared exactly as given, before the extension is replaced. "data" and "data.qpk"
// therefore count as two names for one path, and the second merely parses the same file again and
// overwrites the same keys.
bool CQPKFile::OpenArchive(const std::string& name) {
    for (const std::string& opened : m_opened) {
        if (opened == name)
            return true;
    }
    std::string path;
    if (!MakeArchivePath(name, path)) {
        // A name that would leave the game folder is never opened.
        Report("QPKファイルのオープンに失敗しました。【%s】", name);
        return false;
    }
    if (!ParseArchive(path))
        return false;
    m_opened.push_back(name);
    return true;
}

bool CQPKFile::ParseArchive(const std::string& path) {
    filesystem::CFile file;
    if (!file.Open(path)) {
        Report("QPKファイルのオープンに失敗しました。【%s】", path);
        return false;
    }
    const std::uint64_t fileSize = file.GetSize();
    std::vector<std::uint8_t> table;
    std::uint32_t dataBase = 0;
    std::int32_t entryCount = 0;
    const bool headerParsed = ParseHeader(file, table, dataBase, entryCount);
    // The inflated table is wholly in memory by now, so the file is not needed for the entries,
    // and this one call covers both outcomes of the header.
    file.Close();
    if (!headerParsed) {
        Report("QPKファイルのヘッダ解析に失敗しました。【%s】", path);
        return false;
    }
    std::int64_t position = 0;
    // The records have variable length, so position carries from one call to the next. A count of
    // zero or less adds nothing and succeeds; a count larger than the number of records fails at
    // the end of the table.
    for (std::int32_t i = 0; i < entryCount; ++i) {
        if (!ParseEntry(table, position, dataBase, fileSize, path)) {
            Report("QPKファイルのファイルインフォ解析に失敗しました。【%s】", path);
            return false;
        }
    }
    return true;
}

bool CQPKFile::ParseHeader(filesystem::CFile& file, std::vector<std::uint8_t>& table, std::uint32_t& dataBase,
                           std::int32_t& entryCount) {
    const std::uint64_t fileSize = file.GetSize();
    std::uint8_t header[kHeaderSize];
    if (fileSize < kHeaderSize || !file.Read(header, kHeaderSize))
        return false;
    if (std::memcmp(header + kMagicOffset, kMagic, kMagicSize) != 0)
        return false;
    if (GetU32(header + kVersionOffset) != kVersion)
        return false;
    // Only the value 1 means rebuilt. The flag belongs to the whole object, so the last header to
    // get this far decides it.
    m_rebuilt = GetU32(header + kRebuiltOffset) == 1;
    dataBase = GetU32(header + kDataBaseOffset);

    std::uint8_t tableHeader[kTableHeaderSize];
    if (!file.Seek(kHeaderSize) || !file.Read(tableHeader, kTableHeaderSize))
        return false;
    const std::uint32_t blockSize = GetU32(tableHeader + kTableBlockSizeOffset);
    const std::uint32_t unpackedSize = GetU32(tableHeader + kUnpackedSizeOffset);
    entryCount = static_cast<std::int32_t>(GetU32(tableHeader + kEntryCountOffset));

    // Sizes in 64 bits: a block size below its own header, a packed table past
    // the end of the file and a table that its packed bytes cannot produce are
    // all damage.
    if (blockSize < kTableHeaderSize)
        return false;
    // For example, a block size of 116 leaves 100 packed bytes, which may announce at most 100 *
    // 1032 = 103200 unpacked bytes.
    const std::uint64_t packedSize = blockSize - kTableHeaderSize;
    // The subtraction is unsigned and relies on the table header having been read in full: the
    // file then holds at least 28 + 16 = 44 bytes and the result cannot wrap.
    if (packedSize > fileSize - kHeaderSize - kTableHeaderSize)
        return false;
    if (unpackedSize > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max()))
        return false;
    if (unpackedSize > packedSize * kMaxInflateRatio)
        return false;

    std::vector<std::uint8_t> packed;
    // Sizes that pass the checks can still be more than memory allows; that becomes an ordinary
    // parse failure instead of an exception.
    try {
        packed.resize(packedSize);
        table.assign(unpackedSize, 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (packedSize > 0 && !file.Read(packed.data(), static_cast<std::uint32_t>(packedSize)))
        return false;
    // Nothing needs inflating for an empty table. With no packed bytes the ratio check has already
    // forced the unpacked size to 0, so the inflate call below gets a non-empty input.
    if (unpackedSize == 0)
        return true;

    // A stream that fails or inflates to less than the announced size is a
    // damaged table: parsing the zero filler instead would invent entries.
    return nutria::InflateZlibStreamExactly(table.data(), table.size(), packed.data(), packed.size());
}

// Decodes one record: two lengths, the padded name field, then four numbers. With a padded length
// of 8 the record takes 8 + 8 + 16 = 32 bytes, and position moves on by that much on success.
bool CQPKFile::ParseEntry(const std::vector<std::uint8_t>& table, std::int64_t& position,
                          std::uint32_t dataBase, std::uint64_t fileSize, const std::string& path) {
    const std::int64_t tableSize = static_cast<std::int64_t>(table.size());
    if (position >= tableSize)
        return false;
    const std::uint32_t nameLength = ReadTableU32(table, position);
    const std::uint32_t paddedLength = ReadTableU32(table, position);
    // The sum is made in 64 bits, so a huge padded length cannot wrap past the check. Once it
    // holds, the four reads after the name are all inside the table, and a 0 from them is a real
    // value.
    if (position + paddedLength + kEntryTailSize > tableSize)
        return false;
    // The name must lie inside its own field.
    if (nameLength > paddedLength)
        return false;
    // The length comes from the record, not from a terminator, so padding bytes stay out of the
    // name.
    std::string name(reinterpret_cast<const char*>(table.data() + position), nameLength);
    position += paddedLength;

    CFileInfo info;
    info.m_valueA = ReadTableU32(table, position);
    info.m_valueB = ReadTableU32(table, position);
    const std::uint32_t offset = ReadTableU32(table, position);
    info.m_size = ReadTableU32(table, position);
    // Base and offset may together exceed 32 bits: 0xFFFFFFF0 + 0x20 must give 0x100000010, not
    // 0x10, or the range check below would judge the wrong place.
    info.m_offset = static_cast<std::uint64_t>(dataBase) + offset;
    // Every entry must lie inside the archive file.
    if (info.m_offset + info.m_size > fileSize)
        return false;
    info.m_archivePath = path;
    info.m_name = std::move(name);

    // The move is only a cast here; info is emptied inside the call, after MakeKey has read its
    // name. An existing key keeps its map node and gets the new entry, so the archive opened last
    // wins.
    auto [it, inserted] = m_entries.insert_or_assign(MakeKey(info.m_name), std::move(info));
    (void)it;
    // Replacing an entry leaves the set of keys unchanged, so the cached order stays right; only a
    // new key makes it stale.
    if (inserted)
        m_keyOrderValid = false;
    return true;
}

IMemory* CQPKFile::Load(const char* name) {
    if (name == nullptr)
        return nullptr;
    auto it = m_entries.find(MakeKey(name));
    if (it == m_entries.end())
        return nullptr;
    return ReadEntry(it->second);
}

// Opens the archive anew for each entry, so no file handle outlives a call. The new memory block
// belongs to this function until it is returned, and every failure after its creation must release
// it.
IMemory* CQPKFile::ReadEntry(const CFileInfo& info) {
    // Alloc takes an int, so a larger size would turn negative in the cast.
    if (info.m_size > static_cast<std::uint32_t>(std::numeric_limits<int>::max()))
        return nullptr;
    filesystem::CFile file;
    if (!file.Open(info.m_archivePath))
        return nullptr;
    // The file may have changed since it was parsed.
    if (static_cast<std::uint64_t>(file.GetSize()) < info.m_offset + info.m_size) {
        file.Close();
        return nullptr;
    }
    IMemory* memory = common::CreateMemory();
    if (memory == nullptr) {
        file.Close();
        return nullptr;
    }
    // An empty entry is a success: the caller gets a block for which no buffer was requested, not
    // null.
    if (info.m_size > 0) {
        if (!memory->Alloc(static_cast<int>(info.m_size)) ||
            !file.Seek(static_cast<std::uint32_t>(info.m_offset)) ||
            !file.Read(memory->GetBuffer(), info.m_size)) {
            memory->Release();
            file.Close();
            return nullptr;
        }
    }
    file.Close();
    return memory;
}

bool CQPKFile::Exists(const char* name) {
    if (name == nullptr)
        return false;
    return m_entries.count(MakeKey(name)) != 0;
}

int CQPKFile::GetNumof() {
    return static_cast<int>(m_entries.size());
}

// A map has no access by index, so pointers to its keys are collected once and reused. They stay
// valid while entries are added because map nodes do not move, and nothing here erases one.
const std::vector<const std::string*>& CQPKFile::KeyOrder() {
    if (!m_keyOrderValid) {
        m_keyOrder.clear();
        m_keyOrder.reserve(m_entries.size());
        for (const auto& entry : m_entries)
            m_keyOrder.push_back(&entry.first);
        m_keyOrderValid = true;
    }
    return m_keyOrder;
}

const char* CQPKFile::GetName(int index) {
    const auto& order = KeyOrder();
    if (index < 0 || static_cast<std::size_t>(index) >= order.size())
        return nullptr;
    return order[static_cast<std::size_t>(index)]->c_str();
}

int CQPKFile::ListContaining(const char* filter) {
    return List(filter, ListMode::kContaining);
}
int CQPKFile::ListStartingWith(const char* filter) {
    return List(filter, ListMode::kStartingWith);
}
int CQPKFile::ListEndingWith(const char* filter) {
    return List(filter, ListMode::kEndingWith);
}

// Replaces the previous name list, so indexes and pointers obtained from it are no longer good.
// The filter goes through MakeKey like an entry name: "IMG/A.png" searches for "img\a".
int CQPKFile::List(const char* filter, ListMode mode) {
    m_nameList.clear();
    const std::string filterText = filter ? filter : "";
    const auto& order = KeyOrder();
    if (filterText.empty()) {
        for (const std::string* key : order)
            m_nameList.push_back(*key);
        return static_cast<int>(m_nameList.size());
    }
    const std::string filterKey = MakeKey(filterText);
    for (const std::string* key : order) {
        // Keys are cut once more, so a key that still holds a '.' loses its tail.
        const std::string again = MakeKey(*key);
        // Besides skipping keys that cannot match, this keeps the subtraction in the kEndingWith
        // case from wrapping. With 5 characters against a filter of 3, that comparison starts at 5
        // - 3 = 2.
        if (again.size() < filterKey.size())
            continue;
        bool match = false;
        switch (mode) {
            case ListMode::kContaining:
                match = again.find(filterKey) != std::string::npos;
                break;
            case ListMode::kStartingWith:
                match = again.compare(0, filterKey.size(), filterKey) == 0;
                break;
            case ListMode::kEndingWith:
                match = again.compare(again.size() - filterKey.size(), filterKey.size(), filterKey) == 0;
                break;
        }
        // The stored key is listed, not the cut text that was compared: the entry "a.b.png" has
        // the key "a.b", is matched as "a" and is listed as "a.b".
        if (match)
            m_nameList.push_back(*key);
    }
    return static_cast<int>(m_nameList.size());
}

int CQPKFile::GetListNumof() {
    return static_cast<int>(m_nameList.size());
}

// The pointer refers to a string of the name list and lasts only until the next List call clears
// it.
const char* CQPKFile::GetListName(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= m_nameList.size())
        return "";
    return m_nameList[static_cast<std::size_t>(index)].c_str();
}

}  // namespace qpkfactory
