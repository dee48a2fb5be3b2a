#include "engine3d/library/library_families.h"
#include "engine3d/library/motion_model_data_helpers.h"
#include "engine3d/resources/motion.h"
#include "engine3d/resources/motion_data.h"
#include "engine3d/resources/resource_manager.h"
#include "engine3d/scene/instance.h"
#include "engine3d/scene/seal_engine_module.h"

namespace sealengine {

namespace {

using librarycall::Failure;

// The answer of each number of the family for an invalid plug-in or
// instance; false for a number of another family.
bool FailureOf(int function, Failure& failure) {
    switch (function) {
        case 60:
            failure = Failure::kZero;
            return true;
        case 61:
        case 101:
        case 152:
        case 155:
            failure = Failure::kFloatZero;
            return true;
        case 100:
        case 106:
            failure = Failure::kMinusOne;
            return true;
        default:
            break;
    }
    if ((function >= 58 && function <= 77) || function == 99 || function == 102 ||
        (function >= 152 && function <= 154) || (function >= 159 && function <= 162)) {
        failure = Failure::kFalse;
        return true;
    }
    return false;
}

// Numbers 62-65 and 67-70 set one part of the current or the next state.
bool SetStatePart(CInstance& instance, int part, bool next, const LibraryCall& call) {
    instance.ChangeMotionState(next, [&](CMotionState& state) {
        switch (part) {
            case 0:
                state.m_mode = call.Int(2);
                break;
            case 1:
                state.m_frame = call.Float(2);
                break;
            case 2:
                state.m_firstFrame = call.Float(2);
                state.m_lastFrame = call.Float(3);
                break;
            default:
                state.m_loopStart = call.Float(2);
                state.m_loopEnd = call.Float(3);
                break;
        }
    });
    return true;
}

// The current motion's track of that exact name; -1 without a motion, while
// it loads or without such a track.
int TrackIndex(const CInstance& instance, const std::string& name) {
    if (instance.IsMotionLoading())
        return -1;
    const CMotion* motion = instance.GetMotion();
    const CMotionData* data = motion ? motion->GetData() : nullptr;
    return data ? data->FindTrack(name) : -1;
}

// Whether the motion file exists for the instance's model; false before a
// model was named.
bool MotionExists(const CInstance& instance, const std::string& name) {
    const std::string model = instance.GetName();
    CSealEngineModule* module = GetModule();
    CResourceManager* resources = module ? module->GetResourceManager() : nullptr;
    return !model.empty() && resources && resources->ExistsMotion(model, name);
}

}  // namespace

bool CallMotionFunction(int function, const LibraryCall& call) {
    Failure failure = Failure::kFalse;
    if (!FailureOf(function, failure))
        return false;
    CInstance* instance = InstanceAt(call.Int(0), call.Int(1));
    if (instance == nullptr) {
        librarycall::WriteFailure(failure, call);
        return true;
    }
    CInstance& it = *instance;
    switch (function) {
        case 58:
            call.SetBool(it.LoadMotion(call.Text(2)));
            break;
        case 59:
            call.SetBool(MotionExists(it, call.Text(2)));
            break;
        case 60: {
            int mode = 0;
            it.ChangeMotionState(false, [&](const CMotionState& state) { mode = state.m_mode; });
            call.SetInt(mode);
            break;
        }
        case 61: {
            float frame = 0.0f;
            it.ChangeMotionState(false, [&](const CMotionState& state) { frame = state.m_frame; });
            call.SetFloat(frame);
            break;
        }
        case 62:
        case 63:
        case 64:
        case 65:
            call.SetBool(SetStatePart(it, function - 62, false, call));
            break;
        case 66:
            call.SetBool(it.LoadNextMotion(call.Text(2)));
            break;
        case 67:
        case 68:
        case 69:
        case 70:
            call.SetBool(SetStatePart(it, function - 67, true, call));
            break;
        case 71:
            it.m_blendWeight = call.Float(2);
            call.SetBool(true);
            break;
        case 72:
            it.m_blendMotions = call.Bool(2);
            call.SetBool(true);
            break;
        case 73:
            call.SetBool(it.m_blendMotions);
            break;
        case 74:
            call.SetBool(it.m_flagValue);
            break;
        case 75:
            it.m_flagValue = call.Bool(2);
            call.SetBool(true);
            break;
        case 76:
            it.SwapMotions();
            call.SetBool(true);
            break;
        case 77:
            it.ClearNextMotion();
            call.SetBool(true);
            break;
        case 99: {
            // A slot outside the table changes nothing, and still succeeds.
            const int slot = call.Int(2);
            if (slot >= 0 && slot < static_cast<int>(CInstance::kTargetCount))
                it.m_targets[static_cast<std::size_t>(slot)] = call.Int(3);
            call.SetBool(true);
            break;
        }
        case 100: {
            const int slot = call.Int(2);
            const bool inside = slot >= 0 && slot < static_cast<int>(CInstance::kTargetCount);
            call.SetInt(inside ? it.m_targets[static_cast<std::size_t>(slot)] : -1);
            break;
        }
        case 101:
            call.SetFloat(it.m_framesPerSecond);
            break;
        case 102:
            it.m_framesPerSecond = call.Float(2);
            call.SetBool(true);
            break;
        case 106:
            call.SetInt(TrackIndex(it, call.Text(2)));
            break;
        case 152:
            call.SetFloat(it.m_skinningValue);
            break;
        case 153:
            it.m_skinningValue = call.Float(2);
            call.SetBool(true);
            break;
        case 154:
            it.m_skinnedDrawableValue = call.Float(2);
            call.SetBool(true);
            break;
        case 155:
            call.SetFloat(it.m_skinnedDrawableValue);
            break;
        case 159:
            it.m_timeScaled = call.Bool(2);
            call.SetBool(true);
            break;
        case 160:
            call.SetBool(it.m_timeScaled);
            break;
        case 161:
            call.SetBool(it.m_secondFlagValue);
            break;
        case 162:
            it.m_secondFlagValue = call.Bool(2);
            call.SetBool(true);
            break;
        default:
            break;
    }
    return true;
}

}  // namespace sealengine
