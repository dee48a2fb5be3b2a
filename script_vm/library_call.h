#pragma once

#include <cstdint>
#include <string>

#include "script_vm/hll_cell.h"

class IString;
class IVMArray;
class IVMStruct;

namespace kolm3vm {

// The argument block and result cell of one script-library call, one slot per
// declared parameter: ints, bools and floats in the low 32 bits; strings,
// structs, arrays and references as pointers, any of which may be null. Every
// built-in library reads its arguments and writes its answers through this.
class CLibraryCall {
public:
    CLibraryCall(HLLCell* arguments, HLLCell* result) : m_arguments(arguments), m_result(result) {}

    std::int32_t Int(int index) const { return static_cast<std::int32_t>(Raw(index)); }
    bool Bool(int index) const { return Raw(index) != 0; }
    float Float(int index) const;
    IString* String(int index) const { return Pointer<IString>(index); }
    // The text of a string slot; empty for a null string.
    std::string Text(int index) const;
    IVMArray* Array(int index) const { return Pointer<IVMArray>(index); }
    IVMStruct* Struct(int index) const { return Pointer<IVMStruct>(index); }
    // True for a null string, struct, array or reference slot.
    bool IsNull(int index) const { return m_arguments[index] == 0; }
    // The variable a reference slot names; null for a null reference.
    std::int32_t* RefInt(int index) const { return Pointer<std::int32_t>(index); }
    float* RefFloat(int index) const { return Pointer<float>(index); }
    // The cell of a slot, for readers of their own (a library of a module).
    HLLCell Cell(int index) const { return m_arguments[index]; }

    // Reference outputs; a null reference is left alone.
    void SetRefInt(int index, std::int32_t value) const;
    void SetRefBool(int index, bool value) const { SetRefInt(index, value ? 1 : 0); }
    void SetRefFloat(int index, float value) const;
    void SetRefText(int index, const std::string& text) const;

    // The result cell; nothing is written without one.
    void SetInt(std::int32_t value) const;
    void SetBool(bool value) const { SetInt(value ? 1 : 0); }
    void SetFloat(float value) const;
    void SetPointer(const void* value) const;
    bool HasResult() const { return m_result != nullptr; }

    HLLCell* Arguments() const { return m_arguments; }
    HLLCell* Result() const { return m_result; }

private:
    std::uint32_t Raw(int index) const { return static_cast<std::uint32_t>(m_arguments[index]); }
    template <typename T>
    T* Pointer(int index) const {
        return reinterpret_cast<T*>(m_arguments[index]);
    }

    HLLCell* m_arguments;
    HLLCell* m_result;
};

}  // namespace kolm3vm
