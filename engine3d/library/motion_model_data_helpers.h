#pragma once

#include <climits>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine3d/library/library_families.h"
#include "foundation/string_wrapper.h"

// Small pieces shared by the motion and model-data families.
namespace sealengine::librarycall {

// What a number answers when its plug-in, instance or object is missing.
enum class Failure { kFalse, kZero, kMinusOne, kFloatZero, kNone };

inline void WriteFailure(Failure failure, const LibraryCall& call) {
    switch (failure) {
        case Failure::kFalse:
        case Failure::kZero:
            call.SetInt(0);
            break;
        case Failure::kMinusOne:
            call.SetInt(-1);
            break;
        case Failure::kFloatZero:
            call.SetFloat(0.0f);
            break;
        case Failure::kNone:
            // The result cell keeps what the caller put there.
            break;
    }
}

inline void PutText(const LibraryCall& call, int index, const std::string& text) {
    if (IString* target = call.String(index))
        target->Set(text.c_str());
}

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
