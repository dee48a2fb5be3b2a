// VeltoRunPatch.so for tests: writes its command line to the file named by
// VELTORUN_TEST_PLUGIN_LOG and returns VELTORUN_TEST_PATCH_RESULT (default 7).

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <type_traits>

#include "platform/system/run_patch.h"

extern "C" __attribute__((visibility("default"))) int RunPatch(uintptr_t, uintptr_t, const char* commandLine,
                                                               int) {
    static_assert(std::is_same_v<decltype(&RunPatch), VeltoRunPatchEntry>);
    if (const char* log = std::getenv("VELTORUN_TEST_PLUGIN_LOG")) {
        if (std::FILE* file = std::fopen(log, "a")) {
            std::fprintf(file, "patch [%s]\n", commandLine ? commandLine : "");
            std::fclose(file);
        }
    }
    const char* result = std::getenv("VELTORUN_TEST_PATCH_RESULT");
    return result ? std::atoi(result) : 7;
}
