/*
 * Script functions that load, set up, swap and read the motions of one model instance, along with
 * a few of its plain fields. A step gets the instance already found and reads its own arguments
 * from slot 2 on; the wrapper named in its table row turns the step into a library function. An
 * instance has a current and a next playback state, so one template serves both groups of setters
 * and the bool in the row picks the state. Rows for plain fields need no step here: a member
 * pointer names the field. MotionFunctions hands the rows to the library's function table.
 */
#include <cstddef>
#include <string>

#include "engine3d/library/library_families.h"
#include "engine3d/library/library_instance_helpers.h"
#include "engine3d/resources/motion.h"
#include "engine3d/resources/motion_data.h"
#include "engine3d/resources/resource_manager.h"
#include "engine3d/scene/model/instance.h"
#include "engine3d/scene/seal_engine_module.h"

namespace sealengine {

namespace {

using kolm3vm::SLibraryFunction;

// The playback state a setter changes: the current one or the next.
constexpr bool kCurrent = false;
// Goes to ChangeMotionState as its first argument, where true means the state of the next motion.
// The two getters below pass false themselves, so scripts can read the current state but only
// write the next one.
constexpr bool kNext = true;

bool LoadMotion(CInstance& instance, const CLibraryCall& call) {
    return instance.LoadMotion(call.Text(2));
}

bool LoadNextMotion(CInstance& instance, const CLibraryCall& call) {
    return instance.LoadNextMotion(call.Text(2));
}

// Whether the motion file exists for the instance's model; false before a
// model was named.
bool MotionExists(CInstance& instance, const CLibraryCall& call) {
    const std::string name = call.Text(2);
    const std::string model = instance.GetName();
    // The module and its resource manager may both be missing, so each is tested before use. The
    // && chain in the result stops at the first failure, and ExistsMotion is asked only with a
    // model name and a manager at hand.
    CSealEngineModule* module = GetModule();
    CResourceManager* resources = module ? module->GetResourceManager() : nullptr;
    return !model.empty() && resources && resources->ExistsMotion(model, name);
}

std::int32_t MotionMode(CInstance& instance, const CLibraryCall&) {
    int mode = 0;
    // The state is handed to a callback and not returned, so the value is carried out through a
    // captured local. Its starting value of 0 keeps the answer defined even if the callback is not
    // run.
    instance.ChangeMotionState(false, [&](const CMotionState& state) { mode = state.m_mode; });
    return mode;
}

float MotionFrame(CInstance& instance, const CLibraryCall&) {
    float frame = 0.0f;
    instance.ChangeMotionState(false, [&](const CMotionState& state) { frame = state.m_frame; });
    return frame;
}

// The parts of the current or the next playback state a script sets.
template <bool Next>
bool SetMode(CInstance& instance, const CLibraryCall& call) {
    instance.ChangeMotionState(Next, [&](CMotionState& state) { state.m_mode = call.Int(2); });
    // The answer is true whatever came of the change: false is left for a call that never reaches
    // this step.
    return true;
}

template <bool Next>
bool SetFrame(CInstance& instance, const CLibraryCall& call) {
    instance.ChangeMotionState(Next, [&](CMotionState& state) { state.m_frame = call.Float(2); });
    return true;
}

template <bool Next>
bool SetRange(CInstance& instance, const CLibraryCall& call) {
    // Both ends are written in one callback and stored as given, without ordering or clamping
    // here: 10 and 40 in slots 2 and 3 give a first frame of 10 and a last frame of 40.
    instance.ChangeMotionState(Next, [&](CMotionState& state) {
        state.m_firstFrame = call.Float(2);
        state.m_lastFrame = call.Float(3);
    });
    return true;
}

template <bool Next>
bool SetLoopRange(CInstance& instance, const CLibraryCall& call) {
    // The loop has its own pair of frames beside the range set by SetRange. Neither setter touches
    // the other's pair, so a script that changes one has to set the other itself if both are to
    // match.
    instance.ChangeMotionState(Next, [&](CMotionState& state) {
        state.m_loopStart = call.Float(2);
        state.m_loopEnd = call.Float(3);
    });
    return true;
}

bool SwapMotions(CInstance& instance, const CLibraryCall&) {
    // This is the member of the instance, not a recursive call of the function around it.
    instance.SwapMotions();
    return true;
}

bool ReleaseNextMotion(CInstance& instance, const CLibraryCall&) {
    instance.ClearNextMotion();
    return true;
}

// The comparison is done in int, so a negative slot fails the first test. Both users cast the slot
// to size_t only after this check, which is what keeps the cast from wrapping to a huge index.
bool IsTargetSlot(int slot) {
    return slot >= 0 && slot < static_cast<int>(CInstance::kTargetCount);
}

// A slot outside the table changes nothing, and still succeeds.
bool SetTarget(CInstance& instance, const CLibraryCall& call) {
    const int slot = call.Int(2);
    if (IsTargetSlot(slot))
        instance.m_targets[static_cast<std::size_t>(slot)] = call.Int(3);
    return true;
}

std::int32_t TargetOf(CInstance& instance, const CLibraryCall& call) {
    const int slot = call.Int(2);
    // A slot outside the table reads -1, as does a slot in which a script stored -1, so the answer
    // alone does not tell the two apart.
    return IsTargetSlot(slot) ? instance.m_targets[static_cast<std::size_t>(slot)] : -1;
}

// The current motion's track of that exact name; -1 without a motion, while
// it loads or without such a track.
std::int32_t TrackIndex(CInstance& instance, const CLibraryCall& call) {
    const std::string name = call.Text(2);
    // Asked before the motion is touched, so that its data is not read while the load is still
    // under way.
    if (instance.IsMotionLoading())
        return -1;
    const CMotion* motion = instance.GetMotion();
    // Two things can be missing, the motion or the data inside it, and both end in the same -1.
    const CMotionData* data = motion ? motion->GetData() : nullptr;
    return data ? data->FindTrack(name) : -1;
}

constexpr SLibraryFunction kFunctions[] = {
    {58, "LoadInstanceMotion", &BoolOnInstance<LoadMotion>},
    {59, "ExistsInstanceMotion", &BoolOnInstance<MotionExists>},
    {60, "GetMotionMode", &IntOnInstance<MotionMode, 0>},
    {61, "GetMotionFrame", &FloatOnInstance<MotionFrame>},
    {62, "SetMotionMode", &BoolOnInstance<SetMode<kCurrent>>},
    {63, "SetMotionFrame", &BoolOnInstance<SetFrame<kCurrent>>},
    {64, "SetMotionRange", &BoolOnInstance<SetRange<kCurrent>>},
    {65, "SetMotionLoopRange", &BoolOnInstance<SetLoopRange<kCurrent>>},
    {66, "LoadInstanceNextMotion", &BoolOnInstance<LoadNextMotion>},
    {67, "SetNextMotionMode", &BoolOnInstance<SetMode<kNext>>},
    {68, "SetNextMotionFrame", &BoolOnInstance<SetFrame<kNext>>},
    {69, "SetNextMotionRange", &BoolOnInstance<SetRange<kNext>>},
    {70, "SetNextMotionLoopRange", &BoolOnInstance<SetLoopRange<kNext>>},
    {71, "SetMotionBlendWeight", &BoolOnInstance<StoreField<&CInstance::m_blendWeight>>},
    {72, "SetMotionBlend", &BoolOnInstance<StoreField<&CInstance::m_blendMotions>>},
    {73, "GetMotionBlend", &BoolOnInstance<FlagOf<&CInstance::m_blendMotions>>},
    {74, "GetInstanceFlagValue", &BoolOnInstance<FlagOf<&CInstance::m_flagValue>>},
    {75, "SetInstanceFlagValue", &BoolOnInstance<StoreField<&CInstance::m_flagValue>>},
    {76, "SwapMotions", &BoolOnInstance<SwapMotions>},
    {77, "ReleaseNextMotion", &BoolOnInstance<ReleaseNextMotion>},
    {99, "SetInstanceTarget", &BoolOnInstance<SetTarget>},
    {100, "GetInstanceTarget", &IntOnInstance<TargetOf, -1>},
    {101, "GetInstanceFPS", &FloatOnInstance<FloatOf<&CInstance::m_framesPerSecond>>},
    {102, "SetInstanceFPS", &BoolOnInstance<StoreField<&CInstance::m_framesPerSecond>>},
    {106, "GetMotionTrackIndex", &IntOnInstance<TrackIndex, -1>},
    {152, "GetInstanceSkinningValue", &FloatOnInstance<FloatOf<&CInstance::m_skinningValue>>},
    {153, "SetInstanceSkinningValue", &BoolOnInstance<StoreField<&CInstance::m_skinningValue>>},
    {154, "SetInstanceDiscSize", &BoolOnInstance<StoreField<&CInstance::m_skinnedDrawableValue>>},
    {155, "GetInstanceDiscSize", &FloatOnInstance<FloatOf<&CInstance::m_skinnedDrawableValue>>},
    {159, "SetInstanceTimeScaled", &BoolOnInstance<StoreField<&CInstance::m_timeScaled>>},
    {160, "GetInstanceTimeScaled", &BoolOnInstance<FlagOf<&CInstance::m_timeScaled>>},
    {161, "GetInstanceSecondFlagValue", &BoolOnInstance<FlagOf<&CInstance::m_secondFlagValue>>},
    {162, "SetInstanceSecondFlagValue", &BoolOnInstance<StoreField<&CInstance::m_secondFlagValue>>},
};

}  // namespace

// The rows have static storage, so the result stays valid even if it only refers to them.
FunctionRows MotionFunctions() {
    return kFunctions;
}

}  // namespace sealengine
