#pragma once

#include <string>

#include "data_files/exstore/ex_file_interface.h"

namespace kiwi {

// The main EX file as the banks read it: the parent of each sound group.
// Owned by the sound engine and lent to both banks.
class CEXFileWrapper {
public:
    // Takes a reference of its own on the file; null: no EX file.
    explicit CEXFileWrapper(IEXFile* ex = nullptr);
    virtual ~CEXFileWrapper();
    CEXFileWrapper(const CEXFileWrapper&) = delete;
    CEXFileWrapper& operator=(const CEXFileWrapper&) = delete;

    // The int cell of the row in the named column of the named table (Shift-JIS
    // names); -1 without an EX file or such a table, 0 for a row or column the
    // table does not have.
    int GetCellInt(const std::string& column, const std::string& table, int row);

private:
    IEXFile* m_ex;
};

}  // namespace kiwi
