#pragma once

// Queries of the machine: the instruction sets the pixel operations and the 3D
// engine choose their paths by, and the process's memory use that the image
// caches watch.
namespace common {

// True when the processor reports the set through CPUID leaf 1 (EDX bit 23,
// 25 or 26); false on processors without CPUID and on other architectures.
bool IsMMXSupported();
bool IsSSESupported();
bool IsSSE2Supported();

// The resident set of the process in whole megabytes (bytes >> 20); 0 when
// the system cannot report it.
int GetWorkingSetSizeMB();

}  // namespace common
