#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "parts/activities/activity_func_map.h"
#include "parts/activities/intent_data.h"

namespace fileimage {
class CFileImageAnalyser;
class CFileImageMaker;
}  // namespace fileimage

namespace partsengine {

class IActivityPartStore;

// One activity: its parts by name (numbers are given out when it is loaded),
// and the named values the script keeps with the screen. Texts compare as
// plain bytes, so every walk goes in byte order.
class CActivityData {
public:
    virtual ~CActivityData() = default;

    bool HasPartName(const std::string& name) const;
    bool HasPartNumber(std::int32_t number) const;
    // The first name in name order with the number; empty when none.
    std::string GetPartName(std::int32_t number) const;
    bool ErasePartName(const std::string& name);
    bool GetPartEntry(int index, std::string& name, std::int32_t& number) const;
    // False when the number or the name is already registered.
    bool RegisterPart(std::int32_t number, const std::string& name);
    void EraseStringFlag(const std::string& text) { m_stringFlags.erase(text); }
    bool HasStringFlag(const std::string& text) const { return m_stringFlags.count(text) != 0; }
    bool HasIntent(const std::string& name) const { return m_intents.count(name) != 0; }
    std::vector<std::string> GetIntentStrings(const std::string& name) const;

    // One user value a registered part (-1 for a part already gone), in name
    // order; the parts are removed and the names, flags and function maps emptied.
    void ReleaseParts(IActivityPartStore* store, std::vector<std::int32_t>& userValues);

    // The activity image: parts with their relations by name, then the values.
    bool Save(fileimage::CFileImageMaker& writer, IActivityPartStore* store) const;
    // Into a new or empty activity; parts get fresh numbers. A failed read
    // answers false at once; parts already made stay in the store.
    bool Load(fileimage::CFileImageAnalyser& reader, IActivityPartStore* store);

    std::int32_t m_version = 1;
    std::map<std::string, std::int32_t> m_partNames;
    std::set<std::string> m_stringFlags;
    std::map<std::string, CIntentData> m_intents;
    std::map<std::string, std::map<std::int32_t, CActivityFuncMap>> m_funcMaps;
    std::set<std::int32_t> m_numbers;
};

}  // namespace partsengine
