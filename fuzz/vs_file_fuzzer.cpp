// "VSFile" files: the header, then reads of every kind in turn until the
// values run out (a mismatch takes its tag byte, so each read moves on).
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "system_libraries/vsfile/vs_file.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::Init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = fuzzsupport::WriteScratchFile("values.vsf", data, size);
    if (path.empty())
        return 0;
    vsfile::CVSFile file;
    if (!file.OpenRead(path) || !file.IsReading())
        return 0;
    std::int32_t i = 0;
    float f = 0.0f;
    std::string s;
    for (std::size_t k = 0; k <= size; ++k) {
        switch (k % 4) {
            case 0:
                file.ReadBool(i);
                break;
            case 1:
                file.ReadInt(i);
                break;
            case 2:
                file.ReadFloat(f);
                break;
            default:
                file.ReadString(s);
                break;
        }
    }
    return 0;
}
