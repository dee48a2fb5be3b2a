#pragma once

#include "script_vm/vm_interface.h"

namespace kolm3vm {

class CPage;

// The IVMGlobal view of the global page.
class CVMGlobalWrapper : public IVMGlobal {
public:
    explicit CVMGlobalWrapper(CPage* page) : m_page(page) {}
    ~CVMGlobalWrapper() override = default;

    const char* GetName(int index) override;
    int GetNumof() override;
    int GetType(int index) override;
    void* GetValue(int index) override;
    bool SetValue(int index, const void* value) override;

private:
    // The index names a typed slot of the page.
    bool HasVariable(int index) const;
    CPage* VariablePage(int index, int kind) const;

    CPage* m_page;
};

}  // namespace kolm3vm
