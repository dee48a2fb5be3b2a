/*
 * Copies the column formats of nested tables into the tables held in the cells, level by level, by
 * recursing into each cell's own rows.
 */
#include "data_files/ex/nested_formats.h"

namespace exfile {

bool ApplyNestedFormats(std::vector<CDefineData::Row>& rows, const std::vector<CFormatData>& formats) {
    for (std::size_t column = 0; column < formats.size(); ++column) {
        if (formats[column].Type() != CFormatData::kTable)
            continue;
        for (CDefineData::Row& row : rows) {
            // A row shorter than the format list counts as a missing cell and fails.
            CDefineData* cell = column < row.size() ? row[column] : nullptr;
            if (!cell || cell->Type() != CDefineData::kTable)
                return false;
            cell->Formats() = formats[column].NestedFormats();
            if (!ApplyNestedFormats(cell->Rows(), cell->Formats()))
                return false;
        }
    }
    return true;
}

}  // namespace exfile
