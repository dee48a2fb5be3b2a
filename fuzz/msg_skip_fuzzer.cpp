// "MsgSkip" files: header, note, counts and bits, loaded for a script of 20
// messages; the marks are then read.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_support.h"
#include "system_libraries/msgskip/msg_skip.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::Init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = fuzzsupport::WriteScratchFile("MsgSkip.msk", data, size);
    if (path.empty())
        return 0;
    msgskip::CMsgSkip skip;
    skip.Init(20, path);
    int read = 0;
    for (int n = -1; n <= 20; ++n)
        read += skip.IsRead(n);
    (void)read;
    return 0;
}
