#pragma once

#include <atomic>
#include <string>

#include "foundation/maths/vector_math.h"

class IGraphEngine;

namespace thread {
class CWorkerThreadManager;
}

namespace sealengine {

class CBillboard;
class CDebugMode;
class CDrawInstanceList;
class CGameTextureManager;
class CInstance;
class CLineListView;
class CMotionObject;
class CMotionObjectShadowSphere;
class CParticleEffect;
class CParticleEffectView;
class CPolyData;
class CPolyObject;
class CResourceManager;
class CShadowMap;
class CSQT;
class CSoundManager;
class CSphereVolumeList;
class CSurfaceTextureManager;

// The frame's camera as the instance views need it.
struct CInstanceViewCamera {
    math::Vector3 m_position{0, 0, 0};
    math::Vector3 m_forward{0, 0, 1};
    math::Vector3 m_up{0, 1, 0};
    math::Vector3 m_right{1, 0, 0};
    math::Matrix m_view{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    math::Matrix m_projection{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    math::Matrix m_viewProjection{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
};

// What one instance slot shows: the drawable its type calls for (static or
// skinned model, billboard, particle effect or line list), built in two steps. The creation
// step may run as a job on the worker thread; the device step always runs
// on the window thread, at the next Prepare after the job. Each frame the
// instance's transform, colours and flags go into the drawable.
//
// A drawable's loading flag is set while its creation is pending; the job
// stores the drawable before it clears the flag (release), the window thread
// reads the flag first (acquire). A creation that fails keeps the flag set:
// the view stays loading until it is cleared.
class CInstanceView {
public:
    CInstanceView(bool background, CResourceManager* resources, CGameTextureManager* textures,
                  CSurfaceTextureManager* surfaceTextures, CSoundManager* sounds,
                  thread::CWorkerThreadManager* workers);
    virtual ~CInstanceView();
    CInstanceView(const CInstanceView&) = delete;
    CInstanceView& operator=(const CInstanceView&) = delete;

    // Starts or finishes the drawable the instance's type and resources
    // call for. False when a creation or device step fails.
    bool Prepare(CInstance* instance, const CDebugMode& debug, IGraphEngine* engine);
    // The instance's state into the drawable (nothing while hidden).
    bool Update(CInstance* instance, const CInstanceViewCamera& camera, const CDebugMode& debug, float elapsed,
                IGraphEngine* engine, int shadowMode);
    // Whether the built drawable belongs to the instance's current resources.
    bool Matches(CInstance* instance, bool debugNormals) const;
    void CollectDrawables(CDrawInstanceList& list) const;
    void CollectShadowSphere(CSphereVolumeList& spheres) const;
    // A shown static model that casts: the sphere around its casting meshes
    // (CPolyObject::GetCasterSphere), so that a mode-0 shadow map covers it.
    void CollectCasterSphere(CSphereVolumeList& spheres) const;
    void PrepareDraw();
    bool DrawShadow(IGraphEngine* engine, CShadowMap* shadowMap, int shadowMode);
    bool IsLoading() const;
    // Releases every drawable and held reference; hidden, type 0.
    void Clear();

    // Creation steps (as jobs or at once).
    bool CreatePolyObject();
    bool CreateMotionObject();
    bool CreateBillboard();
    bool CreateEffectView();
    // The effect's camera particle, when one is due, moves the camera.
    bool UpdateEffectCamera(CInstance* instance, CSQT& camera);

    void SetBackground(bool background) { m_background = background; }
    int GetType() const { return m_type; }
    bool IsShown() const { return m_shown; }

    int m_type = 0;
    bool m_shown = false;
    CPolyObject* m_polyObject = nullptr;
    std::atomic<bool> m_polyLoading{false};
    CPolyData* m_heldPolyData = nullptr;
    CMotionObject* m_motionObject = nullptr;
    std::atomic<bool> m_motionLoading{false};
    bool m_debugNormals = false;
    CMotionObjectShadowSphere* m_shadowSphere = nullptr;
    CBillboard* m_billboard = nullptr;
    std::atomic<bool> m_billboardLoading{false};
    std::string m_billboardName;
    int m_billboardFrames = 0;
    CParticleEffectView* m_effectView = nullptr;
    std::atomic<bool> m_effectLoading{false};
    CParticleEffect* m_heldEffect = nullptr;
    CInstance* m_heldInstance = nullptr;
    CLineListView* m_lineList = nullptr;
    thread::CWorkerThreadManager* m_workers;
    bool m_background;
    CResourceManager* m_resourceManager;
    CGameTextureManager* m_textureManager;
    CSurfaceTextureManager* m_surfaceTextures;
    CSoundManager* m_soundManager;

private:
    bool PrepareModel(CInstance* instance, bool skinned, bool debugNormals, IGraphEngine* engine);
    bool PrepareBillboard(CInstance* instance, IGraphEngine* engine);
    bool PrepareEffect(CInstance* instance, IGraphEngine* engine);
    void ReleaseHeldEffect();
    bool UpdatePolyObject(CInstance* instance, const CInstanceViewCamera& camera, float elapsed);
    bool UpdateMotionObject(CInstance* instance, const CInstanceViewCamera& camera, float elapsed, int shadowMode);
    bool UpdateShadowSphere(const CDebugMode& debug, IGraphEngine* engine);
    bool UpdateBillboard(CInstance* instance, const CInstanceViewCamera& camera);
    bool UpdateLineList(CInstance* instance, IGraphEngine* engine);
    bool UpdateEffect(CInstance* instance, const CInstanceViewCamera& camera, float elapsed, IGraphEngine* engine);
    void Wait(std::atomic<bool>& loading);
    template <class T>
    void ReleaseDrawable(T*& drawable);
    void ReleaseHeldPolyData();
    // The flag first (acquire), then the pointer the job stored before it
    // cleared the flag.
    template <class T>
    static bool Ready(T* const& drawable, const std::atomic<bool>& loading) {
        return !loading.load(std::memory_order_acquire) && drawable != nullptr;
    }
};

}  // namespace sealengine
