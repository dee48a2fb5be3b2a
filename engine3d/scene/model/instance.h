#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "engine3d/resources/motion_state.h"
#include "engine3d/resources/skeleton.h"
#include "engine3d/groundwork/critical_object.h"
#include "engine3d/groundwork/line.h"
#include "engine3d/groundwork/s3d.h"
#include "engine3d/groundwork/shared_object.h"
#include "foundation/threads/critical_section.h"
#include "foundation/maths/vector_math.h"

namespace fileimage {
class CFileImageAnalyser;
class CFileImageMaker;
}  // namespace fileimage

namespace thread {
class CWorkerThreadManager;
}

namespace sealengine {

class C2DDetection;
class CGameTextureManager;
class CInstanceList;
class CLightParamList;
class CMotion;
class CParticleEffect;
class CPolyData;
class CResourceManager;

// One object of a 3D scene as the script sees it: a static or skinned model,
// a billboard, a set of light parameters, a particle effect or debug lines.
// Loads what its type needs at once or as a job on the one worker thread,
// advances its motions once per model step, gives the world transform and
// bone positions to the views and the ground, and writes and reads its part
// of the scene's state image. It never touches the device.
//
// Threads: everything runs on the window thread except the load steps,
// which may run as jobs. A job publishes its resource before it clears the
// loading flag (release); the window thread reads the flag first (acquire)
// and waits for the worker before it releases or replaces a resource whose
// flag is set. The position, the names a job reads and the frame range an
// effect job writes are guarded by locks of the instance's own.
class CInstance : public CSharedObject {
public:
    enum Type {
        kNone = 0,
        kModel = 1,
        kSkinnedModel = 2,
        kBillboard = 3,
        kLightParams = 4,
        kEffect = 8,
        kLines = 9,
    };
    struct UV {
        float u = 0.0f;
        float v = 0.0f;
    };
    static constexpr std::size_t kTargetCount = 16;

    CInstance(C2DDetection* ground, thread::CWorkerThreadManager* workers);
    ~CInstance() override;

    // Releases every resource (the script's type change does this first).
    void Unload();
    // Loads the resource of the current type under the name; a name equal
    // to the current one does nothing.
    bool Load(const std::string& name);
    bool ResourceExists(const std::string& name);
    // A light-parameter instance writes its set as a LITP file inside the
    // game folder (default values when it has none).
    bool SaveLightParams(const std::string& fileName);
    bool CreateLightParams();
    // Waits for a pending light-parameter job, so that the set can be
    // replaced or created without a job storing over it.
    void WaitForLightParams() { WaitFor(m_lightLoading); }

    // A new position moves the instance's ground polygons with it.
    void SetPosition(float x, float y, float z);
    S3D GetPosition() const { return m_position.Get(); }

    bool LoadMotion(const std::string& name);
    bool LoadNextMotion(const std::string& name);
    void ClearNextMotion();
    void SwapMotions();
    // Advances both motion states by the elapsed time at the instance's
    // frame rate (the list's model step, before UpdatePose).
    void AdvanceMotions(float milliseconds);
    void UpdatePose(int milliseconds);

    // S * Ry(yaw) * Rx(pitch) * Rz(roll) * T(position), row vectors.
    math::Matrix GetWorldMatrix() const;
    math::Matrix GetRotationMatrix() const;
    // The point carried by the bone's matrix, then by the world matrix; the
    // point itself without polygon data or for a bone outside the matrices.
    math::Vector3 GetBonePosition(int bone, const math::Vector3& point) const;
    // T(rest position) * R(rest rotation) for every bone of the model.
    bool GetBindPoseMatrices(std::vector<math::Matrix>& out) const;
    bool GetBoneAngles(int bone, math::Vector3& degrees) const;
    bool GetMaterialName(int n, std::string& name) const;
    std::string GetModelReport() const;
    std::string GetMaterialReport() const;

    void AddLine(const math::Vector3& a, std::uint32_t colourA, const math::Vector3& b, std::uint32_t colourB);
    // Replaces this instance's lines by wire shapes of the source's bone
    // collision shapes (selected ones in their own colours).
    void AddBoneShapeLines(const CInstance& source, int selected1, int selected2);
    CInstance* GetTargetInstance(int n) const;

    bool SaveState(fileimage::CFileImageMaker& maker) const;
    bool LoadState(fileimage::CFileImageAnalyser& analyser);

    int GetType() const { return m_type; }
    // Stores the type; the caller unloads first when it changes.
    void SetType(int type) { m_type = type; }
    std::string GetName() const;
    std::string GetMotionName() const;
    std::string GetNextMotionName() const;

    // Resources: read the matching loading flag first; a resource whose
    // flag is set may still be written by a job.
    CPolyData* GetPolyData() const { return m_polyData.load(std::memory_order_acquire); }
    CMotion* GetMotion() const { return m_motion.load(std::memory_order_acquire); }
    CMotion* GetNextMotion() const { return m_nextMotion.load(std::memory_order_acquire); }
    CLightParamList* GetLightParams() const { return m_lightParams.load(std::memory_order_acquire); }
    CParticleEffect* GetEffect() const { return m_effect.load(std::memory_order_acquire); }
    bool IsPolyDataLoading() const { return m_polyLoading.load(std::memory_order_acquire); }
    bool IsMotionLoading() const { return m_motionLoading.load(std::memory_order_acquire); }
    bool IsNextMotionLoading() const { return m_nextMotionLoading.load(std::memory_order_acquire); }
    bool IsLightParamsLoading() const { return m_lightLoading.load(std::memory_order_acquire); }
    bool IsEffectLoading() const { return m_effectLoading.load(std::memory_order_acquire); }
    // Any of the five flags.
    bool IsLoading() const;
    // The script's reads and changes of a playback state (the next one when
    // next is set), under the lock an effect job takes to set the range.
    template <typename Change>
    void ChangeMotionState(bool next, Change&& change) {
        thread::CCriticalLock lock(&m_section);
        change(next ? m_nextMotionState : m_motionState);
    }

    CSkeleton& GetSkeleton() { return m_skeleton; }
    const CSkeleton& GetSkeleton() const { return m_skeleton; }
    const std::vector<math::Matrix>& GetBoneMatrices() const { return m_boneMatrices; }
    std::vector<CLine>& GetLines() { return m_lines; }
    int GetBillboardFrameCount() const { return m_billboardFrameCount; }

    bool GetBackground() const { return m_background; }
    void SetBackground(bool background) { m_background = background; }
    void SetOwner(CInstanceList* owner) { m_owner = owner; }
    void SetResourceManager(CResourceManager* manager) { m_resourceManager = manager; }
    void SetTextureManager(CGameTextureManager* manager) { m_textureManager = manager; }

    // What the script sets and the views read (window thread).
    float m_userVector[3] = {1.0f, 0.0f, 0.0f};
    float m_yaw = 0.0f;
    float m_pitch = 0.0f;
    float m_roll = 0.0f;
    float m_scale[3] = {1.0f, 1.0f, 1.0f};
    std::vector<S3D> m_billboardCorners = std::vector<S3D>(4);
    std::vector<UV> m_billboardUVs = {{0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}};
    math::Color m_mulColour{1.0f, 1.0f, 1.0f, 1.0f};
    math::Color m_secondColour{0.0f, 0.0f, 0.0f, 1.0f};
    math::Color m_addColour{0.0f, 0.0f, 0.0f, 1.0f};
    float m_floatValue = 0.0f;
    float m_alpha = 1.0f;
    float m_meshValue = 0.0f;
    bool m_shown = true;
    bool m_receivesShadows = false;
    bool m_castsShadow = false;
    bool m_flag3 = true;
    // [0] depth test, [1] depth write of a line list, [2] edge on.
    std::vector<std::int32_t> m_options = {1, 1, 0};
    bool m_timeScaled = true;
    std::int32_t m_intValue = 0;
    CMotionState m_motionState;
    CMotionState m_nextMotionState;
    bool m_blendMotions = false;
    bool m_flagValue = false;
    float m_blendWeight = 0.0f;
    std::vector<std::int32_t> m_targets = std::vector<std::int32_t>(kTargetCount, -1);
    float m_framesPerSecond = 30.0f;
    float m_skinningValue = 0.1f;
    float m_skinnedDrawableValue = 0.5f;
    bool m_secondFlagValue = false;

private:
    using Step = bool (CInstance::*)();

    // Sets the flag, then posts the job or runs the step at once.
    bool Post(std::atomic<bool>& loading, Step atOnce, Step job);
    // Waits for the worker when the flag is set, then clears it.
    void WaitFor(std::atomic<bool>& loading);

    bool LoadPolyData();
    bool LoadBillboard();
    bool LoadLightParams();
    bool LoadEffect();
    void ReleasePolyData();
    void ReleaseMotion();
    void ReleaseNextMotion();
    void ReleaseLightParams();
    void ReleaseEffect();
    bool StartMotion(bool next, const std::string& name);
    void SetEffectFrameRange(const CParticleEffect& effect);

    // Load steps: at once on the window thread, or as jobs on the worker.
    bool PolyDataStep() { return PolyDataLoad(false); }
    bool PolyDataJob() { return PolyDataLoad(true); }
    bool PolyDataLoad(bool inJob);
    bool MotionStep() { return MotionLoad(false); }
    bool NextMotionStep() { return MotionLoad(true); }
    bool MotionLoad(bool next);
    bool LightParamsStep();
    bool EffectStep();

    int m_type = kNone;
    // Guards the names (read by jobs while the script may change them), the
    // motion pointers a model job may drop, and the motion states a job may
    // set the frame range of.
    mutable thread::CCriticalSection m_section;
    std::string m_name;
    thread::CCriticalObject<S3D> m_position;
    CSkeleton m_skeleton;
    std::atomic<CMotion*> m_motion{nullptr};
    std::atomic<bool> m_motionLoading{false};
    std::atomic<CMotion*> m_nextMotion{nullptr};
    std::atomic<bool> m_nextMotionLoading{false};
    std::string m_motionName;
    std::string m_nextMotionName;
    std::vector<math::Matrix> m_boneMatrices;
    std::atomic<CPolyData*> m_polyData{nullptr};
    std::atomic<bool> m_polyLoading{false};
    C2DDetection* m_ground;
    int m_billboardFrameCount = 0;
    std::atomic<CLightParamList*> m_lightParams{nullptr};
    std::atomic<bool> m_lightLoading{false};
    std::atomic<CParticleEffect*> m_effect{nullptr};
    std::atomic<bool> m_effectLoading{false};
    std::vector<CLine> m_lines;
    bool m_background = true;
    CInstanceList* m_owner = nullptr;
    thread::CWorkerThreadManager* m_workers;
    CResourceManager* m_resourceManager = nullptr;
    CGameTextureManager* m_textureManager = nullptr;
};

}  // namespace sealengine
