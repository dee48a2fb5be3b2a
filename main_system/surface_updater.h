#pragma once

#include <functional>
#include <string>

#include "foundation/contracts/surface_interface.h"
#include "main_system/dx_option.h"
#include "main_system/dx_system.h"
#include "main_system/surface_d3d_updater.h"

namespace kolm0 {

// Presents each frame into the client area (see CSurfaceD3DUpdater) and
// holds the graphics engine and the display options.
class CSurfaceUpdater {
public:
    CSurfaceUpdater();
    virtual ~CSurfaceUpdater();
    CSurfaceUpdater(const CSurfaceUpdater&) = delete;
    CSurfaceUpdater& operator=(const CSurfaceUpdater&) = delete;

    void SetWindow(platform::WindowHandle window, platform::InstanceHandle instance);
    void SetGameSize(int width, int height);
    void SetDisplaySize(int width, int height);
    void SetEngineMaker(GraphEngineMaker maker) { m_dxSystem.SetMaker(std::move(maker)); }

    // Presents the current frame with filter mode 0 (bilinear) or 1 (bicubic).
    bool Present(platform::InstanceHandle instance, int filterMode);
    // Captures the game picture at the game size (the draw plug-ins drawn
    // off-screen; a blank picture while nothing can draw) and writes it as
    // BMP (type 0) or JPEG (type 1). False on any failure.
    bool SaveScreenshot(const std::string& path, int type);
    // Where screenshots take their surfaces: a factory with a reference for
    // the caller, or null.
    void SetSurfaceFactorySource(std::function<ISurfaceFactory*()> source) {
        m_surfaceFactory = std::move(source);
    }
    // A display option changed: rebuild the device. A failed release clears
    // the rebuilding flag again and is reported once; the next frame or size
    // change builds afresh.
    bool Rebuild();

    // The engine, made on first request at the game size; null without a maker.
    IPresentationEngine* GetGraphEngine(platform::InstanceHandle instance);
    IPresentationEngine* PeekGraphEngine() { return m_dxSystem.Peek(); }
    CDXOption& GetOption() { return m_option; }
    CSurfaceD3DUpdater& GetPresenter() { return m_presenter; }
    bool IsFailed() const { return m_failed; }
    bool IsRebuilding() const { return m_rebuilding; }
    void SetRebuilding(bool on) { m_rebuilding = on; }
    // Drops the presenter and the engine (window destroyed or components ended).
    void ReleaseAll();

    bool ClientToGame(int& x, int& y) const { return m_presenter.ClientToGame(x, y); }
    bool GameToClient(int& x, int& y) const { return m_presenter.GameToClient(x, y); }

private:
    // A lost device is rebuilt; false when that fails.
    bool CheckDevice();
    void Prepare(platform::InstanceHandle instance, int filterMode);

    CSurfaceD3DUpdater m_presenter;
    CDXSystem m_dxSystem;
    CDXOption m_option;
    std::function<ISurfaceFactory*()> m_surfaceFactory;
    bool m_failed = false;
    bool m_rebuilding = false;
    bool m_releaseFailureReported = false;
    int m_gameWidth = 0;
    int m_gameHeight = 0;
    int m_displayWidth = 0;
    int m_displayHeight = 0;
};

}  // namespace kolm0
