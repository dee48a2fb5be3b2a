#pragma once

#include <cstdint>

#include "script_vm/vm_interface.h"
#include "script_vm/machine/vm_trace_callback_dummy.h"

namespace kolm3vm {

class CJaffaVM;

// Holds the trace callback the debug loop calls after each stepped instruction,
// and the offsets after which that callback has asked not to be called.
class CVMSetTraceCallBack : public IVMSetTraceCallback, public IVMTraceFilter {
public:
    explicit CVMSetTraceCallBack(CJaffaVM* vm) : m_vm(vm), m_callback(&m_dummy) {}
    ~CVMSetTraceCallBack() override = default;

    bool SetTraceCallback(IVMTraceCallback* callback) override;
    void SetTraceFilter(IVMTraceCallback* callback, const std::uint64_t* bits, std::uint32_t mask,
                        std::uint32_t skipBegin, std::uint32_t skipEnd) override;
    IVMTraceCallback* GetCallback() const { return m_callback; }
    // Whether the callback is to be called after the instruction that left
    // the machine at this offset.
    bool Wants(std::uint32_t offset) const {
        if (offset - m_skipBegin < m_skipLength)
            return false;
        const std::uint32_t bit = offset & m_mask;
        return ((m_bits[bit >> 6] >> (bit & 63)) & 1) != 0;
    }

private:
    struct Filter {
        IVMTraceCallback* owner = nullptr;
        const std::uint64_t* bits = nullptr;
        std::uint32_t mask = 0;
        std::uint32_t skipBegin = 0;
        std::uint32_t skipLength = 0;
    };
    // The filter applies only to the callback that set it.
    void SelectFilter();

    static constexpr std::uint64_t kEveryOffset = ~std::uint64_t{0};

    CJaffaVM* m_vm;
    CVMTraceCallbackDummy m_dummy;
    IVMTraceCallback* m_callback;
    Filter m_filter;
    // The filter in force; with no filter, every bit set and no range.
    const std::uint64_t* m_bits = &kEveryOffset;
    std::uint32_t m_mask = 63;
    std::uint32_t m_skipBegin = 0;
    std::uint32_t m_skipLength = 0;
};

}  // namespace kolm3vm
