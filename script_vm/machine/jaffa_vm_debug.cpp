/*
 * Creates three debugger views of one machine and hands them out by interface id. Each view is
 * given a pointer back to this object, through which it reaches the machine, so a view obtained
 * here is valid only while this object lives.
 */
#include "script_vm/machine/jaffa_vm_debug.h"

#include "script_vm/machine/vm_debug.h"
#include "script_vm/machine/vm_debug_jab_file.h"
#include "script_vm/machine/vm_debug_page.h"
#include "script_vm/vm_interface.h"

namespace kolm3vm {

CJaffaVMDebug::CJaffaVMDebug()
    : m_debug(std::make_unique<CVMDebug>(this)),
      m_page(std::make_unique<CVMDebugPage>(this)),
      m_jabFile(std::make_unique<CVMDebugJabFile>(this)) {}

CJaffaVMDebug::~CJaffaVMDebug() = default;

// Ownership stays here. Each cast comes before the conversion to void*, so the address is that of
// the very interface asked for; an unknown id gives null.
void* CJaffaVMDebug::QueryInterface(const GUID& id) {
    if (common::GUIDEquals(id, kIID_IVMDebugPage))
        return static_cast<IVMDebugPage*>(m_page.get());
    if (common::GUIDEquals(id, kIID_IVMDebugPage2))
        return static_cast<IVMDebugPage2*>(m_page.get());
    if (common::GUIDEquals(id, kIID_IVMDebugPage3))
        return static_cast<IVMDebugPage3*>(m_page.get());
    if (common::GUIDEquals(id, kIID_IVMDebug))
        return static_cast<IVMDebug*>(m_debug.get());
    if (common::GUIDEquals(id, kIID_IVMDebugJabFile))
        return static_cast<IVMDebugJabFile*>(m_jabFile.get());
    return nullptr;
}

}  // namespace kolm3vm
