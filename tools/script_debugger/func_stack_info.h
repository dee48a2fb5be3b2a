#pragma once

#include <string>
#include <vector>

#include "script_vm/vm_interface.h"

namespace dpanalysis {

// The script functions on the machine's call stack, the oldest first; the
// stack's bottom entry is not listed.
class CFuncStackInfo {
public:
    virtual ~CFuncStackInfo() = default;

    // Through the main system; false at the first interface missing.
    bool Attach();
    void Attach(IVMDebug* debug, IVMDebugPage3* page, IVMDebugJabFile* jab) {
        m_debug = debug;
        m_page = page;
        m_jab = jab;
    }
    // Reads the stack again.
    void Update();

    const std::vector<std::string>& GetFunctionNames() const { return m_functionNames; }
    const std::vector<std::string>& GetDisplayNames() const { return m_displayNames; }

private:
    IVMDebug* m_debug = nullptr;
    IVMDebugPage3* m_page = nullptr;
    IVMDebugJabFile* m_jab = nullptr;
    std::vector<std::string> m_functionNames;
    std::vector<std::string> m_displayNames;
};

}  // namespace dpanalysis
