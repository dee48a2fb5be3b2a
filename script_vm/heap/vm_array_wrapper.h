#pragma once

#include "script_vm/vm_interface.h"

namespace kolm3vm {

class CPage;

// The IVMArray view of one array page (one level of an array).
class CVMArrayWrapper : public IVMArray {
public:
    // Far beyond any script's array; a longer list of sizes is refused.
    static constexpr int kMaxRank = 0xFFFF;

    explicit CVMArrayWrapper(CPage* page) : m_page(page) {}
    ~CVMArrayWrapper() override = default;

    int GetElementType() override;
    const char* GetStructTypeName() override;
    int GetNumof() override;
    int GetRank() override;
    int* GetIntAddress(int index) override;
    float* GetFloatAddress(int index) override;
    IString* GetString(int index) override;
    IVMStruct* GetStruct(int index) override;
    IVMArray* GetArray(int index) override;
    bool SetInt(int index, int value) override;
    bool SetFloat(int index, float value) override;
    bool SetString(int index, const char* text) override;
    bool Alloc(const int* sizes, int count) override;
    bool Realloc(const int* sizes, int count) override;
    bool Free() override;

private:
    // The index names a slot; otherwise the range message is shown.
    bool InRange(int index) const;
    bool IsInnermost() const;
    // The page that element slot `index` names, when it is of that kind.
    CPage* ElementPage(int index, int kind) const;
    // ElementPage of an innermost level whose array type is one of the two;
    // null otherwise (shown for a range error or a level above the innermost).
    CPage* InnermostElementPage(int index, int arrayType, int refArrayType, int kind) const;

    CPage* m_page;
};

}  // namespace kolm3vm
