#include "script_vm/vm_set_trace_callback.h"

#include "script_vm/jaffa_vm.h"

namespace kolm3vm {

bool CVMSetTraceCallBack::SetTraceCallback(IVMTraceCallback* callback) {
    if (!callback) {
        m_callback = &m_dummy;
        SelectFilter();
        return true;
    }
    m_callback = callback;
    SelectFilter();
    const bool debugMode = m_vm->IsDebugMode();
    if (debugMode)
        m_vm->Pause();
    return debugMode;
}

void CVMSetTraceCallBack::SetTraceFilter(IVMTraceCallback* callback, const std::uint64_t* bits,
                                         std::uint32_t mask) {
    // A mask that is not one less than a power of two, or narrower than one
    // word, would index words the caller never gave: no filter then.
    const bool usable = bits && callback && mask >= 63 && (mask & (mask + 1)) == 0;
    m_filterOwner = usable ? callback : nullptr;
    m_filterBits = usable ? bits : nullptr;
    m_filterBitsMask = usable ? mask : 0;
    SelectFilter();
}

void CVMSetTraceCallBack::SelectFilter() {
    const bool owned = m_filterOwner && m_filterOwner == m_callback;
    m_filter = owned ? m_filterBits : nullptr;
    m_filterMask = owned ? m_filterBitsMask : 0;
}

}  // namespace kolm3vm
