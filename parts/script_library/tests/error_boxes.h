#pragma once

// A main system that hands out the virtual machine's error box and keeps
// every text shown in it.
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/app.h"
#include "foundation/contracts/guid.h"
#include "script_vm/vm_interface.h"

namespace partstest {

class CBoxes : public IMainSystem, public IVM, public IErrorMsgBox {
public:
    void* QueryInterface(const GUID& id) override {
        if (common::GUIDEquals(id, kolm3vm::kIID_IVM))
            return static_cast<IVM*>(this);
        if (common::GUIDEquals(id, kolm3vm::kIID_IErrorMsgBox))
            return static_cast<IErrorMsgBox*>(this);
        return nullptr;
    }
    bool Show(const char* text) override {
        m_shown.push_back(text);
        return true;
    }
    int AddRef() override { return 1; }
    int Release() override { return 1; }
    bool Init(IMainSystem*, IInitMainSystem*) override { return true; }
    bool Run() override { return true; }
    int Reserved(std::uint32_t) override { return 0; }
    std::vector<std::string> m_shown;
};

}  // namespace partstest
