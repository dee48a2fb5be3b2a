#include "script_vm/machine/vm_set_trace_callback.h"

#include "script_vm/machine/jaffa_vm.h"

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
                                         std::uint32_t mask, std::uint32_t skipBegin, std::uint32_t skipEnd) {
    // A mask that is not one less than a power of two, or narrower than one
    // word, would index words the caller never gave: no filter then.
    if (!callback || (bits && (mask < 63 || (mask & (mask + 1)) != 0))) {
        m_filter = {};
    } else {
        m_filter = {callback, bits, bits ? mask : 0, skipBegin, skipEnd - skipBegin};
    }
    SelectFilter();
}

void CVMSetTraceCallBack::SelectFilter() {
    const bool owned = m_filter.owner && m_filter.owner == m_callback;
    m_bits = owned && m_filter.bits ? m_filter.bits : &kEveryOffset;
    m_mask = owned && m_filter.bits ? m_filter.mask : 63;
    m_skipBegin = owned ? m_filter.skipBegin : 0;
    m_skipLength = owned ? m_filter.skipLength : 0;
}

}  // namespace kolm3vm
