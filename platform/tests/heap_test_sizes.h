#pragma once

// Sizes the heap and page-buffer tests measure in.
#include <cstddef>

namespace heaptest {

inline constexpr std::size_t kMiB = std::size_t{1} << 20;

}  // namespace heaptest
