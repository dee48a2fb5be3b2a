/*
 * Looks up one integer cell of an EX file by table and column name, holding a reference to the
 * file for its own lifetime.
 */
#include "sound/ex_file_wrapper.h"

#include "foundation/text/string_wrapper.h"

namespace kiwi {

CEXFileWrapper::CEXFileWrapper(IEXFile* ex) : m_ex(ex) {
    if (m_ex)
        m_ex->AddRef();
}

CEXFileWrapper::~CEXFileWrapper() {
    // Balances the constructor's AddRef; copying is deleted, so it runs once.
    if (m_ex)
        m_ex->Release();
}

int CEXFileWrapper::GetCellInt(const std::string& column, const std::string& table, int row) {
    if (!m_ex)
        return -1;
    common::CStringWrapper tableName(table);
    const int index = m_ex->GetIndex(&tableName);
    if (!m_ex->IsValid(index))
        return -1;
    common::CStringWrapper columnName(column);
    return m_ex->GetTableIntByColumnName(index, row, &columnName);
}

}  // namespace kiwi
