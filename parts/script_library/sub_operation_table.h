#pragma once

#include <cstdint>
#include <vector>

class IString;

namespace partsengine {

// The elements of operation 0's three arrays, collected once per call.
struct CSubOperationArrays {
    std::vector<std::int32_t*> m_ints;
    std::vector<float*> m_floats;
    std::vector<IString*> m_strings;
};

// One sub-operation of operation 0 and the elements it reads or writes:
// it runs only when each array has at least that many elements.
struct CSubOperation {
    void (*m_run)(CSubOperationArrays& arrays) = nullptr;
    int m_ints = 0;
    int m_floats = 0;
    int m_strings = 0;
};

// The 165 sub-operations (0 to 164); an empty entry is one not built yet.
class CSubOperationTable {
public:
    static constexpr int kCount = 165;

    // Replaces an entry (tests, and the operation groups as they land).
    static void Register(int number, const CSubOperation& entry);
    static const CSubOperation* Find(int number);
};

}  // namespace partsengine
