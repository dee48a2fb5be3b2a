/*
 * Stores names and text scrambled and searches a table's rows and columns. Both row searches share
 * one template, which picks the key column by type and then compares unscrambled cells row by row.
 * Every search is linear and gives a 0-based index or -1.
 */
#include "data_files/ex/define_data.h"

#include "data_files/ex/define_data_factory.h"

namespace exfile {

void CDefineData::SetName(const std::string& name) {
    m_name = ScrambleString(name);
    // The owner gets the plain name and scrambles it itself. After a rename the earlier name stays
    // registered.
    if (m_owner)
        m_owner->Register(name, m_handle);
}

std::string CDefineData::GetName() const {
    return UnscrambleString(m_name);
}

void CDefineData::SetString(const std::string& text) {
    m_string = ScrambleString(text);
}

std::string CDefineData::GetString() const {
    return UnscrambleString(m_string);
}

int CDefineData::FindKeyColumn(int formatType) const {
    for (std::size_t i = 0; i < m_formats.size(); ++i) {
        // The type must match too: a string search in a table keyed by int finds no column.
        if (m_formats[i].IsKey() && m_formats[i].Type() == formatType)
            return static_cast<int>(i);
    }
    return -1;
}

template <typename Matches>
int CDefineData::FindRowByKey(int formatType, Matches matches) const {
    if (m_rows.empty() || m_formats.empty())
        return -1;
    const int column = FindKeyColumn(formatType);
    if (column < 0)
        return -1;
    for (std::size_t row = 0; row < m_rows.size(); ++row) {
        const Row& cells = m_rows[row];
        // Rows lacking the key cell are skipped but still counted, so the result indexes Rows().
        if (static_cast<std::size_t>(column) >= cells.size() || !cells[column])
            continue;
        if (matches(*cells[column]))
            return static_cast<int>(row);
    }
    return -1;
}

int CDefineData::FindRowByIntKey(int key) const {
    return FindRowByKey(CFormatData::kInt, [key](const CDefineData& cell) { return cell.GetInt() == key; });
}

int CDefineData::FindRowByStringKey(const std::string& key) const {
    return FindRowByKey(CFormatData::kString,
                        [&key](const CDefineData& cell) { return cell.GetString() == key; });
}

int CDefineData::FindColumnByName(const std::string& name) const {
    for (std::size_t i = 0; i < m_formats.size(); ++i) {
        if (m_formats[i].GetName() == name)
            return static_cast<int>(i);
    }
    return -1;
}

}  // namespace exfile
