#include "engine3d/library/library_families.h"
#include "engine3d/library/library_instance_helpers.h"
#include "engine3d/scene/instance.h"
#include "engine3d/scene/instance_list.h"
#include "engine3d/scene/seal_engine.h"
#include "engine3d/scene/seal_engine_module.h"
#include "engine3d/scene/seal_model.h"
#include "foundation/string_wrapper.h"

namespace sealengine {

namespace {

// Every plug-in in the table, empty slots skipped, runs its time-scaled
// instances at the factor from its next model step.
void SetTimeScale(int factor) {
    CSealEngineModule* module = GetModule();
    if (module == nullptr)
        return;
    for (int n = 0; n < module->GetPluginCount(); ++n) {
        if (CPlugin* plugin = module->GetPlugin(n))
            plugin->GetEngine().SetTimeScale(factor);
    }
}

int CreateInstance(int plugin) {
    CSealEngine* engine = EngineAt(plugin);
    if (engine == nullptr)
        return -1;
    CSealModel& model = engine->GetModel();
    return model.m_instances.Add(&model.m_ground);
}

// A number outside the list or an empty slot is already released: true.
bool ReleaseInstance(int plugin, int instance) {
    CSealEngine* engine = EngineAt(plugin);
    if (engine == nullptr)
        return false;
    engine->GetModel().m_instances.Release(instance);
    return true;
}

bool GetInstanceName(CInstance& instance, IString* name) {
    if (name)
        name->Set(instance.GetName().c_str());
    return true;
}

bool SetInstanceType(CInstance& instance, int type) {
    if (type != instance.GetType()) {
        instance.Unload();
        instance.SetType(type);
    }
    return true;
}

bool GetInstancePos(const CInstance& instance, const LibraryCall& call) {
    const S3D position = instance.GetPosition();
    WriteRef(call.RefFloat(2), position.x);
    WriteRef(call.RefFloat(3), position.y);
    WriteRef(call.RefFloat(4), position.z);
    return true;
}

bool SetVector(float (&vector)[3], const LibraryCall& call) {
    for (int i = 0; i < 3; ++i)
        vector[i] = call.Float(2 + i);
    return true;
}

// Numbers 10 to 23 and 27 to 29: bool results on one instance.
bool CallOnInstance(int function, CInstance& instance, const LibraryCall& call) {
    switch (function) {
        case 10:
            return instance.Load(call.Text(2));
        case 11:
            return instance.SaveLightParams(call.Text(2));
        case 12:
            return instance.ResourceExists(call.Text(2));
        case 13:
            return GetInstanceName(instance, call.String(2));
        case 14:
            return SetInstanceType(instance, call.Int(2));
        case 15:
            instance.SetPosition(call.Float(2), call.Float(3), call.Float(4));
            return true;
        case 16:
            return GetInstancePos(instance, call);
        case 17:
            return SetVector(instance.m_userVector, call);
        case 18:
            instance.m_yaw = call.Float(2);
            return true;
        case 19:
            instance.m_pitch = call.Float(2);
            return true;
        case 20:
            instance.m_roll = call.Float(2);
            return true;
        case 21:
            WriteRef(call.RefFloat(2), instance.m_yaw);
            return true;
        case 22:
            WriteRef(call.RefFloat(2), instance.m_pitch);
            return true;
        case 23:
            WriteRef(call.RefFloat(2), instance.m_roll);
            return true;
        default:  // 27 to 29
            instance.m_scale[function - 27] = call.Float(2);
            return true;
    }
}

}  // namespace

bool CallInstanceFunction(int function, const LibraryCall& call) {
    if (function < 7 || function > 29)
        return false;
    switch (function) {
        case 7:
            // Writes no result: the cell keeps what the caller put there.
            SetTimeScale(call.Int(0));
            return true;
        case 8:
            call.SetInt(CreateInstance(call.Int(0)));
            return true;
        case 9:
            call.SetBool(ReleaseInstance(call.Int(0), call.Int(1)));
            return true;
        case 24:
        case 25:
        case 26: {
            // An invalid instance reads as unscaled.
            const CInstance* instance = CalledInstance(call);
            call.SetFloat(instance ? instance->m_scale[function - 24] : 1.0f);
            return true;
        }
        default:
            break;
    }
    CInstance* instance = CalledInstance(call);
    call.SetBool(instance && CallOnInstance(function, *instance, call));
    return true;
}

}  // namespace sealengine
