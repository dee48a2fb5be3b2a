#pragma once

#include <cstdint>

#include "script_vm/vm_interface.h"
#include "script_vm/vm_trace_callback_dummy.h"

namespace kolm3vm {

class CJaffaVM;

// Holds the trace callback the debug loop calls after each stepped instruction,
// and the offsets after which that callback has asked not to be called.
class CVMSetTraceCallBack : public IVMSetTraceCallback, public IVMTraceFilter {
public:
    explicit CVMSetTraceCallBack(CJaffaVM* vm) : m_vm(vm), m_callback(&m_dummy) {}
    ~CVMSetTraceCallBack() override = default;

    bool SetTraceCallback(IVMTraceCallback* callback) override;
    void SetTraceFilter(IVMTraceCallback* callback, const std::uint64_t* bits, std::uint32_t mask) override;
    IVMTraceCallback* GetCallback() const { return m_callback; }
    // Whether the callback is to be called after the instruction that left
    // the machine at this offset.
    bool Wants(std::uint32_t offset) const {
        const std::uint32_t bit = offset & m_filterMask;
        return !m_filter || ((m_filter[bit >> 6] >> (bit & 63)) & 1) != 0;
    }

private:
    // The filter applies only to the callback that set it.
    void SelectFilter();

    CJaffaVM* m_vm;
    CVMTraceCallbackDummy m_dummy;
    IVMTraceCallback* m_callback;
    IVMTraceCallback* m_filterOwner = nullptr;
    const std::uint64_t* m_filterBits = nullptr;
    std::uint32_t m_filterBitsMask = 0;
    // The filter in force: the owner's bits while the owner is installed.
    const std::uint64_t* m_filter = nullptr;
    std::uint32_t m_filterMask = 0;
};

}  // namespace kolm3vm
