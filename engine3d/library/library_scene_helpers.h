#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <vector>

#include "engine3d/library/library_families.h"
#include "engine3d/scene/seal_engine.h"
#include "engine3d/scene/model/seal_model.h"

// Small pieces shared by the families of a scene as a whole (camera, scene
// settings, background CGs, light parameters, picking): the scene a call
// names, and the shapes of their functions as templates over one step on it.
namespace sealengine {

// The scene model of the plug-in; null for an invalid number.
inline CSealModel* ModelAt(int plugin) {
    CSealEngine* engine = EngineAt(plugin);
    return engine ? &engine->GetModel() : nullptr;
}

// One step on the scene of the plug-in in slot 0, reading the rest of the call.
template <typename Result>
using SceneStep = Result (*)(CSealModel& model, const CLibraryCall& call);

// A step as a function: an invalid plug-in number answers the function's
// failure result (false, the given int, 0.0) and runs nothing.
template <SceneStep<bool> Step>
void BoolOnScene(const CLibraryCall& call) {
    CSealModel* model = ModelAt(call.Int(0));
    call.SetBool(model && Step(*model, call));
}

template <SceneStep<std::int32_t> Step, std::int32_t Invalid>
void IntOnScene(const CLibraryCall& call) {
    CSealModel* model = ModelAt(call.Int(0));
    call.SetInt(model ? Step(*model, call) : Invalid);
}

template <SceneStep<float> Step>
void FloatOnScene(const CLibraryCall& call) {
    CSealModel* model = ModelAt(call.Int(0));
    call.SetFloat(model ? Step(*model, call) : 0.0f);
}

// Writes the values through the ref float slots first, first + 1, ...; a
// null reference is passed over.
inline void WriteRefFloats(const CLibraryCall& call, int first, std::initializer_list<float> values) {
    int index = first;
    for (float value : values)
        call.SetRefFloat(index++, value);
}

// The float lists of the scene, which never change length: the index is
// slot 1. A getter reads 0.0 outside the list, a setter (value in slot 2)
// answers false there.
inline float* ListElement(std::vector<float>& list, int index) {
    return index >= 0 && static_cast<std::size_t>(index) < list.size()
               ? &list[static_cast<std::size_t>(index)]
               : nullptr;
}

template <std::vector<float> CSealModel::*List>
float ListValue(CSealModel& model, const CLibraryCall& call) {
    const float* element = ListElement(model.*List, call.Int(1));
    return element ? *element : 0.0f;
}

template <std::vector<float> CSealModel::*List>
bool StoreListValue(CSealModel& model, const CLibraryCall& call) {
    float* element = ListElement(model.*List, call.Int(1));
    if (element)
        *element = call.Float(2);
    return element != nullptr;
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
