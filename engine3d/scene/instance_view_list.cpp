/*
 * Keeps an owned array of views in step with the scene's instance numbers and runs each per-frame
 * stage over it in slot order. Build sizes the array and prepares the views; the update, collect
 * and draw calls then work on what Build left, skipping null slots. Stages that can fail stop at
 * the first view that does, so later slots miss that stage for that call.
 */
#include "engine3d/scene/instance_view_list.h"

#include "engine3d/drawing/draw_instance_list.h"
#include "engine3d/scene/model/instance.h"
#include "engine3d/scene/model/instance_list.h"

namespace sealengine {

CInstanceViewList::~CInstanceViewList() {
    Resize(0);
}

// Views past the new end are deleted before the vector shrinks, since it holds raw pointers and
// would drop them without freeing; going from 5 to 3 deletes slots 3 and 4. When growing, the loop
// does not run and the new slots start as null.
void CInstanceViewList::Resize(std::size_t n) {
    for (std::size_t i = n; i < m_views.size(); ++i)
        delete m_views[i];
    m_views.resize(n, nullptr);
}

void CInstanceViewList::SetBackground(bool background) {
    // Stored as well as passed on, because Build hands this value to the views it makes later.
    m_background = background;
    for (CInstanceView* view : m_views)
        if (view)
            view->SetBackground(background);
}

bool CInstanceViewList::Build(const CInstanceList& instances, const CDebugMode& debug,
                              CSurfaceTextureManager* surfaceTextures, IGraphEngine* engine) {
    Resize(static_cast<std::size_t>(instances.GetCount()));
    for (std::size_t i = 0; i < m_views.size(); ++i) {
        CInstance* instance = instances.GetInstance(static_cast<int>(i));
        if (!instance) {
            delete m_views[i];
            m_views[i] = nullptr;
            continue;
        }
        if (!m_views[i])
            m_views[i] = new CInstanceView(m_background, m_resourceManager, m_textureManager, surfaceTextures,
                                           m_soundManager, m_workers);
        // A failure here leaves the slots after this one unprepared, while the views already made
        // stay owned by the list.
        if (!m_views[i]->Prepare(instance, debug, engine))
            return false;
    }
    return true;
}

bool CInstanceViewList::Update(const CInstanceList& instances, const CInstanceViewCamera& camera,
                               const CDebugMode& debug, float elapsed, IGraphEngine* engine, int shadowMode) {
    for (int i = 0; i < instances.GetCount(); ++i) {
        // With more instances than views, the list has not been built for this many slots, so the
        // update fails rather than reading past the end.
        if (static_cast<std::size_t>(i) >= m_views.size())
            return false;
        CInstanceView* view = m_views[static_cast<std::size_t>(i)];
        if (!view)
            continue;
        CInstance* instance = instances.GetInstance(i);
        if (!instance)
            continue;
        if (!view->Update(instance, camera, debug, elapsed, engine, shadowMode))
            return false;
    }
    return true;
}

bool CInstanceViewList::BuildCameras(const CInstanceList& instances, CSQT& camera) {
    for (std::size_t i = 0; i < m_views.size(); ++i) {
        CInstance* instance = instances.GetInstance(static_cast<int>(i));
        if (m_views[i] && instance && m_views[i]->GetType() == CInstance::kEffect &&
            !m_views[i]->UpdateEffectCamera(instance, camera))
            return false;
    }
    return true;
}

void CInstanceViewList::CollectShadowSpheres(CSphereVolumeList& spheres) const {
    for (const CInstanceView* view : m_views)
        if (view)
            view->CollectShadowSphere(spheres);
}

void CInstanceViewList::CollectCasterSpheres(CSphereVolumeList& spheres) const {
    for (const CInstanceView* view : m_views)
        if (view)
            view->CollectCasterSphere(spheres);
}

void CInstanceViewList::PrepareDraw() {
    for (CInstanceView* view : m_views)
        if (view)
            view->PrepareDraw();
}

bool CInstanceViewList::DrawShadows(IGraphEngine* engine, CShadowMap* shadowMap, int shadowMode) {
    for (CInstanceView* view : m_views)
        if (view && !view->DrawShadow(engine, shadowMap, shadowMode))
            return false;
    return true;
}

void CInstanceViewList::CollectDrawables(CDrawInstanceList& list) const {
    list.m_list.clear();
    for (const CInstanceView* view : m_views)
        if (view)
            view->CollectDrawables(list);
}

bool CInstanceViewList::IsLoading() const {
    for (const CInstanceView* view : m_views)
        if (view && view->IsLoading())
            return true;
    return false;
}

bool CInstanceViewList::IsUpToDate(const CInstanceList& instances, bool debugNormals) const {
    for (int i = 0; i < instances.GetCount(); ++i) {
        if (static_cast<std::size_t>(i) >= m_views.size())
            return false;
        const CInstanceView* view = m_views[static_cast<std::size_t>(i)];
        CInstance* instance = instances.GetInstance(i);
        // An empty slot is current only when it has no view, a filled one only when its view
        // exists and matches; one mismatch makes the whole list out of date.
        if (instance ? !view || !view->Matches(instance, debugNormals) : view != nullptr)
            return false;
    }
    return true;
}

}  // namespace sealengine
