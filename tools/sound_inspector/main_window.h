#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "tools/inspector_kit/kit_names.h"
#include "tools/sound_inspector/option_window.h"
#include "tools/sound_inspector/sound_list_window.h"

namespace dpsound {

using inspectorkit::InstanceHandle;
using inspectorkit::LParam;
using inspectorkit::LResult;
using inspectorkit::WindowHandle;
using inspectorkit::WParam;

// The sound inspector's frame: the channel list above the volume pane,
// a bar between them, a 33 ms refresh timer, menu 135, and its placement
// kept in the settings store.
class CMainWindow : public CWindow {
public:
    static constexpr int kTimerId = 1;
    static constexpr int kRefreshPeriod = 33;
    static constexpr int kCommandExit = 40208;
    static constexpr int kCommandShownKinds = 40209;

    CMainWindow(std::string className, const inspectorkit::WindowClass& windowClass, InstanceHandle instance);
    ~CMainWindow() override;
    LResult WindowProc(WindowHandle window, std::uint32_t message, WParam first, LParam second) override;

    // Creates the frame (menu 135, visible) at the outer placement given;
    // false when it could not be made or did not keep its panes.
    bool Open(int x, int y, int width, int height);
    // The stored placement over the given defaults.
    void LoadWindowPos(int& x, int& y, int& width, int& height) const;
    void SaveWindowPos(WindowHandle window);

    CSoundListWindow* GetListWindow() const { return m_list.get(); }
    COptionWindow* GetOptionWindow() const { return m_option.get(); }
    CSplitWindow* GetSplitWindow() const { return m_split.get(); }

private:
    void OnCreate(WindowHandle window);
    void OnDestroy(WindowHandle window);
    void OnTimer();
    void OnCommand(int command);
    void OnMouseWheel(WParam first, LParam second);
    bool CreateSoundListWindow();
    bool CreateOptionWindow();
    bool CreateSplitWindow();
    void SelectShownKinds();

    InstanceHandle m_instance;
    std::unique_ptr<CSoundListWindow> m_list;
    std::unique_ptr<COptionWindow> m_option;
    std::unique_ptr<CSplitWindow> m_split;
    bool m_timerRunning = false;
    bool m_createFailed = false;
};

}  // namespace dpsound
