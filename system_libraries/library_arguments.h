#pragma once

#include <cstdint>
#include <string>

#include "script_vm/hll_cell.h"

class IString;
class IVMArray;
class IVMStruct;

namespace systemlibrary {

// The argument block and result cell of one system-library call, one slot per
// declared parameter: ints, bools and floats in the low 32 bits; strings,
// structs, arrays and references as pointers, any of which may be null.
class CLibraryArguments {
public:
    CLibraryArguments(kolm3vm::HLLCell* arguments, kolm3vm::HLLCell* result)
        : m_arguments(arguments), m_result(result) {}

    std::int32_t Int(int index) const { return static_cast<std::int32_t>(Raw(index)); }
    bool Bool(int index) const { return Raw(index) != 0; }
    float Float(int index) const;
    IString* String(int index) const { return Pointer<IString>(index); }
    // The text of a string slot; empty for a null string.
    std::string Text(int index) const;
    IVMArray* Array(int index) const { return Pointer<IVMArray>(index); }
    IVMStruct* Struct(int index) const { return Pointer<IVMStruct>(index); }
    // The variable a reference slot names; null for a null reference.
    std::int32_t* RefInt(int index) const { return Pointer<std::int32_t>(index); }
    float* RefFloat(int index) const { return Pointer<float>(index); }

    // The result cell; nothing is written without one.
    void SetInt(std::int32_t value) const;
    void SetBool(bool value) const { SetInt(value ? 1 : 0); }
    void SetFloat(float value) const;

private:
    std::uint32_t Raw(int index) const { return static_cast<std::uint32_t>(m_arguments[index]); }
    template <typename T>
    T* Pointer(int index) const {
        return reinterpret_cast<T*>(m_arguments[index]);
    }

    kolm3vm::HLLCell* m_arguments;
    kolm3vm::HLLCell* m_result;
};

}  // namespace systemlibrary
