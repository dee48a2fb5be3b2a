#pragma once

#include <cstdint>
#include <string>

#include "foundation/contracts/interface.h"
#include "graphics/chipmunk/fps.h"
#include "graphics/chipmunk/trel_model.h"
#include "graphics/dash_text_sprite_creater.h"
#include "graphics/text_sprite_manager.h"
#include "graphics/text_sprite_property.h"

class IMainWindow;
class IGraph;
class ISurfaceFactory;
class IEncodeCG;
class ITimer;
class IDrawPluginManager;
class IDrawD3DPluginManager;

namespace chipmunk {

class CTrelEngine;
class CGetSurface;
class CSceneRendererD3D9;

// Registered with the main system's callback set: each time the script's run
// returns it drops the Direct3D side of the engine.
class CFinalizer : public IInterface {
public:
    explicit CFinalizer(CTrelEngine* engine) : m_engine(engine) {}
    int AddRef() override { return 1; }
    // Releases the draw plug-in object's device resources and every sprite's
    // draw plug-in, then forgets the engine; 0.
    int Release() override;
    void Forget() { m_engine = nullptr; }

    ~CFinalizer() override = default;

private:
    CTrelEngine* m_engine;
};

// The sprite engine: one global object. Pointers are null until chipmunk::Init.
class CTrelEngine {
public:
    CTrelEngine();
    virtual ~CTrelEngine();
    CTrelEngine(const CTrelEngine&) = delete;
    CTrelEngine& operator=(const CTrelEngine&) = delete;

    CTrelModel& GetModel() { return m_model; }
    CSpriteList& GetCurrentSprites() { return m_model.GetCurrentScene().GetSpriteList(); }

    CFinalizer m_finalizer;
    IMainWindow* m_mainWindow = nullptr;  // borrowed
    IGraph* m_graph = nullptr;
    ISurfaceFactory* m_surfaceFactory = nullptr;
    IEncodeCG* m_encoder = nullptr;
    ITimer* m_timer = nullptr;  // borrowed
    IDrawPluginManager* m_drawPluginManager = nullptr;
    // Where the font pack is looked for; the text creator opens it on first use.
    std::string m_fontPackPath;
    // Character surfaces by style and text; its creator draws them.
    CTextSpriteManager m_textSpriteManager;
    // The style every text operation uses; scripts and part sprites set it.
    CTextSpriteProperty m_textProperty;
    CDashTextSpriteCreater m_dashCreater;
    CTrelModel m_model;
    // The scene renderer, owned; made and deleted by the renderer's side
    // through the deleter it leaves here.
    CSceneRendererD3D9* m_renderer = nullptr;
    void (*m_rendererDeleter)(CSceneRendererD3D9*) = nullptr;
    int m_renderMode = 0;
    bool m_secondSceneEnabled = true;
    // The engine's draw plug-in of the graphics engine, one reference.
    IInterface* m_dxPlugin = nullptr;
    // Called by the finalizer before the sprites drop their draw plug-ins, so
    // that the draw plug-in object lets go of its device resources.
    void (*m_releaseDeviceResources)(CTrelEngine*) = nullptr;
    // The 3D-layer manager handed out by GetDrawD3DPluginManager, one reference.
    IDrawD3DPluginManager* m_drawD3DPluginManager = nullptr;
    CFPS m_fps;
    CGetSurface* m_getSurface = nullptr;
    bool m_debug = false;
    // Frame pacing.
    int m_frameCount = 0;
    std::uint32_t m_measureStart = 0;
    bool m_pauseWhenInactive = false;
    bool m_adaptiveWait = true;
    int m_waitTime = 0;
    // The earliest time the next paced frame may end, in microseconds of the
    // pacing clock (sprite_engine_library.h); 0 before the first.
    std::int64_t m_nextFrameEndUs = 0;
    bool m_frameSkip = false;
    bool m_frameSkipAllowed = true;
    bool m_frameSkipBlocked = false;
    int m_skipCounter = 0;
    int m_skipInterval = 10;
    int m_workingSetMB = 0;
    int m_peakWorkingSetMB = 0;
};

}  // namespace chipmunk
