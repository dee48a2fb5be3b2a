// The variable viewer's reader of the variable group file (".DebugV").
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "tools/variable_viewer/var_document.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::Init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::uint8_t> bytes(data, data + size);
    std::vector<std::string> groups;
    std::map<std::string, std::int32_t> groupOf;
    if (!dpvariable::ParseGroupFile(bytes, groups, groupOf)) {
        // A refused file keeps nothing.
        if (!groups.empty() || !groupOf.empty())
            std::abort();
        return 0;
    }
    // An accepted file must give at least two groups, so the indices 0 and 1 exist after any
    // successful parse.
    if (groups.size() < 2)
        std::abort();
    // Each name maps to an index into groups: with three groups, 0 to 2 pass, and -1 or 3 aborts.
    for (const auto& entry : groupOf) {
        if (entry.second < 0 || static_cast<std::size_t>(entry.second) >= groups.size())
            std::abort();
    }
    return 0;
}
