/*
 * Keeps script strings in a vector behind the array interface, so a library can size and fill them
 * and a test can read them back with Texts. Integer, float, struct and nested access is refused.
 */
#pragma once

#include <string>
#include <vector>

#include "foundation/text/string_wrapper.h"
#include "script_vm/vm_interface.h"

namespace systemlibrariestest {

// A one-dimensional script array of strings that the library may reallocate.
class CStringArray : public IVMArray {
public:
    int GetElementType() override { return 0; }
    const char* GetStructTypeName() override { return nullptr; }
    int GetNumof() override { return static_cast<int>(m_strings.size()); }
    int GetRank() override { return 1; }
    int* GetIntAddress(int) override { return nullptr; }
    float* GetFloatAddress(int) override { return nullptr; }
    // Text is written through this pointer, since SetString refuses. It is null outside the range
    // and dies with the next Alloc or Free.
    IString* GetString(int k) override {
        return k >= 0 && k < GetNumof() ? &m_strings[static_cast<std::size_t>(k)] : nullptr;
    }
    IVMStruct* GetStruct(int) override { return nullptr; }
    IVMArray* GetArray(int) override { return nullptr; }
    bool SetInt(int, int) override { return false; }
    bool SetFloat(int, float) override { return false; }
    bool SetString(int, const char*) override { return false; }
    // Old strings are dropped, also through Realloc. Any rank but 1, or a size of 0 or less,
    // leaves an empty array and still answers true.
    bool Alloc(const int* sizes, int count) override {
        m_strings.assign(count == 1 && sizes[0] > 0 ? static_cast<std::size_t>(sizes[0]) : 0, {});
        ++m_allocs;
        return true;
    }
    bool Realloc(const int* sizes, int count) override { return Alloc(sizes, count); }
    bool Free() override {
        m_strings.clear();
        return true;
    }

    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const common::CStringWrapper& s : m_strings)
            texts.push_back(s.Str());
        return texts;
    }

    std::vector<common::CStringWrapper> m_strings;
    int m_allocs = 0;
};

}  // namespace systemlibrariestest
