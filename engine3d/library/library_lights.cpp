/*
 * Library functions that copy, reset, read and change the light parameters of a scene. BoolOnScene
 * and FloatOnScene supply the model, and slot 1 then names either an instance to copy to or from,
 * or the index of a single value. Single values go through SceneValue, which holds the range check
 * for both reading and writing.
 */
#include <cstddef>

#include "engine3d/library/library_families.h"
#include "engine3d/library/library_scene_helpers.h"
#include "engine3d/scene/model/instance.h"
#include "engine3d/groundwork/light_param_list.h"

namespace sealengine {

namespace {

using kolm3vm::SLibraryFunction;

// Value [index] of the scene's set; null outside 0..40 or without a set.
float* SceneValue(CSealModel& model, int index) {
    CLightParamList* params = model.GetLightParams();
    // The last test also covers a set whose list is shorter than kValueCount.
    if (!params || index < 0 || static_cast<std::size_t>(index) >= CLightParamList::kValueCount ||
        static_cast<std::size_t>(index) >= params->Values().size())
        return nullptr;
    return &params->Values()[static_cast<std::size_t>(index)];
}

bool CopyToInstance(CSealModel& model, const CLibraryCall& call) {
    CInstance* instance = InstanceAt(call.Int(0), call.Int(1));
    if (!instance)
        return false;
    // A set still being loaded would land over the one made here.
    instance->WaitForLightParams();
    // The instance needs a set of its own before CopyTo has somewhere to write.
    instance->CreateLightParams();
    const CLightParamList* scene = model.GetLightParams();
    return scene && scene->CopyTo(instance->GetLightParams());
}

bool CopyFromInstance(CSealModel& model, const CLibraryCall& call) {
    const CInstance* instance = InstanceAt(call.Int(0), call.Int(1));
    if (!instance)
        return false;
    // While its job runs the instance has no set yet.
    const CLightParamList* own = instance->IsLightParamsLoading() ? nullptr : instance->GetLightParams();
    return own && own->CopyTo(model.GetLightParams());
}

// A scene without a set has nothing to reset and still answers true.
bool Reset(CSealModel& model, const CLibraryCall&) {
    if (model.GetLightParams())
        model.GetLightParams()->Reset();
    return true;
}

// An index SceneValue refuses answers false and changes nothing.
bool SetValue(CSealModel& model, const CLibraryCall& call) {
    float* value = SceneValue(model, call.Int(1));
    if (value)
        *value = call.Float(2);
    return value != nullptr;
}

// A refused index reads as 0.0, which looks the same as a stored 0.0.
float ValueOf(CSealModel& model, const CLibraryCall& call) {
    const float* value = SceneValue(model, call.Int(1));
    return value ? *value : 0.0f;
}

constexpr SLibraryFunction kFunctions[] = {
    {157, "CopyLightParamsToInstance", &BoolOnScene<CopyToInstance>},
    {158, "CopyLightParamsFromInstance", &BoolOnScene<CopyFromInstance>},
    {303, "ResetLightParams", &BoolOnScene<Reset>},
    {304, "SetLightParam", &BoolOnScene<SetValue>},
    {305, "GetLightParam", &FloatOnScene<ValueOf>},
};

}  // namespace

FunctionRows LightFunctions() {
    return kFunctions;
}

}  // namespace sealengine
