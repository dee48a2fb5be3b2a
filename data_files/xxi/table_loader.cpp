/*
 * Answers queries on the loaded table and deletes the object when its last reference goes. The
 * getters accept any index or key: what lies outside gives 0, or null for a text.
 */
#include "data_files/xxi/table_loader.h"

namespace xxi {

int CTableLoader::AddRef() {
    return m_refs.Increment();
}

int CTableLoader::Release() {
    int count = m_refs.Decrement();
    if (count <= 0) {
        delete this;
        return 0;
    }
    return count;
}

std::uint32_t CTableLoader::GetDWORD(int row, int column) {
    if (row < 0 || static_cast<std::size_t>(row) >= m_links.size())
        return 0;
    if (column < 0 || column >= m_numofDWORD)
        return 0;
    const auto& dwords = m_links[static_cast<std::size_t>(row)].m_dwords;
    // A row can hold fewer cells than the column count says, for instance when columns were
    // declared before the rows.
    if (static_cast<std::size_t>(column) >= dwords.size())
        return 0;
    return dwords[static_cast<std::size_t>(column)];
}

const char* CTableLoader::GetString(int row, int column) {
    if (row < 0 || static_cast<std::size_t>(row) >= m_links.size())
        return nullptr;
    if (column < 0 || column >= m_numofString)
        return nullptr;
    const auto& strings = m_links[static_cast<std::size_t>(row)].m_strings;
    if (static_cast<std::size_t>(column) >= strings.size())
        return nullptr;
    // Points into the row's own string, so it can go stale when the table is reloaded or released.
    return strings[static_cast<std::size_t>(column)].c_str();
}

std::uint32_t CTableLoader::Find(const char* key) {
    if (key == nullptr)
        return 0;
    auto it = m_keys.find(key);
    return it == m_keys.end() ? 0 : it->second;
}

int CTableLoader::Reserved(int) {
    return 0;
}

void CTableLoader::Clear() {
    m_version = -1;
    m_numofLink = 0;
    m_numofDWORD = 0;
    m_numofString = 0;
    m_links.clear();
    m_keys.clear();
}

}  // namespace xxi
