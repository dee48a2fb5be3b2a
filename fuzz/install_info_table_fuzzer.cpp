// The player's "InstallInfo.txt": at most 14 entries, each a title and a key
// path without line ends, whatever the text holds.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "system_libraries/installinfo/install_info.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::Init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto entries = installinfo::ParseTable(text);
    if (entries.size() > static_cast<std::size_t>(installinfo::kMaxEntries))
        __builtin_trap();
    for (const auto& [title, key] : entries) {
        if (title.find('\n') != std::string::npos || key.find('\n') != std::string::npos)
            __builtin_trap();
    }
    return 0;
}
