#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "script_vm/library_table.h"

class IString;
class IVMArray;

namespace partsengine {

// The elements of operation 0's three arrays, collected once per call.
struct CSubOperationArrays {
    std::vector<std::int32_t*> m_ints;
    std::vector<float*> m_floats;
    std::vector<IString*> m_strings;
};

// One sub-operation of operation 0: its number, its name, the elements of
// each array it reads or writes, and its body. The body runs only when each
// array holds at least that many elements.
struct SSubOperation {
    int m_number;
    std::string_view m_name;
    int m_ints;
    int m_floats;
    int m_strings;
    void (*m_body)(CSubOperationArrays& arrays);
};

using CSubOperationTable = kolm3vm::CNumberedTable<SSubOperation>;

// Operation 0 over a table of sub-operations: -1 when an array is missing;
// else 1, whether or not anything ran (a number the table lacks runs
// nothing, nor does a sub-operation given arrays shorter than it names).
std::int32_t RunSubOperation(const CSubOperationTable& table, std::int32_t number, IVMArray* ints,
                             IVMArray* floats, IVMArray* strings);

}  // namespace partsengine
