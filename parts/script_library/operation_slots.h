#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "foundation/string_wrapper.h"
#include "script_vm/hll_cell.h"

// Reading argument slots and writing the result cell of a "PartsEngine"
// operation: ints, bools and float bits in the low 32 bits, strings and
// references as pointers.
namespace partsengine::slots {

inline std::int32_t Int(const kolm3vm::HLLCell* a, int i) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a[i]));
}
inline bool Bool(const kolm3vm::HLLCell* a, int i) {
    return Int(a, i) != 0;
}
inline float Float(const kolm3vm::HLLCell* a, int i) {
    const std::uint32_t bits = static_cast<std::uint32_t>(a[i]);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}
inline IString* String(const kolm3vm::HLLCell* a, int i) {
    return reinterpret_cast<IString*>(a[i]);
}
inline std::string Text(const kolm3vm::HLLCell* a, int i) {
    IString* text = String(a, i);
    const char* bytes = text ? text->Get() : nullptr;
    return bytes ? bytes : "";
}

inline void PutInt(kolm3vm::HLLCell* result, std::int32_t value) {
    if (result)
        *result = static_cast<std::uint32_t>(value);
}
inline void PutBool(kolm3vm::HLLCell* result, bool value) {
    PutInt(result, value ? 1 : 0);
}
inline void PutFloat(kolm3vm::HLLCell* result, float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    if (result)
        *result = bits;
}

}  // namespace partsengine::slots
