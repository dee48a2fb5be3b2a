#pragma once

#include <map>
#include <string>

namespace partsengine {

// One text map of an activity's function table.
class CActivityFuncMap {
public:
    virtual ~CActivityFuncMap() = default;

    // The value of the key; empty when absent.
    std::string Find(const std::string& key) const;
    // Entry `index` in key order; the outputs are untouched outside the range.
    void GetEntry(int index, std::string& key, std::string& value) const;

    std::map<std::string, std::string> m_map;
};

}  // namespace partsengine
