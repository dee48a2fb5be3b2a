// The compressed save container ('G' 'D' 1 1, size, one zlib stream).
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "foundation/memory/fast_memory.h"
#include "fuzz/fuzz_support.h"
#include "script_vm/memory_file_compress.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::Init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The loader takes a 32-bit size; a longer input would be cut by the cast below and load as
    // something else.
    if (size > 0xFFFFFFFFu)
        return 0;
    kolm3vm::CMemoryFileCompress container;
    if (!container.Init())
        std::abort();
    memory::CFastMemory payload;
    if (container.LoadFromBytes(payload, data, static_cast<std::uint32_t>(size))) {
        // Touch goes over the whole payload; the volatile result keeps that work from being
        // dropped.
        volatile std::uint8_t sink = fuzzsupport::Touch(payload.GetData(), payload.GetSize());
        (void)sink;
    }
    return 0;
}
