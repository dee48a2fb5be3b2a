#pragma once

#include <cstddef>

namespace partsengine {

// Asks the memory for the cache lines of the Size bytes at p, to be read
// (or, with ForWrite, written) soon. Changes nothing and never faults.
template <std::size_t Size, bool ForWrite = false>
inline void FlatPrefetch(const void* p) {
    static_assert(Size > 0);
    const char* bytes = static_cast<const char*>(p);
    for (std::size_t offset = 0; offset < Size; offset += 64)
        __builtin_prefetch(bytes + offset, ForWrite ? 1 : 0);
    // An object not aligned to a line reaches into one more.
    if constexpr (Size > 1)
        __builtin_prefetch(bytes + Size - 1, ForWrite ? 1 : 0);
}

}  // namespace partsengine
