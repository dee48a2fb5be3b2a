#pragma once

#include "script_vm/vm_interface.h"

namespace kolm3vm {

class CPage;

// The IVMStruct view of one struct page.
class CVMStructWrapper : public IVMStruct {
public:
    explicit CVMStructWrapper(CPage* page) : m_page(page) {}
    ~CVMStructWrapper() override = default;

    const char* GetTypeName() override;
    int GetNumof() override;
    int GetType(int index) override;
    int* GetIntAddress(int index) override;
    float* GetFloatAddress(int index) override;
    IString* GetString(int index) override;
    IVMStruct* GetStruct(int index) override;
    IVMArray* GetArray(int index) override;
    bool SetInt(int index, int value) override;
    bool SetFloat(int index, float value) override;
    bool SetString(int index, const char* text) override;

private:
    // The member's type code after the range test (message shown), or -1.
    std::int32_t MemberType(int index) const;
    // The page a member slot names, when the slot exists (message shown
    // otherwise) and the page is of that kind.
    CPage* MemberPage(int index, int kind) const;

    CPage* m_page;
};

}  // namespace kolm3vm
