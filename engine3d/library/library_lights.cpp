#include <cstddef>

#include "engine3d/library/library_families.h"
#include "engine3d/library/library_scene_helpers.h"
#include "engine3d/scene/instance.h"
#include "engine3d/scene/light_param_list.h"

namespace sealengine {

namespace {

// Value [index] of the scene's set; null outside 0..40 or without a set.
float* SceneValue(CSealModel& model, int index) {
    CLightParamList* params = model.GetLightParams();
    if (!params || index < 0 || static_cast<std::size_t>(index) >= CLightParamList::kValueCount ||
        static_cast<std::size_t>(index) >= params->Values().size())
        return nullptr;
    return &params->Values()[static_cast<std::size_t>(index)];
}

bool CopyToInstance(CSealModel& model, CInstance& instance) {
    // A set still being loaded would land over the one made here.
    instance.WaitForLightParams();
    instance.CreateLightParams();
    const CLightParamList* scene = model.GetLightParams();
    return scene && scene->CopyTo(instance.GetLightParams());
}

bool CopyFromInstance(CSealModel& model, const CInstance& instance) {
    // While its job runs the instance has no set yet.
    const CLightParamList* own = instance.IsLightParamsLoading() ? nullptr : instance.GetLightParams();
    return own && own->CopyTo(model.GetLightParams());
}

}  // namespace

bool CallLightFunction(int function, const LibraryCall& call) {
    if (function != 157 && function != 158 && (function < 303 || function > 305))
        return false;
    CSealModel* model = ModelAt(call.Int(0));
    switch (function) {
        case 157:
        case 158: {
            CInstance* instance = model ? InstanceAt(call.Int(0), call.Int(1)) : nullptr;
            if (!instance)
                call.SetBool(false);
            else if (function == 157)
                call.SetBool(CopyToInstance(*model, *instance));
            else
                call.SetBool(CopyFromInstance(*model, *instance));
            return true;
        }
        case 303:
            if (model && model->GetLightParams())
                model->GetLightParams()->Reset();
            call.SetBool(model != nullptr);
            return true;
        case 304: {
            float* value = model ? SceneValue(*model, call.Int(1)) : nullptr;
            if (value)
                *value = call.Float(2);
            call.SetBool(value != nullptr);
            return true;
        }
        default: {  // 305
            const float* value = model ? SceneValue(*model, call.Int(1)) : nullptr;
            call.SetFloat(value ? *value : 0.0f);
            return true;
        }
    }
}

}  // namespace sealengine
