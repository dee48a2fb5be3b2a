#pragma once

#include <vector>

#include "data_files/ex/define_data.h"
#include "data_files/ex/format_data.h"

namespace exfile {

// Gives every cell of a nested-table column a copy of that column's formats,
// down every level. False at the first such cell that is not a table; cells
// visited before it keep what they were given. Both the source parser and
// the compiled-file reader store rows alone and finish tables with this.
bool ApplyNestedFormats(std::vector<CDefineData::Row>& rows, const std::vector<CFormatData>& formats);

}  // namespace exfile
