/*
 * Copies the machine's script call stack into two parallel lists, raw names and display names.
 * Attach comes first; without a page interface Update leaves both lists empty.
 */
#include "tools/script_debugger/func_stack_info.h"

#include "foundation/text/function_display_name.h"
#include "tools/script_debugger/debug_vm.h"

namespace dpanalysis {

bool CFuncStackInfo::Attach() {
    IVM* vm = FindVM();
    if (!vm)
        return false;
    m_debug = static_cast<IVMDebug*>(vm->QueryInterface(kolm3vm::kIID_IVMDebug));
    if (!m_debug)
        return false;
    m_page = static_cast<IVMDebugPage3*>(vm->QueryInterface(kolm3vm::kIID_IVMDebugPage3));
    if (!m_page)
        return false;
    m_jab = static_cast<IVMDebugJabFile*>(vm->QueryInterface(kolm3vm::kIID_IVMDebugJabFile));
    return m_jab != nullptr;
}

void CFuncStackInfo::Update() {
    m_functionNames.clear();
    m_displayNames.clear();
    if (!m_page)
        return;
    const int depth = m_page->GetCallDepth();
    if (depth <= 1)
        return;
    // The index counts down: a depth of 4 reads the call pages 2, 1 and 0.
    for (int k = 0; k < depth - 1; ++k) {
        const int call = m_page->GetCallPage(depth - 2 - k);
        const int function = m_page->GetPageStructType(call);
        const char* name = m_jab ? m_jab->GetFunctionName(function) : nullptr;
        // A function without a name still adds an empty entry to both lists, which keeps their
        // indexes equal.
        m_functionNames.emplace_back(name ? name : "");
        m_displayNames.push_back(name ? common::GetFunctionDisplayName(name) : std::string());
    }
}

}  // namespace dpanalysis
