#pragma once

#include <cstddef>

// The program's heap, set up for a game's memory use: start-up and every
// scene change allocate pictures, textures and sound buffers of megabytes,
// and each first touch of a fresh 4 KiB page costs a fault. Called once,
// first thing in `main`: blocks up to 32 MiB then come from the heap (not from
// maps of their own that go back to the system when freed and fault again
// when made anew), and the heap grows in steps of 64 MiB. The first step is
// marked for transparent huge pages, so that the kernel backs it with 2 MiB
// pages where it allows them, and faulted in whole on threads of its own
// while the program loads (see heap_pages.cpp).
// Under the address or thread sanitizer, which keep heaps of their own,
// nothing changes (and no thread starts).
// Advice only: where the system refuses, the heap keeps its defaults.
namespace platform::system {

// True when the heap was set up so (false under a sanitizer or where the
// system refused the settings).
bool PrepareHeapForLargeBlocks();

// The largest block the heap hands out from its own pages once it is set
// up; 0 before (and always under the sanitizer).
std::size_t LargestHeapBlock();

}  // namespace platform::system
