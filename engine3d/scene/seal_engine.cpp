/*
 * Runs one scene as a model that outlives its view: the view exists only while the render mode is
 * above 0 and the scene is not suspended, and it is dropped and remade around those changes.
 * BuildModel advances the timer and moves the instances, BuildView then builds from that same
 * step, and DrawView draws the result. Init must succeed before any of this, and Clear takes
 * things down in the order that the worker threads and the graph engine require. Saving and
 * loading use one fixed field order.
 */
#include "engine3d/scene/seal_engine.h"

#include <cstdint>
#include <thread>

#include "engine3d/resources/game_texture_manager.h"
#include "engine3d/resources/resource_manager.h"
#include "engine3d/groundwork/engine_error.h"
#include "engine3d/scene/model/instance.h"
#include "engine3d/scene/seal_view.h"
#include "foundation/files/file_image_analyser.h"
#include "foundation/files/file_image_maker.h"
#include "foundation/text/sjis_literal.h"
#include "foundation/worker_thread_manager.h"
#include "foundation/contracts/graph_engine_interface.h"
#include "foundation/contracts/main_system_interfaces.h"

namespace sealengine {

namespace {

bool Report(const char* utf8) {
    // The text goes in as an argument of "%s", so a percent sign in a message is not read as a
    // format.
    return ReportEngineError("%s", common::SJ(utf8).c_str());
}

// Clears the show-at-once flag for the length of a step and sets it again at
// its end, so that errors raised inside the step wait for the flush.
class CQueuedErrors {
public:
    CQueuedErrors() { g_showErrorsAtOnce = false; }
    // Sets the flag to true instead of restoring its former value, so these guards must not be
    // nested: the end of an inner one would end the queuing of the outer one.
    ~CQueuedErrors() { g_showErrorsAtOnce = true; }
    CQueuedErrors(const CQueuedErrors&) = delete;
    CQueuedErrors& operator=(const CQueuedErrors&) = delete;
};

}  // namespace

CSealEngine::CSealEngine(thread::CWorkerThreadManager* workers, CSoundManager* sounds)
    : m_model(workers), m_sounds(sounds), m_workers(workers) {}

CSealEngine::~CSealEngine() {
    Clear();
}

bool CSealEngine::Init(IComponentSupplier* supplier, IGraphEngine* graph, CShaderManager* shaders,
                       CResourceManager* resources) {
    // A repeated Init starts from an empty engine and gives back the graph reference that the
    // earlier one took.
    Clear();
    if (!g_isSSESupported())
        Report("SSE命令が使えない環境では正しく動作しない可能性があります");
    g_mainThreadId = std::this_thread::get_id();
    m_graph = graph;
    if (m_graph)
        m_graph->AddRef();
    // The resource and texture managers are kept as plain pointers. Clear only forgets them, so
    // their owner must outlive this engine's use of them.
    m_resourceManager = resources;
    if (resources) {
        // Engines that share a resource manager also share its texture manager: the first Init
        // creates it and later ones find it.
        if (!resources->GetGameTextureManager()) {
            auto* textures = new CGameTextureManager;
            resources->SetGameTextureManager(textures);
            textures->SetResourceManager(resources);
        }
        m_textureManager = resources->GetGameTextureManager();
    }
    m_model.SetResourceManager(m_resourceManager);
    m_model.SetTextureManager(m_textureManager);
    m_shaders = shaders;
    if (!m_model.Reset())
        return false;
    IMainSystem* system = supplier ? supplier->GetMainSystem() : nullptr;
    auto* timer = system ? static_cast<ITimer*>(system->QueryInterface(mainsystem::kIID_ITimer)) : nullptr;
    // A failure here or in the model's Reset leaves the graph reference held; Clear, which the
    // destructor also calls, releases it.
    if (!timer)
        return false;
    m_timer.SetTimer(timer);
    m_timer.Reset();
    return true;
}

void CSealEngine::Clear() {
    m_shaders = nullptr;
    // The view was initialised with the graph engine, so it goes before that reference is
    // released.
    m_view.reset();
    if (m_graph) {
        m_graph->Release();
        m_graph = nullptr;
    }
    // Queued work may still use the instances, so it has to finish before they are cleared.
    if (m_workers)
        m_workers->WaitIdle();
    m_model.m_instances.Clear();
    // Releasing models posts ground rebuilds: they finish before the ground goes.
    if (m_workers)
        m_workers->WaitIdle();
    m_model.m_ground.Clear();
    m_resourceManager = nullptr;
    m_textureManager = nullptr;
    m_suspended = false;
}

bool CSealEngine::BuildModel() {
    // The one place in this class that advances the timer. BuildView reads the stored step, so
    // building the view twice between two model updates uses the same step.
    const int step = m_timer.Advance();
    bool result;
    {
        CQueuedErrors queued;
        result = m_model.m_instances.Update(step, m_timeScale);
        if (!result)
            Report("モデルのビルドに失敗しました");
        // Flushed on success too, so errors raised during an update that still succeeded are
        // shown. BuildView and DrawView flush only when they fail.
        FlushEngineErrors();
    }
    return result;
}

bool CSealEngine::BuildView() {
    // Having nothing to build counts as success, so a hidden or suspended scene does not fail its
    // caller.
    if (m_suspended || !m_view)
        return true;
    CQueuedErrors queued;
    if (!m_view->Build(m_timer.GetStep())) {
        Report("ビューのビルドに失敗しました");
        FlushEngineErrors();
        return false;
    }
    return true;
}

bool CSealEngine::DrawView() {
    if (m_suspended || !m_drawEnabled || !m_view)
        return true;
    CQueuedErrors queued;
    if (!m_view->Draw()) {
        Report("ビューの描画に失敗しました");
        FlushEngineErrors();
        // From the next call on, the check at the top returns true without drawing, so a lasting
        // draw failure is reported once and not every frame.
        m_drawEnabled = false;
        return false;
    }
    return true;
}

bool CSealEngine::CreateView() {
    if (m_view)
        return true;
    if (!m_graph)
        return false;
    m_view = std::make_unique<CSealView>(m_sounds, m_workers, m_shaders);
    // The loading mode and both managers are handed over before Init, so that they are in place
    // when the view initialises.
    m_view->SetThreadLoading(m_threadLoading);
    m_view->SetResourceManager(m_resourceManager);
    m_view->SetTextureManager(m_textureManager);
    // A view whose initialisation failed stays: the next build or draw fails
    // with its own report.
    return m_view->Init(m_graph, &m_model);
}

bool CSealEngine::SetRenderMode(int mode) {
    // While suspended only the mode is stored; Resume reads it and makes the view then. Setting
    // mode 1 on a suspended scene therefore creates nothing yet.
    if (!m_suspended) {
        if (mode > 0)
            CreateView();
        else
            m_view.reset();
    }
    m_model.m_renderMode = mode;
    return true;
}

void CSealEngine::SetThreadLoading(bool loading) {
    if (loading == m_threadLoading)
        return;
    // The setting is passed to the existing instances, to their container and to the view. A view
    // made later gets it from m_threadLoading in CreateView.
    for (int i = 0; i < m_model.m_instances.GetCount(); ++i) {
        if (CInstance* instance = m_model.m_instances.GetInstance(i))
            instance->SetBackground(loading);
    }
    m_model.m_instances.SetBackground(loading);
    if (m_view)
        m_view->SetThreadLoading(loading);
    m_threadLoading = loading;
}

bool CSealEngine::IsLoading() {
    if (m_model.m_instances.IsLoading())
        return true;
    if (!m_view)
        return false;
    // The view counts as loading while any one of the three is unfinished: its instance views, its
    // surface textures or the readiness of all instance views. Without a view only the model
    // decides.
    return m_view->m_instanceViews.IsLoading() || !m_view->m_surfaceTextures.AreTexturesCreated() ||
           !m_view->AllInstanceViewsReady();
}

bool CSealEngine::Suspend() {
    if (m_suspended)
        return true;
    if (IsLoading())
        return Report("スレッドローディング中はサスペンドできません");
    // Only the view goes. The model keeps its instances and render mode, from which Resume can
    // make the view again.
    m_view.reset();
    m_suspended = true;
    return true;
}

bool CSealEngine::Resume() {
    if (!m_suspended)
        return true;
    if (IsLoading())
        return Report("スレッドローディング中はレジュームできません");
    // A failure returns before m_suspended is cleared, so the scene stays suspended. With a render
    // mode of 0 or less no view is needed and resuming goes on without one.
    if (m_model.m_renderMode >= 1 && !CreateView())
        return Report("レジュームでのDirect3Dオブジェクト作成に失敗しました");
    m_timer.Reset();
    m_suspended = false;
    return true;
}

void CSealEngine::ReleaseGraphEngine() {
    // The view gives up its device objects while the graph reference is still held. Clearing the
    // pointer afterwards keeps Clear from releasing it a second time and makes CreateView refuse a
    // new view.
    if (m_view)
        m_view->ReleaseDeviceObjects();
    if (m_graph) {
        m_graph->Release();
        m_graph = nullptr;
    }
}

bool CSealEngine::SaveState(fileimage::CFileImageMaker& maker) const {
    // The image holds a version (0), the model, then one byte each for thread loading and
    // suspension. LoadState reads in this order and accepts no other version, so a change of
    // layout has to be made in both.
    maker.WriteInt(0);
    if (!m_model.Save(maker))
        return false;
    maker.GetVector().push_back(m_threadLoading ? 1 : 0);
    maker.GetVector().push_back(m_suspended ? 1 : 0);
    return true;
}

bool CSealEngine::LoadState(fileimage::CFileImageAnalyser& analyser) {
    std::int32_t version = 0;
    if (!analyser.ReadInt(version) || version != 0)
        return false;
    if (!m_model.Load(analyser))
        return false;
    bool threadLoading = false;
    if (!analyser.ReadBool(threadLoading))
        return false;
    // A view made and built during the load loads in the foreground.
    m_threadLoading = false;
    bool ok = false;
    bool suspended = false;
    if (analyser.ReadBool(suspended)) {
        m_suspended = suspended;
        // A scene saved while suspended gets no view here: BuildView then returns true at once and
        // Resume makes the view later. Otherwise the loaded render mode decides whether one is
        // needed.
        ok = suspended || m_model.m_renderMode <= 0 || CreateView();
        if (ok) {
            m_timer.Reset();
            ok = BuildView();
        }
        if (ok && m_view)
            m_view->SetRestoredFromState(true);
    }
    // Reached also when the suspended flag could not be read, so the temporary foreground setting
    // does not remain after a failed load.
    m_threadLoading = threadLoading;
    return ok;
}

}  // namespace sealengine
