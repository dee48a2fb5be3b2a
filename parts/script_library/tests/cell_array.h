#pragma once

// A one-dimensional script array of ints, floats and strings side by side, as
// the operations' argument blocks hand them over. It cannot be resized.
#include <bit>
#include <cstdint>
#include <vector>

#include "foundation/text/string_wrapper.h"
#include "script_vm/hll_cell.h"
#include "script_vm/vm_interface.h"

namespace partstest {

// Argument cells of an int and of a float.
inline kolm3vm::HLLCell I(std::int32_t v) {
    return static_cast<std::uint32_t>(v);
}
inline kolm3vm::HLLCell F(float v) {
    return std::bit_cast<std::uint32_t>(v);
}

class CArray : public IVMArray {
public:
    explicit CArray(int count) : m_ints(count), m_floats(count), m_strings(count) {}
    int GetElementType() override { return 0; }
    const char* GetStructTypeName() override { return nullptr; }
    int GetNumof() override { return static_cast<int>(m_ints.size()); }
    int GetRank() override { return 1; }
    int* GetIntAddress(int k) override { return &m_ints.at(k); }
    float* GetFloatAddress(int k) override { return &m_floats.at(k); }
    IString* GetString(int k) override { return &m_strings.at(k); }
    IVMStruct* GetStruct(int) override { return nullptr; }
    IVMArray* GetArray(int) override { return nullptr; }
    bool SetInt(int, int) override { return false; }
    bool SetFloat(int, float) override { return false; }
    bool SetString(int, const char*) override { return false; }
    bool Alloc(const int*, int) override { return false; }
    bool Realloc(const int*, int) override { return false; }
    bool Free() override { return false; }

    std::vector<int> m_ints;
    std::vector<float> m_floats;
    std::vector<common::CStringWrapper> m_strings;
};

}  // namespace partstest
