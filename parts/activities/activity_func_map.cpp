/*
 * Looks up texts by key or by position in sorted key order, so inserting a key can shift the
 * positions after it.
 */
#include "parts/activities/activity_func_map.h"

#include <iterator>

namespace partsengine {

std::string CActivityFuncMap::Find(const std::string& key) const {
    auto it = m_map.find(key);
    return it == m_map.end() ? std::string() : it->second;
}

void CActivityFuncMap::GetEntry(int index, std::string& key, std::string& value) const {
    // The sign is tested first, so a negative index cannot turn into a huge unsigned one.
    if (index < 0 || static_cast<std::size_t>(index) >= m_map.size()) {
        return;
    }
    auto it = std::next(m_map.begin(), index);
    key = it->first;
    value = it->second;
}

}  // namespace partsengine
