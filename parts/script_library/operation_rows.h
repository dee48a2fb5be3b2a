#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "script_vm/hll_cell.h"

class IString;

namespace partsengine {

class CGUIComponent;

// Rows of the "PartsEngine" operation groups. The library frame looks the
// part up (slot 0 of an operation, I0 of a sub-operation) and hands the body
// the part, or null when the lookup gave none; a body given null writes its
// default result and touches nothing else.

// An operation body: the looked-up part, the whole argument block (slot 0
// is the part number) and the result cell.
using PartOperationBody = void (*)(CGUIComponent* part, const kolm3vm::HLLCell* arguments,
                                   kolm3vm::HLLCell* result);

struct SPartOperationRow {
    int m_number;
    PartOperationBody m_body;
};

// The elements of operation 0's three arrays, collected once by the frame.
struct SSubOperationElements {
    std::vector<std::int32_t*> m_ints;
    std::vector<float*> m_floats;
    std::vector<IString*> m_strings;
};

using PartSubOperationBody = void (*)(CGUIComponent* part, SSubOperationElements& elements);

// A sub-operation row names how many elements of each array it reads or
// writes; RunPartSubOperation does nothing for shorter arrays.
struct SPartSubOperationRow {
    int m_number;
    int m_ints;
    int m_floats;
    int m_strings;
    PartSubOperationBody m_body;
};

// Runs a sub-operation row when the arrays are long enough for it.
void RunPartSubOperation(const SPartSubOperationRow& row, CGUIComponent* part,
                         SSubOperationElements& elements);

// The row of a number in a table kept in number order; null when absent.
template <typename Row>
const Row* FindOperationRow(const std::vector<Row>& rows, int number) {
    const auto found = std::lower_bound(rows.begin(), rows.end(), number,
                                        [](const Row& row, int n) { return row.m_number < n; });
    return found != rows.end() && found->m_number == number ? &*found : nullptr;
}

}  // namespace partsengine
