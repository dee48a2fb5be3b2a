#pragma once

#include <cstdint>
#include <string>

#include "script_vm/hll_cell.h"

class IVMArray;

namespace partsengine {

// The argument block and result cell of one library call: one slot per
// declared parameter. Values sit in the low 32 bits; strings, references
// and arrays are pointers, any of which may be null.
class CHLLArguments {
public:
    CHLLArguments(kolm3vm::HLLCell* arguments, kolm3vm::HLLCell* result)
        : m_arguments(arguments), m_result(result) {}

    std::int32_t Int(int index) const { return static_cast<std::int32_t>(Raw(index)); }
    bool Bool(int index) const { return Raw(index) != 0; }
    float Float(int index) const;
    // The text of a string slot; empty for a null string.
    std::string Text(int index) const;
    IVMArray* Array(int index) const { return reinterpret_cast<IVMArray*>(m_arguments[index]); }

    // True for a null string, reference or array slot.
    bool IsNull(int index) const { return m_arguments[index] == 0; }
    // Reference outputs; a null reference is left alone.
    void SetRefInt(int index, std::int32_t value) const;
    void SetRefBool(int index, bool value) const { SetRefInt(index, value ? 1 : 0); }
    void SetRefFloat(int index, float value) const;
    void SetRefText(int index, const std::string& text) const;

    void SetResultInt(std::int32_t value) const;
    void SetResultBool(bool value) const { SetResultInt(value ? 1 : 0); }
    void SetResultFloat(float value) const;

private:
    std::uint32_t Raw(int index) const { return static_cast<std::uint32_t>(m_arguments[index]); }

    kolm3vm::HLLCell* m_arguments;
    kolm3vm::HLLCell* m_result;
};

}  // namespace partsengine
