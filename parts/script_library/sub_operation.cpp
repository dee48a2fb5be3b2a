#include "parts/script_library/sub_operation.h"

#include "script_vm/vm_interface.h"

namespace partsengine {

std::int32_t RunSubOperation(const CSubOperationTable& table, std::int32_t number, IVMArray* ints,
                             IVMArray* floats, IVMArray* strings) {
    if (!ints || !floats || !strings)
        return -1;
    CSubOperationArrays arrays;
    for (int k = 0, n = ints->GetNumof(); k < n; ++k)
        arrays.m_ints.push_back(ints->GetIntAddress(k));
    for (int k = 0, n = floats->GetNumof(); k < n; ++k)
        arrays.m_floats.push_back(floats->GetFloatAddress(k));
    for (int k = 0, n = strings->GetNumof(); k < n; ++k)
        arrays.m_strings.push_back(strings->GetString(k));
    const SSubOperation* row = table.Find(number);
    if (!row)
        return 1;
    // The script is meant to pass arrays long enough for what the
    // sub-operation names; shorter ones run nothing rather than read past
    // their ends.
    if (arrays.m_ints.size() < static_cast<std::size_t>(row->m_ints) ||
        arrays.m_floats.size() < static_cast<std::size_t>(row->m_floats) ||
        arrays.m_strings.size() < static_cast<std::size_t>(row->m_strings))
        return 1;
    row->m_body(arrays);
    return 1;
}

}  // namespace partsengine
