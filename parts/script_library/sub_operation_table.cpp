/*
 * A fixed table of sub-operations, filled and looked up by number.
 */
#include "parts/script_library/sub_operation_table.h"

#include <array>

namespace partsengine {

namespace {

// Built on first use, so a registration made during static initialization finds it ready.
std::array<CSubOperation, CSubOperationTable::kCount>& Entries() {
    static std::array<CSubOperation, CSubOperationTable::kCount> entries;
    return entries;
}

}  // namespace

void CSubOperationTable::Register(int number, const CSubOperation& entry) {
    if (number >= 0 && number < kCount)
        Entries()[number] = entry;
}

// An in-range number that was not registered gives a non-null entry whose m_run is null.
const CSubOperation* CSubOperationTable::Find(int number) {
    return number >= 0 && number < kCount ? &Entries()[number] : nullptr;
}

}  // namespace partsengine
