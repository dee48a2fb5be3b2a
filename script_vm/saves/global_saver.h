#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "script_vm/saves/global_save_records.h"

namespace kolm3vm {

class CJabFile;
class CMemoryFileCompress;
class CPageManager;
class CWriteFile;

// Writes the globals of one group, with every string, struct object and array
// they reach, into a group save file. Made for one save and dropped.
class CGlobalSaver {
public:
    explicit CGlobalSaver(CMemoryFileCompress* compress);
    virtual ~CGlobalSaver() = default;
    CGlobalSaver(const CGlobalSaver&) = delete;
    CGlobalSaver& operator=(const CGlobalSaver&) = delete;

    void SetGroupName(const std::string& name) { m_groupName = name; }
    // Set: only the globals of the named group are saved.
    void SetGroupFilter(bool filter) { m_groupFilter = filter; }

    // count is the number of globals saved (0 on failure). Nothing is written
    // unless the whole file was built; the file is replaced whole or not at all.
    bool Save(const std::string& path, CPageManager& pages, const std::string& key, std::int32_t& count,
              const CJabFile& script);
    // The payload of the file (before compression).
    bool BuildImage(CPageManager& pages, const std::string& key, std::int32_t& count, const CJabFile& script,
                    CWriteFile& out);
    void Clear();

private:
    bool CollectValue(std::int32_t type, std::int32_t value, std::int32_t& saved);
    bool CollectStruct(std::int32_t number, std::int32_t& saved);
    bool CollectArray(std::int32_t number, std::int32_t& saved);
    bool CollectArrayLevel(std::int32_t number, std::int32_t level, CGroupArrayRecord& record);
    bool WriteImage(const std::string& key, std::int32_t globalCount, CWriteFile& out) const;

    std::vector<CGroupObjectRecord> m_objects;
    std::vector<CGroupGlobalRecord> m_globals;
    std::vector<std::string> m_strings;
    std::vector<CGroupArrayRecord> m_arrays;
    std::vector<std::int32_t> m_memberValues;
    std::vector<std::int32_t> m_structNumbers;  // the definitions used, ascending
    std::string m_groupName;
    bool m_groupFilter = false;
    std::int32_t m_count = 0;
    CMemoryFileCompress* m_compress;
    CPageManager* m_pages = nullptr;
    const CJabFile* m_script = nullptr;
};

}  // namespace kolm3vm
