#pragma once

#include <memory>

#include "engine3d/scene/model/seal_model.h"
#include "engine3d/groundwork/timer.h"

class IComponentSupplier;
class IGraphEngine;

namespace fileimage {
class CFileImageAnalyser;
class CFileImageMaker;
}  // namespace fileimage

namespace thread {
class CWorkerThreadManager;
}

namespace sealengine {

class CGameTextureManager;
class CResourceManager;
class CSealView;
class CShaderManager;
class CSoundManager;

// The engine of one 3D plug-in: its scene model and, while the scene is shown
// and not suspended, the scene view. It advances the scene once per model
// update, builds and draws the view once per screen frame, drops and remakes
// every device object on suspend, resume and render-mode changes, and writes
// and reads the scene as an engine-state image. Window thread only.
class CSealEngine {
public:
    CSealEngine(thread::CWorkerThreadManager* workers, CSoundManager* sounds);
    virtual ~CSealEngine();
    CSealEngine(const CSealEngine&) = delete;
    CSealEngine& operator=(const CSealEngine&) = delete;

    // Keeps (and references) the graph engine, gives the resource manager a
    // texture manager when it has none, resets the model and takes the main
    // system's timer. False without a timer or when the model cannot reset.
    bool Init(IComponentSupplier* supplier, IGraphEngine* graph, CShaderManager* shaders,
              CResourceManager* resources);
    // Drops everything Init built; waits for the worker threads first.
    void Clear();

    // One model step: the instances move by the time since the last step.
    bool BuildModel();
    bool BuildView();
    // A failed draw disables drawing for good.
    bool DrawView();

    // Above 0 shows the scene (makes the view unless suspended); 0 or less
    // drops the view. Always true.
    bool SetRenderMode(int mode);
    void SetThreadLoading(bool loading);
    bool IsLoading();
    bool Suspend();
    bool Resume();

    bool SaveState(fileimage::CFileImageMaker& maker) const;
    bool LoadState(fileimage::CFileImageAnalyser& analyser);

    // What the module's ReleaseResources does for one plug-in: the view's
    // device objects go and the graph engine is released, so the scene stays
    // idle from then on.
    void ReleaseGraphEngine();

    CSealModel& GetModel() { return m_model; }
    CSealView* GetView() const { return m_view.get(); }
    CTimer& GetTimer() { return m_timer; }
    bool IsSuspended() const { return m_suspended; }
    bool GetThreadLoading() const { return m_threadLoading; }
    void SetTimeScale(int scale) { m_timeScale = scale; }
    int GetTimeScale() const { return m_timeScale; }

private:
    bool CreateView();

    CSealModel m_model;
    IGraphEngine* m_graph = nullptr;
    std::unique_ptr<CSealView> m_view;
    bool m_drawEnabled = true;
    CResourceManager* m_resourceManager = nullptr;
    CGameTextureManager* m_textureManager = nullptr;
    CSoundManager* m_sounds;
    CTimer m_timer;
    int m_timeScale = 1;
    thread::CWorkerThreadManager* m_workers;
    CShaderManager* m_shaders = nullptr;
    bool m_threadLoading = true;
    bool m_suspended = false;
};

}  // namespace sealengine
