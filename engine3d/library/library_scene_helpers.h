#pragma once

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>

#include "engine3d/library/library_families.h"
#include "engine3d/scene/seal_engine.h"
#include "engine3d/scene/seal_model.h"

// Small pieces shared by the scene-wide families (camera, scene settings,
// background CGs, light parameters).
namespace sealengine {

// The scene model of the plug-in; null for an invalid number.
inline CSealModel* ModelAt(int plugin) {
    CSealEngine* engine = EngineAt(plugin);
    return engine ? &engine->GetModel() : nullptr;
}

// Writes the values through the ref float slots first, first + 1, ...; a
// null reference is passed over.
inline void WriteRefFloats(const LibraryCall& call, int first, std::initializer_list<float> values) {
    int index = first;
    for (float value : values) {
        if (float* target = call.RefFloat(index))
            *target = value;
        ++index;
    }
}

// A script float as an int, truncated toward zero: NaN gives 0 and values
// beyond the int range its nearest end, where a plain conversion is undefined.
inline int TruncateToInt(float value) {
    if (std::isnan(value))
        return 0;
    if (value <= static_cast<float>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    if (value >= static_cast<float>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return static_cast<int>(value);
}

}  // namespace sealengine
