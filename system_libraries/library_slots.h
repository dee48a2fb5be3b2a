#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "foundation/text/string_wrapper.h"
#include "script_vm/hll_cell.h"

// Reads of the argument slots and writes of references and the result cell
// of a system library's dispatcher: one slot per parameter, ints, floats and
// bools in the low 32 bits, strings as IString, references as the address of
// the script's 4-byte cell or an IString bound to the variable.
namespace libraryslots {

inline std::int32_t Int(const kolm3vm::HLLCell* slots, int index) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(slots[index]));
}

inline float Float(const kolm3vm::HLLCell* slots, int index) {
    const auto bits = static_cast<std::uint32_t>(slots[index]);
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// The text of a string slot; empty for a null string.
inline std::string Text(const kolm3vm::HLLCell* slots, int index) {
    auto* text = reinterpret_cast<IString*>(slots[index]);
    const char* bytes = text ? text->Get() : nullptr;
    return bytes ? bytes : "";
}

inline IString* TextRef(const kolm3vm::HLLCell* slots, int index) {
    return reinterpret_cast<IString*>(slots[index]);
}

// A 4-byte reference cell; a null reference is left alone.
template <typename T>
void SetRef(const kolm3vm::HLLCell* slots, int index, T value) {
    static_assert(sizeof(T) == 4);
    if (void* cell = reinterpret_cast<void*>(slots[index]))
        std::memcpy(cell, &value, sizeof value);
}

inline void SetResult(kolm3vm::HLLCell* result, std::int32_t value) {
    if (result)
        *result = static_cast<kolm3vm::HLLCell>(static_cast<std::uint32_t>(value));
}

}  // namespace libraryslots
