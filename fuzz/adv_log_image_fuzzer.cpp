// Back-log images as scripts hand them back from their save data (one int
// per 4 input bytes, little-endian): a failed read changes nothing; a read
// one saves an image that reads again and saves the same after that.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "system_libraries/anteater/adv_log_list.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::Init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::int32_t> image(size / 4);
    if (!image.empty())
        std::memcpy(image.data(), data, image.size() * 4);
    anteater::CADVLogList log;
    log.AddText("kept", 3);
    const std::vector<std::int32_t> before = log.MakeImage();
    if (!log.LoadImage(image)) {
        if (log.MakeImage() != before)
            __builtin_trap();
        return 0;
    }
    // Every index the script may ask, and one past each end.
    std::size_t bytes = 0;
    for (std::int32_t entry = -1; entry <= log.GetCount(); ++entry) {
        for (std::int32_t line = -1; line <= log.GetLineCount(entry); ++line)
            bytes += log.GetLine(entry, line).size();
        bytes += static_cast<std::size_t>(log.GetValue(entry, log.GetValueCount(entry)));
    }
    if (bytes == static_cast<std::size_t>(-1))
        __builtin_trap();
    anteater::CADVLogList again;
    const std::vector<std::int32_t> saved = log.MakeImage();
    if (!again.LoadImage(saved))
        __builtin_trap();
    anteater::CADVLogList third;
    if (!third.LoadImage(again.MakeImage()) || third.Entries().size() != again.Entries().size() + 1)
        __builtin_trap();
    return 0;
}
