/* A patch library for tests: records its arguments in the file named by
 * VELTORUN_PATCH_RECORD and answers 42. */
#include <stdio.h>
#include <stdlib.h>

#include "platform/system/run_patch.h"

__attribute__((visibility("default"))) int RunPatch(uintptr_t instance, uintptr_t previousInstance,
                                                    const char* commandLine, int showCommand) {
    const char* path = getenv("VELTORUN_PATCH_RECORD");
    FILE* f = path ? fopen(path, "w") : NULL;
    if (f) {
        fprintf(f, "%lu %lu [%s] %d", (unsigned long)instance, (unsigned long)previousInstance, commandLine,
                showCommand);
        fclose(f);
    }
    return 42;
}
