#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "data_files/qpk/file_info.h"
#include "data_files/qpk/qpk_interface.h"
#include "foundation/threads/ref_counter.h"

namespace filesystem {
class CFile;
}

namespace qpkfactory {

// One archive object, filled from one or more archive files; a later file
// overrides the entries of the same key.
class CQPKFile : public IQPKFile {
public:
    // Layout of an archive file (little-endian). The table block starts right
    // after the header; its packed table is one zlib stream.
    static constexpr std::uint32_t kHeaderSize = 28;
    static constexpr char kMagic[9] = "VeltoPak";
    static constexpr std::uint32_t kMagicOffset = 8;
    static constexpr std::uint32_t kMagicSize = 8;
    static constexpr std::uint32_t kVersion = 2;
    static constexpr std::uint32_t kVersionOffset = 16;
    static constexpr std::uint32_t kRebuiltOffset = 20;
    static constexpr std::uint32_t kDataBaseOffset = 24;
    static constexpr std::uint32_t kTableHeaderSize = 16;
    // Offsets inside the table block header.
    static constexpr std::uint32_t kTableBlockSizeOffset = 4;
    static constexpr std::uint32_t kUnpackedSizeOffset = 8;
    static constexpr std::uint32_t kEntryCountOffset = 12;
    // The fixed part of an entry record after its name: value A, value B,
    // offset, size.
    static constexpr std::uint32_t kEntryTailSize = 16;

    CQPKFile() = default;
    CQPKFile(const CQPKFile&) = delete;
    CQPKFile& operator=(const CQPKFile&) = delete;

    int AddRef() override;
    int Release() override;
    IMemory* Load(const char* name) override;
    bool Exists(const char* name) override;
    int GetNumof() override;
    const char* GetName(int index) override;
    int ListContaining(const char* filter) override;
    int ListStartingWith(const char* filter) override;
    int ListEndingWith(const char* filter) override;
    int GetListNumof() override;
    const char* GetListName(int index) override;

    // Adds the archive file of that name (relative to the game folder). A name
    // already added returns true without reading anything; a failed file is not
    // recorded, so a later call tries it again.
    bool OpenArchive(const std::string& name);
    // False once any header that passed its magic and version checks said
    // "not rebuilt" and no later one said otherwise.
    bool IsRebuilt() const { return m_rebuilt; }

protected:
    ~CQPKFile() override = default;

private:
    enum class ListMode { kContaining, kStartingWith, kEndingWith };

    bool ParseArchive(const std::string& path);
    bool ParseHeader(filesystem::CFile& file, std::vector<std::uint8_t>& table, std::uint32_t& dataBase,
                     std::int32_t& entryCount);
    bool ParseEntry(const std::vector<std::uint8_t>& table, std::int64_t& position, std::uint32_t dataBase,
                    std::uint64_t fileSize, const std::string& path);
    IMemory* ReadEntry(const CFileInfo& info);
    int List(const char* filter, ListMode mode);
    const std::vector<const std::string*>& KeyOrder();

    thread::CRefCounter m_refs;
    bool m_rebuilt = true;
    std::map<std::string, CFileInfo> m_entries;
    std::vector<std::string> m_opened;
    std::vector<std::string> m_nameList;
    // Keys in key order for GetName, rebuilt after the map changed.
    std::vector<const std::string*> m_keyOrder;
    bool m_keyOrderValid = false;
};

}  // namespace qpkfactory
