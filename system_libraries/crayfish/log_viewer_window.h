#pragma once

#include <ctime>
#include <string>

#include "platform/window/kit/menu.h"
#include "platform/window/kit/window.h"
#include "platform/window/kit/window_callback.h"
#include "system_libraries/crayfish/text_view.h"
#include "system_libraries/crayfish/window_h_scroll.h"
#include "system_libraries/crayfish/window_v_scroll.h"

namespace crayfish {

class CLogList;
class CCrayfishSetting;

// Menu commands of the log window.
inline constexpr int kCommandSaveAs = 40031;
inline constexpr int kCommandClose = 40003;
inline constexpr int kCommandAutoScroll = 40033;

// The log window: a top-level window with a menu bar and both scroll bars
// that paints the log into its text view, at most once per message pump.
class CLogViewerWindow : public win32only::CWindowCallback {
public:
    CLogViewerWindow() = default;
    ~CLogViewerWindow() override;

    void SetLog(CLogList* list, CCrayfishSetting* setting) {
        m_list = list;
        m_setting = setting;
    }
    // Opens the window at the rectangle (outer, screen), or at 0, 0 with
    // 640 x 480 when `rect` is null. `positionFile` is where its position is
    // saved on closing (empty: nowhere); `folder` the save dialog's first
    // folder. False when the window or its font cannot be made.
    bool Create(platform::InstanceHandle instance, const std::string& title, const std::string& folder,
                const std::string& positionFile, const platform::window::Rect* rect);
    // Destroys the window, saving its position first; true without a window.
    bool Destroy();
    bool IsOpen() const;
    // The counts from the log, the end when automatic scrolling is on, both
    // bars; the paint follows at the next pump.
    void Refresh();
    // Paints now when a refresh is waiting.
    void PaintIfNeeded();

    platform::WindowHandle GetHandle() const { return m_window.GetHandle(); }

    platform::window::LResult OnMessage(platform::WindowHandle window, std::uint32_t message,
                                        platform::window::WParam first,
                                        platform::window::LParam second) override;

    // The local time of the save command's proposed name; tests fix it.
    using LocalTimeSource = bool (*)(std::tm& time);
    static void SetLocalTimeSource(LocalTimeSource source);

private:
    void OnCreate(platform::WindowHandle window);
    void OnSize(int width, int height);
    // The window object forgets its handle before this message arrives.
    void OnDestroy(platform::WindowHandle window);
    void Paint();
    void Scrolled();
    void SaveLog();
    void BuildMenu();

    win32only::CMenu m_menu;
    win32only::CWindow m_window;
    CWindowHScroll m_hScroll;
    CWindowVScroll m_vScroll;
    CTextView m_view;
    CLogList* m_list = nullptr;
    CCrayfishSetting* m_setting = nullptr;
    std::string m_title;
    std::string m_folder;
    std::string m_positionFile;
    bool m_fontFailed = false;
    bool m_dirty = false;
    int m_pumpHook = 0;
};

}  // namespace crayfish
