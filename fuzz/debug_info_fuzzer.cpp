// The script debugger's reader of the whole debug information file, then
// every lookup the debugger makes on what it read.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzz/fuzz_support.h"
#include "tools/script_debugger/debug_info.h"
#include "tools/script_debugger/shared_state.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::Init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    dpanalysis::CSharedState state;
    dpanalysis::SetSharedState(&state);
    dpanalysis::CDebugInfo info;
    dpanalysis::CFunctionList functions;
    info.Load(data, size, functions);
    // Whatever was read, even by a failed load, answers within its bounds.
    std::int32_t source = 0, line = 0, address = 0;
    for (std::uint32_t probe : {0u, 1u, 16u, 0x100u, 0xFFFFFFFFu}) {
        info.FindLine(probe, source, line);
        if (source >= 0 && static_cast<std::size_t>(source) >= info.GetAddressMaps().size())
            std::abort();
    }
    for (std::size_t i = 0; i < info.GetAddressMaps().size(); ++i)
        info.FindAddress(3, static_cast<std::int32_t>(i), address);
    for (const dpanalysis::CTextMemory& text : info.GetTexts()) {
        for (std::int32_t i = 0; i < text.GetLineCount(); ++i)
            dpanalysis::GetTextWidth(text.GetLine(i));
    }
    dpanalysis::SetSharedState(nullptr);
    return 0;
}
