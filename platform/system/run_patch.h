/* The update library's entry point, for authors of "VeltoRunPatch.so".
 *
 * When the game folder holds VeltoRunPatch.so, the program loads it, calls
 * RunPatch with the four arguments its own entry received, unloads it, and
 * exits with RunPatch's result without starting anything else. Build the
 * library with this header and export the function with C linkage:
 *
 *   int RunPatch(uintptr_t instance, uintptr_t previousInstance,
 *                const char* commandLine, int showCommand);
 *
 * instance is the program's instance handle, previousInstance is 0,
 * commandLine the command line after the program's name (Shift-JIS), and
 * showCommand how the window was asked to show (1, normal). */
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef int (*VeltoRunPatchEntry)(uintptr_t instance, uintptr_t previousInstance, const char* commandLine,
                                  int showCommand);

#define kVeltoRunPatchExport "RunPatch"

#ifdef __cplusplus
}
#endif
