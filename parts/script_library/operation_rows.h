#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "parts/script_library/sub_operation_table.h"

namespace partsengine {

class CGUIComponent;
class CGUIControllerStack;
class CHLLArguments;

// Rows of the "PartsEngine" operation groups that work on one part. The
// dispatcher looks the part up (slot 0 of an operation, I0 of a
// sub-operation) and hands the body the part, or null when the lookup gave
// none; a body given null writes its default result and touches nothing else.

using PartOperationBody = void (*)(CGUIComponent* part, const CHLLArguments& arguments);

struct SPartOperationRow {
    int m_number;
    PartOperationBody m_body;
};

// The dispatcher runs the body only when each array holds at least the
// elements that the row names.
using PartSubOperationBody = void (*)(CGUIComponent* part, CSubOperationArrays& arrays);

struct SPartSubOperationRow {
    int m_number;
    int m_ints;
    int m_floats;
    int m_strings;
    PartSubOperationBody m_body;
};

// The row of a number in a table kept in number order; null when absent.
template <typename Row>
const Row* FindOperationRow(const std::vector<Row>& rows, int number) {
    const auto found = std::lower_bound(rows.begin(), rows.end(), number,
                                        [](const Row& row, int n) { return row.m_number < n; });
    return found != rows.end() && found->m_number == number ? &*found : nullptr;
}


// Getting part n: from the controller stack, made in the current controller
// when no controller holds it; a number below 1 shows the invalid-number
// message and gives null.
CGUIComponent* LookUpPart(std::int32_t number);

// Puts the part operations of every group (part state, sprite slots) into
// the dispatcher's table of `count` entries and registers their
// sub-operations.
using LibraryOperation = void (*)(const CHLLArguments& arguments);
void AddPartOperations(LibraryOperation* table, int count);

}  // namespace partsengine
