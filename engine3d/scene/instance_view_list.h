#pragma once

#include <vector>

#include "engine3d/scene/instance_view.h"

class IGraphEngine;

namespace thread {
class CWorkerThreadManager;
}

namespace sealengine {

class CSQT;
class CDebugMode;
class CDrawInstanceList;
class CGameTextureManager;
class CInstanceList;
class CResourceManager;
class CShadowMap;
class CSoundManager;
class CSphereVolumeList;
class CSurfaceTextureManager;

// One instance view a slot of the scene's instance list (index = instance
// number), owned; the scene view drives it once per frame.
class CInstanceViewList {
public:
    CInstanceViewList() = default;
    virtual ~CInstanceViewList();
    CInstanceViewList(const CInstanceViewList&) = delete;
    CInstanceViewList& operator=(const CInstanceViewList&) = delete;

    // Views for the instance slots (made when missing, deleted for empty
    // slots), each prepared in slot order; false at the first failure.
    bool Build(const CInstanceList& instances, const CDebugMode& debug, CSurfaceTextureManager* surfaceTextures,
               IGraphEngine* engine);
    bool Update(const CInstanceList& instances, const CInstanceViewCamera& camera, const CDebugMode& debug,
                float elapsed, IGraphEngine* engine, int shadowMode);
    // The effect views' camera particles may move the camera.
    bool BuildCameras(const CInstanceList& instances, CSQT& camera);
    void CollectShadowSpheres(CSphereVolumeList& spheres) const;
    // Appends the spheres of the shown static models that cast shadows
    // (CInstanceView::CollectCasterSphere), in slot order.
    void CollectCasterSpheres(CSphereVolumeList& spheres) const;
    void PrepareDraw();
    bool DrawShadows(IGraphEngine* engine, CShadowMap* shadowMap, int shadowMode);
    // Empties the list, then appends every shown view's drawables in slot order.
    void CollectDrawables(CDrawInstanceList& list) const;
    bool IsLoading() const;
    bool IsUpToDate(const CInstanceList& instances, bool debugNormals) const;
    void Resize(std::size_t n);
    void Clear() { Resize(0); }
    void SetBackground(bool background);

    std::vector<CInstanceView*> m_views;
    thread::CWorkerThreadManager* m_workers = nullptr;
    bool m_background = true;
    CResourceManager* m_resourceManager = nullptr;
    CGameTextureManager* m_textureManager = nullptr;
    CSoundManager* m_soundManager = nullptr;
};

}  // namespace sealengine
