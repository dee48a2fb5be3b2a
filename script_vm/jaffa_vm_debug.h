#pragma once

#include <memory>

#include "foundation/contracts/guid.h"

namespace kolm3vm {

class CJaffaVM;
class CPageManager;
class CVMDebug;
class CVMDebugPage;
class CVMDebugJabFile;

// The machine's debugger object: the three objects behind the developer
// tools' interfaces, each of which reaches the machine through it.
class CJaffaVMDebug {
public:
    CJaffaVMDebug();
    virtual ~CJaffaVMDebug();
    CJaffaVMDebug(const CJaffaVMDebug&) = delete;
    CJaffaVMDebug& operator=(const CJaffaVMDebug&) = delete;

    // Set before an interface is handed out.
    void Attach(CPageManager* pages, CJaffaVM* vm) {
        m_pages = pages;
        m_vm = vm;
    }
    // IVMDebug, IVMDebugPage (2, 3) or IVMDebugJabFile; null for any other id.
    void* QueryInterface(const GUID& id);

    CPageManager* GetPageManager() const { return m_pages; }
    CJaffaVM* GetVM() const { return m_vm; }

private:
    CPageManager* m_pages = nullptr;
    CJaffaVM* m_vm = nullptr;
    std::unique_ptr<CVMDebug> m_debug;
    std::unique_ptr<CVMDebugPage> m_page;
    std::unique_ptr<CVMDebugJabFile> m_jabFile;
};

}  // namespace kolm3vm
