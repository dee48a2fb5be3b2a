/*
 * Backs the script array interface with a plain vector of ints, so a test can fill it, pass it to
 * the code under test and read the result from m_values. Calls for other element types fail or
 * give null, and an index out of range is refused rather than growing the array.
 */
#pragma once

// A one-dimensional script int array for tests of what engines and libraries
// keep in script arrays (images, points).
#include <cstddef>
#include <vector>

#include "script_vm/vm_interface.h"

namespace testsupport {

class CScriptIntArray : public IVMArray {
public:
    CScriptIntArray() = default;
    explicit CScriptIntArray(std::vector<int> values) : m_values(std::move(values)) {}

    int GetElementType() override { return 10; }
    const char* GetStructTypeName() override { return nullptr; }
    int GetNumof() override { return static_cast<int>(m_values.size()); }
    int GetRank() override { return 1; }
    // The address points into the vector, so Alloc, Realloc or Free can make it invalid.
    int* GetIntAddress(int i) override { return In(i) ? &m_values[static_cast<std::size_t>(i)] : nullptr; }
    float* GetFloatAddress(int) override { return nullptr; }
    IString* GetString(int) override { return nullptr; }
    IVMStruct* GetStruct(int) override { return nullptr; }
    IVMArray* GetArray(int) override { return nullptr; }
    bool SetInt(int i, int v) override {
        if (!In(i))
            return false;
        m_values[static_cast<std::size_t>(i)] = v;
        return true;
    }
    bool SetFloat(int, float) override { return false; }
    bool SetString(int, const char*) override { return false; }
    bool Alloc(const int* sizes, int count) override {
        // The count is checked before sizes[0] is read. A size of 0 is accepted and gives an empty
        // array; a refused call keeps the old values.
        if (count != 1 || sizes[0] < 0 || m_failAlloc)
            return false;
        m_values.assign(static_cast<std::size_t>(sizes[0]), 0);
        return true;
    }
    // Old values are not carried over: the array is filled with zeros, as after Alloc.
    bool Realloc(const int* sizes, int count) override { return Alloc(sizes, count); }
    bool Free() override {
        m_values.clear();
        return true;
    }

    std::vector<int> m_values;
    // Set by a test to make Alloc and Realloc fail.
    bool m_failAlloc = false;

private:
    bool In(int i) const { return i >= 0 && static_cast<std::size_t>(i) < m_values.size(); }
};

}  // namespace testsupport
