#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "script_vm/saves/global_save_records.h"

namespace kolm3vm {

class CJabFile;
class CMemoryFileCompress;
class CPageManager;
class CReadFile;

// Reads a group save file back into the globals of the running script,
// matched by name and type. Made for one load and dropped.
class CGlobalLoader {
public:
    explicit CGlobalLoader(CMemoryFileCompress* compress);
    virtual ~CGlobalLoader() = default;
    CGlobalLoader(const CGlobalLoader&) = delete;
    CGlobalLoader& operator=(const CGlobalLoader&) = delete;

    // The group to restore; a file of another (non-empty) group restores nothing.
    void SetGroupName(const std::string& name) {
        m_groupName = name;
        m_groupFilter = true;
    }

    // count is the number of globals restored (0 on failure). Globals restored
    // before a failure keep their new values.
    bool Load(const std::string& key, const std::string& path, std::int32_t& count, const CJabFile& script,
              CPageManager& pages);
    void Clear();

private:
    bool ReadImage(const std::string& key, const std::string& path);
    bool ReadTables(CReadFile& in, const std::int32_t* header);
    bool SetValue(std::int32_t type, std::int32_t& slot, std::int32_t saved);
    bool LoadStruct(std::int32_t position, std::int32_t number);
    bool WriteArray(std::int32_t position, std::int32_t number);
    bool WriteArrayLevel(std::int32_t number, std::int32_t level, std::size_t& leaf,
                         const CGroupArrayRecord& record);

    std::vector<CGroupObjectRecord> m_objects;
    std::vector<CGroupGlobalRecord> m_globals;
    std::vector<std::string> m_strings;
    std::vector<CGroupArrayRecord> m_arrays;
    std::vector<std::int32_t> m_memberValues;
    std::vector<CGroupStructDef> m_structs;
    std::string m_groupName;
    bool m_groupFilter = false;
    std::string m_fileGroupName;
    std::int32_t m_count = 0;
    CMemoryFileCompress* m_compress;
    CPageManager* m_pages = nullptr;
    // Each object and array record of a well-formed file is the value of
    // exactly one slot; a record met twice (a cycle) fails the load.
    std::vector<bool> m_objectUsed;
    std::vector<bool> m_arrayUsed;
    // Array elements the load may still make, in proportion to the file's size.
    std::uint64_t m_elementBudget = 0;
};

}  // namespace kolm3vm
