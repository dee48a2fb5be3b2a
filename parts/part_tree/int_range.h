#pragma once

#include <algorithm>
#include <climits>
#include <cstdint>

namespace partsengine {

// A sum or product worked in 64 bits, brought back into the int range at its
// ends.
inline int ClampToInt(std::int64_t value) {
    return static_cast<int>(std::clamp<std::int64_t>(value, INT_MIN, INT_MAX));
}

}  // namespace partsengine
