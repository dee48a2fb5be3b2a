#pragma once

#include <cstddef>
#include <cstdint>

#include "parts/script_library/parts_engine_library.h"
#include "parts/script_library/sub_operation.h"
#include "script_vm/library_call.h"

namespace partsengine {

// The part an operation names in slot 0, or a sub-operation in I0, got from
// the library's stack (made there when missing); null for a number below 1
// or without a stack. Operations on a part look it up first, then read the
// rest of their arguments; given no part they write their default result
// and touch nothing else.
inline CGUIComponent* PartOf(const kolm3vm::CLibraryCall& call) {
    return GetPart(call.Int(0));
}
inline CGUIComponent* PartOf(const CSubOperationArrays& arrays) {
    return GetPart(*arrays.m_ints[0]);
}

// Element k of the int array, read or written.
inline std::int32_t& IntAt(CSubOperationArrays& arrays, int k) {
    return *arrays.m_ints[static_cast<std::size_t>(k)];
}

}  // namespace partsengine
