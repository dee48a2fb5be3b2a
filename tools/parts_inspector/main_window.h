#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "tools/inspector_kit/split_window.h"
#include "tools/inspector_kit/window.h"
#include "tools/parts_inspector/tab_window.h"
#include "tools/parts_inspector/view_window.h"

namespace dpparts {

// The colour dialog's record: 16 custom colours (all bytes 0xFF) that live
// as long as one dialog, the owner and the colour.
class CColorDialog {
public:
    CColorDialog() { m_customColours.fill(0xFFFFFFFFu); }
    virtual ~CColorDialog() = default;
    // Runs the dialog; the colour stays the starting one on Cancel.
    void Run();

    std::array<std::uint32_t, 16> m_customColours;
    platform::WindowHandle m_owner = platform::kNoWindow;
    std::uint32_t m_colour = 0;
};

// The parts inspector's frame: the tab window and the view window side by
// side with a bar between them, a status bar, menu 130, and a 33 ms timer
// that drives every refresh. Its placement is kept in the settings store.
class CMainWindow : public inspectorkit::CWindow {
public:
    static constexpr int kTimerId = 1;
    static constexpr int kRefreshPeriod = 33;
    static constexpr int kDefaultX = 100;
    static constexpr int kDefaultY = 100;
    static constexpr int kDefaultWidth = 800;
    static constexpr int kDefaultHeight = 600;
    // Menu 130.
    static constexpr int kCommandExit = 40094;
    static constexpr int kCommandColumns = 40095;
    static constexpr int kCommandViewColour = 40098;
    static constexpr int kCommandThumbnailColour = 40099;
    static constexpr int kCommandHideSprites = 40100;
    static constexpr int kCommandHideParts = 40101;
    static constexpr int kCommandPartsCount = 40211;

    CMainWindow(std::string className, platform::InstanceHandle instance);
    ~CMainWindow() override;

    inspectorkit::LResult WindowProc(platform::WindowHandle window, std::uint32_t message,
                                     inspectorkit::WParam first, inspectorkit::LParam second) override;

    // Creates the frame (menu 130, visible) at the outer placement given.
    bool Open(int x, int y, int width, int height);
    // The stored placement; a missing value keeps the default, and so does
    // a width or height below 1 (no window could be made with it).
    static void LoadWindowPos(int& x, int& y, int& width, int& height);
    void SaveWindowPos(platform::WindowHandle window) const;

    // One refresh of every pane.
    void OnTimer();
    void OnCommand(int command);
    void OnMouseWheel(std::uintptr_t wheel);
    // The status bar's text for this tick.
    std::string GetStatusText() const;
    // The parts-count box's text.
    std::string GetPartsCountText() const;

    CViewWindow* GetViewWindow() const { return m_view.get(); }
    CTabWindow* GetTabWindow() const { return m_tab.get(); }
    platform::WindowHandle GetStatusBar() const { return m_statusBar; }
    inspectorkit::CWindow* m_activeChild = nullptr;

private:
    void OnCreate(platform::WindowHandle window);
    void OnSize(int width, int height);
    void OnDestroy(platform::WindowHandle window);
    std::uint32_t PickColor(std::uint32_t initial) const;
    int ToggleMenuCheck(int command) const;
    void SelectListColumns();

    platform::InstanceHandle m_instance;
    std::unique_ptr<inspectorkit::CSplitWindow> m_split;
    std::unique_ptr<CViewWindow> m_view;
    std::unique_ptr<CTabWindow> m_tab;
    platform::WindowHandle m_statusBar = platform::kNoWindow;
    bool m_timerRunning = false;
};

}  // namespace dpparts
