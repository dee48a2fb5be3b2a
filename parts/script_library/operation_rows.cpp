#include "parts/script_library/operation_rows.h"

namespace partsengine {

void RunPartSubOperation(const SPartSubOperationRow& row, CGUIComponent* part,
                         SSubOperationElements& elements) {
    // The script is expected to pass arrays long enough; shorter ones make
    // the call do nothing rather than write past them.
    if (elements.m_ints.size() < static_cast<std::size_t>(row.m_ints) ||
        elements.m_floats.size() < static_cast<std::size_t>(row.m_floats) ||
        elements.m_strings.size() < static_cast<std::size_t>(row.m_strings))
        return;
    row.m_body(part, elements);
}

}  // namespace partsengine
