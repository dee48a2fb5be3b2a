#pragma once

#include <climits>
#include <cstdint>
#include <utility>
#include <vector>

// A small piece of the model-data family, apart so that it can be checked on
// its own.
namespace sealengine::librarycall {

// The memory of a model's distinct textures (width and height each): every
// texture counts width x height x 4 x 1.5, computed in floating point and
// truncated. Enough large textures would run past the int range; the sum
// stops at its end instead.
inline int TextureMemorySum(const std::vector<std::pair<int, int>>& sizes) {
    std::int64_t total = 0;
    for (const auto& [width, height] : sizes) {
        const float bytes = static_cast<float>(width) * static_cast<float>(height) * 4.0f;
        total += static_cast<std::int64_t>(bytes * 1.5f);
        if (total >= INT_MAX)
            return INT_MAX;
    }
    return static_cast<int>(total);
}

}  // namespace sealengine::librarycall
