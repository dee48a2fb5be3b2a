#pragma once

#include "script_vm/vm_interface.h"

namespace kolm3vm {

class CJaffaVMDebug;
class CIntStack;
class CPage;

// IVMDebugPage, IVMDebugPage2 and IVMDebugPage3 (one operation table) over
// the machine's page table and frame stacks.
class CVMDebugPage : public IVMDebugPage3 {
public:
    explicit CVMDebugPage(CJaffaVMDebug* owner) : m_owner(owner) {}
    ~CVMDebugPage() override = default;

    int GetPageNumof() override;
    IMemory* GetPageMemory(int page) override;
    int GetLocalPage() override;
    int GetLocalPage2() override;
    int GetStructPage() override;
    int GetPageType(int page) override;
    int GetPageStructType(int page) override;
    int GetPageStructTypeRel(int page) override;
    int GetGlobalPageIndex() override;
    int GetSubDimensionCount(int page) override;
    int GetArrayType(int page) override;
    int GetCallDepth() override;
    int GetCallPage(int depth) override;
    int GetArrayStructType(int page) override;
    int GetPageRefCount(int page) override;
    int GetPageThisPage(int page) override;
    int GetStructStackDepth() override;
    int GetStructStackEntry(int depth) override;

private:
    CPage* Page(int number) const;
    // The entry depth places below the top; -1 when there is none.
    static int Entry(const CIntStack& stack, int depth);

    CJaffaVMDebug* m_owner;
};

}  // namespace kolm3vm
