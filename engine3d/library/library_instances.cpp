/*
 * Library functions that create, release, load, place, turn and scale the instances of a plug-in's
 * model, gathered in one table by number and name. For the functions built on BoolOnInstance,
 * slots 0 and 1 pick the instance and the step's bool becomes the result. Creating and releasing
 * work on the model's instance list, so they look up the engine themselves. Setters read their
 * values from slot 2 on, and getters write through the refs from slot 2 on, except the scale
 * getters, which answer with the float itself.
 */
#include "engine3d/library/library_families.h"
#include "engine3d/library/library_instance_helpers.h"
#include "engine3d/scene/model/instance.h"
#include "engine3d/scene/model/instance_list.h"
#include "engine3d/scene/seal_engine.h"
#include "engine3d/scene/seal_engine_module.h"
#include "engine3d/scene/model/seal_model.h"

namespace sealengine {

namespace {

using kolm3vm::SLibraryFunction;

// Every plug-in in the table, empty slots skipped, runs its time-scaled
// instances at the factor from its next model step. Writes no result: the
// cell keeps what the caller put there.
void SetTimeScale(const CLibraryCall& call) {
    const int factor = call.Int(0);
    CSealEngineModule* module = GetModule();
    if (module == nullptr)
        return;
    for (int n = 0; n < module->GetPluginCount(); ++n) {
        if (CPlugin* plugin = module->GetPlugin(n))
            plugin->GetEngine().SetTimeScale(factor);
    }
}

// The new instance is added together with the address of the model's own ground. What Add returns
// is the result, and -1 tells the caller that the plug-in number found no engine.
void CreateInstance(const CLibraryCall& call) {
    CSealEngine* engine = EngineAt(call.Int(0));
    if (engine == nullptr) {
        call.SetInt(-1);
        return;
    }
    CSealModel& model = engine->GetModel();
    call.SetInt(model.m_instances.Add(&model.m_ground));
}

// A number outside the list or an empty slot is already released: true.
void ReleaseInstance(const CLibraryCall& call) {
    CSealEngine* engine = EngineAt(call.Int(0));
    if (engine != nullptr)
        engine->GetModel().m_instances.Release(call.Int(1));
    // Only a missing engine makes this false; what Release did with the number is not looked at.
    call.SetBool(engine != nullptr);
}

bool LoadInstance(CInstance& instance, const CLibraryCall& call) {
    return instance.Load(call.Text(2));
}

bool SaveLightParams(CInstance& instance, const CLibraryCall& call) {
    return instance.SaveLightParams(call.Text(2));
}

bool ResourceExists(CInstance& instance, const CLibraryCall& call) {
    return instance.ResourceExists(call.Text(2));
}

// The name travels through the ref in slot 2, so the bool result only says whether the instance
// was found.
bool GetName(CInstance& instance, const CLibraryCall& call) {
    call.SetRefText(2, instance.GetName());
    return true;
}

// Setting the type the instance already has keeps its loaded content. On a real change Unload runs
// first, while the instance still has the old type.
bool SetType(CInstance& instance, const CLibraryCall& call) {
    const int type = call.Int(2);
    if (type != instance.GetType()) {
        instance.Unload();
        instance.SetType(type);
    }
    return true;
}

bool SetPosition(CInstance& instance, const CLibraryCall& call) {
    instance.SetPosition(call.Float(2), call.Float(3), call.Float(4));
    return true;
}

bool GetPosition(CInstance& instance, const CLibraryCall& call) {
    // One copy feeds all three refs, so x, y and z come from the same read.
    const S3D position = instance.GetPosition();
    call.SetRefFloat(2, position.x);
    call.SetRefFloat(3, position.y);
    call.SetRefFloat(4, position.z);
    return true;
}

bool SetUserVector(CInstance& instance, const CLibraryCall& call) {
    // Slots 2, 3 and 4 land in elements 0, 1 and 2.
    for (int i = 0; i < 3; ++i)
        instance.m_userVector[i] = call.Float(2 + i);
    return true;
}

// An invalid instance reads as unscaled.
template <int Axis>
void ScaleOf(const CLibraryCall& call) {
    // FloatOnInstance does not fit here, because its failure result is 0.0 and a missing instance
    // must answer 1.0.
    const CInstance* instance = CalledInstance(call);
    call.SetFloat(instance ? instance->m_scale[Axis] : 1.0f);
}

// Axis is the index into m_scale; the table uses 0, 1 and 2 for X, Y and Z.
template <int Axis>
bool SetScale(CInstance& instance, const CLibraryCall& call) {
    instance.m_scale[Axis] = call.Float(2);
    return true;
}

// The steps are template arguments, so each row holds a plain function pointer of one common type.
constexpr SLibraryFunction kFunctions[] = {
    {7, "SetTimeScale", &SetTimeScale},
    {8, "CreateInstance", &CreateInstance},
    {9, "ReleaseInstance", &ReleaseInstance},
    {10, "LoadInstance", &BoolOnInstance<LoadInstance>},
    {11, "SaveInstanceLightParams", &BoolOnInstance<SaveLightParams>},
    {12, "ExistsInstanceResource", &BoolOnInstance<ResourceExists>},
    {13, "GetInstanceName", &BoolOnInstance<GetName>},
    {14, "SetInstanceType", &BoolOnInstance<SetType>},
    {15, "SetInstancePos", &BoolOnInstance<SetPosition>},
    {16, "GetInstancePos", &BoolOnInstance<GetPosition>},
    {17, "SetInstanceVector", &BoolOnInstance<SetUserVector>},
    {18, "SetInstanceYaw", &BoolOnInstance<StoreField<&CInstance::m_yaw>>},
    {19, "SetInstancePitch", &BoolOnInstance<StoreField<&CInstance::m_pitch>>},
    {20, "SetInstanceRoll", &BoolOnInstance<StoreField<&CInstance::m_roll>>},
    {21, "GetInstanceYaw", &BoolOnInstance<FieldToRef<&CInstance::m_yaw>>},
    {22, "GetInstancePitch", &BoolOnInstance<FieldToRef<&CInstance::m_pitch>>},
    {23, "GetInstanceRoll", &BoolOnInstance<FieldToRef<&CInstance::m_roll>>},
    {24, "GetInstanceScaleX", &ScaleOf<0>},
    {25, "GetInstanceScaleY", &ScaleOf<1>},
    {26, "GetInstanceScaleZ", &ScaleOf<2>},
    {27, "SetInstanceScaleX", &BoolOnInstance<SetScale<0>>},
    {28, "SetInstanceScaleY", &BoolOnInstance<SetScale<1>>},
    {29, "SetInstanceScaleZ", &BoolOnInstance<SetScale<2>>},
};

}  // namespace

// The table has static storage, so the rows stay valid after this returns.
FunctionRows InstanceFunctions() {
    return kFunctions;
}

}  // namespace sealengine
