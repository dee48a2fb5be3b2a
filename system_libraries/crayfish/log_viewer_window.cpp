/*
 * Runs the log window: Create builds the menu and the window, whose messages come back through
 * OnMessage to size the surface, move the bars and carry out commands. New log text shows in two
 * steps: Refresh updates the bars and sets m_dirty, then the pump hook paints once. Scrolling
 * paints at once. The log and the setting are not owned; SetLog supplies them and either may be
 * null. On closing, the destroy message saves the position and gives back the hook, the font and
 * the surface.
 */
#include "system_libraries/crayfish/log_viewer_window.h"

#include <cstdio>
#include <vector>

#include "foundation/files/file_functions.h"
#include "foundation/text/sjis_literal.h"
#include "platform/dialog/headless.h"
#include "platform/dialog/message_box.h"
#include "platform/window/scroll_bar.h"
#include "platform/window/tool_window.h"
#include "system_libraries/crayfish/crayfish_setting.h"
#include "system_libraries/crayfish/log_list.h"
#include "system_libraries/crayfish/window_pos_file.h"
#include "system_libraries/filedialog/save_file_dlg.h"
#include "platform/file/host_path.h"

namespace crayfish {

namespace pw = platform::window;

namespace {

bool SystemLocalTime(std::tm& out) {
    const std::time_t now = std::time(nullptr);
    return localtime_r(&now, &out) != nullptr;
}

// Returned by reference so that SetLocalTimeSource can replace the one source shared by all log
// windows.
CLogViewerWindow::LocalTimeSource& TimeSource() {
    static CLogViewerWindow::LocalTimeSource source = &SystemLocalTime;
    return source;
}

constexpr std::uint32_t kOverlappedWindow = 0x00CF0000u;
constexpr std::uint32_t kVisible = 0x10000000u;
constexpr std::uint32_t kScrollBars = 0x00300000u;  // horizontal and vertical

}  // namespace

// A null source puts the system clock back, so SaveLog always has a function to call.
void CLogViewerWindow::SetLocalTimeSource(LocalTimeSource source) {
    TimeSource() = source ? source : &SystemLocalTime;
}

// The window has to go while the members still live: its destroy message comes back to OnMessage,
// and the pump hook holds `this` until OnDestroy removes it.
CLogViewerWindow::~CLogViewerWindow() {
    Destroy();
}

// Only the bar is handed to m_menu, since both popups hang from it. The automatic scrolling item
// gets its mark later, in OnCreate, from the setting.
void CLogViewerWindow::BuildMenu() {
    const pw::MenuHandle bar = pw::CreateMenu();
    const pw::MenuHandle file = pw::CreatePopupMenu();
    pw::AppendMenuItem(file, pw::menuflag::kString, kCommandSaveAs, common::SJ("名前を付けて保存(A)..."));
    pw::AppendMenuItem(file, pw::menuflag::kSeparator, 0, "");
    pw::AppendMenuItem(file, pw::menuflag::kString, kCommandClose, common::SJ("閉じる(&C)"));
    const pw::MenuHandle window = pw::CreatePopupMenu();
    pw::AppendMenuItem(window, pw::menuflag::kString, kCommandAutoScroll, common::SJ("自動ｽｸﾛｰﾙ(&S)"));
    pw::AppendMenuItem(bar, pw::menuflag::kPopup, file, common::SJ("ﾌｧｲﾙ(&F)"));
    pw::AppendMenuItem(bar, pw::menuflag::kPopup, window, common::SJ("ｳｨﾝﾄﾞｳ(&W)"));
    m_menu.Attach(bar, true);
}

// A window already open is kept as it stands, and the new title, folder and position file are
// ignored. Otherwise all fields are filled before m_window.Create(), because the create message
// reaches OnCreate during that call.
bool CLogViewerWindow::Create(platform::InstanceHandle instance, const std::string& title,
                              const std::string& folder, const std::string& positionFile,
                              const pw::Rect* rect) {
    if (IsOpen())
        return true;
    m_title = title;
    m_folder = folder;
    m_positionFile = positionFile;
    // Cleared for each attempt. When OnCreate sets it, the create message is answered with -1,
    // which makes the window's creation fail.
    m_fontFailed = false;
    BuildMenu();
    m_window.m_className = "CrayfishLogViewerWindowClass";
    m_window.m_title = title;
    m_window.m_instance = instance;
    // Headless the window stays hidden; everything else runs.
    m_window.m_style =
        kOverlappedWindow | kScrollBars | (platform::dialog::HeadlessRequested() ? 0 : kVisible);
    m_window.m_x = rect ? rect->left : 0;
    m_window.m_y = rect ? rect->top : 0;
    m_window.m_width = rect ? rect->Width() : 640;
    m_window.m_height = rect ? rect->Height() : 480;
    m_window.m_parent = platform::kNoWindow;
    m_window.m_menu = m_menu.GetHandle();
    m_window.m_callback = this;
    // Needs both a successful call and a live window. On failure the handle is cleared and the
    // menu released, so IsOpen() stays false and a later Create can build everything again.
    if (!m_window.Create() || !IsOpen()) {
        m_window.m_window = platform::kNoWindow;
        m_menu.Release();
        return false;
    }
    // Added only once the window stands, so a failed Create leaves no hook that points at this
    // object. The id is kept for OnDestroy, which treats 0 as no hook.
    m_pumpHook = pw::AddPumpHook([this] { PaintIfNeeded(); });
    return true;
}

// The stored handle alone is not enough, as it can still be set after the window itself is gone;
// the platform is asked as well.
bool CLogViewerWindow::IsOpen() const {
    return m_window.GetHandle() != platform::kNoWindow && pw::IsWindow(m_window.GetHandle());
}

bool CLogViewerWindow::Destroy() {
    // A repeated call, or one after the window was closed from its menu, ends here and counts as
    // success.
    if (!IsOpen())
        return true;
    const bool ok = pw::DestroyWindow(m_window.GetHandle());
    m_window.m_window = platform::kNoWindow;
    return ok;
}

// The font comes first, since without it the window is refused and the rest is pointless. The
// counts are set before Apply and ScrollToEnd, which take their range from them; the log may
// already hold lines from before the window opened.
void CLogViewerWindow::OnCreate(platform::WindowHandle window) {
    if (!m_view.CreateFont()) {
        m_fontFailed = true;
        return;
    }
    pw::Rect client;
    pw::GetClientRect(window, client);
    OnSize(client.Width(), client.Height());
    if (m_list) {
        m_hScroll.SetCount(m_list->GetLongest());
        m_vScroll.SetCount(m_list->GetCount());
    }
    m_menu.SetRadioCheck(kCommandAutoScroll, m_setting && m_setting->m_autoScroll);
    m_hScroll.Apply(window);
    m_vScroll.Apply(window);
    if (m_setting && m_setting->m_autoScroll)
        m_vScroll.ScrollToEnd(window);
    // The first picture waits for the pump hook, which Create adds after this message has been
    // answered.
    m_dirty = true;
}

// The divisions count whole cells only: a client area of 640 x 470 gives a page of 80 columns and
// 29 lines, the last 6 pixels not counted.
void CLogViewerWindow::OnSize(int width, int height) {
    const platform::WindowHandle window = m_window.GetHandle();
    m_view.Resize(window, width, height);
    m_hScroll.SetPage(width / CTextView::kCharWidth);
    m_vScroll.SetPage(height / CTextView::kLineHeight);
    m_hScroll.Apply(window);
    m_vScroll.Apply(window);
}

// Works with the message's handle, as the window object may no longer hold one. The placement is
// read while the window still exists, and it is the normal rectangle, so a maximised window does
// not store its maximised size.
void CLogViewerWindow::OnDestroy(platform::WindowHandle window) {
    pw::Rect normal;
    if (!m_positionFile.empty() && pw::GetWindowPlacement(window, normal))
        filesystem::SaveFile(WriteWindowPos(normal), m_positionFile);  // a failed write is silent
    // The hook goes before the view is released, so no later pump pass calls into a closed window;
    // the 0 keeps a second pass from removing it twice.
    if (m_pumpHook) {
        pw::RemovePumpHook(m_pumpHook);
        m_pumpHook = 0;
    }
    m_view.Release();
    m_dirty = false;
}

// Without a window this does nothing; the lines stay in the log and OnCreate picks them up. The
// counts are set before ScrollToEnd, which aims at the new range: with 101 lines it asks for
// position 100.
void CLogViewerWindow::Refresh() {
    if (!IsOpen() || !m_list)
        return;
    const platform::WindowHandle window = m_window.GetHandle();
    m_hScroll.SetCount(m_list->GetLongest());
    m_vScroll.SetCount(m_list->GetCount());
    m_hScroll.Apply(window);
    m_vScroll.Apply(window);
    if (m_setting && m_setting->m_autoScroll)
        m_vScroll.ScrollToEnd(window);
    // The person sees one paint per pass of the pump however many lines came.
    m_dirty = true;
}

void CLogViewerWindow::PaintIfNeeded() {
    if (m_dirty && IsOpen())
        Paint();
}

// Clearing the flag here lets a paint caused by scrolling or by a paint message also serve a
// waiting refresh, so the pump does not draw the same state again.
void CLogViewerWindow::Paint() {
    m_dirty = false;
    const platform::WindowHandle window = m_window.GetHandle();
    m_view.Paint(window, m_list, m_hScroll.GetPos(window), m_vScroll.GetPos(window));
}

void CLogViewerWindow::Scrolled() {
    Paint();
}

void CLogViewerWindow::SaveLog() {
    std::tm now{};
    TimeSource()(now);
    char name[128];
    // tm_year counts from 1900 and tm_mon from 0, so 100 and 0 appear as 2000 and 01. The name is
    // only a proposal that the dialog lets the user change.
    std::snprintf(name, sizeof name, common::SJ("Log%04d年%02d月%02d日%02d時%02d分.txt").c_str(),
                  now.tm_year + 1900, now.tm_mon + 1, now.tm_mday, now.tm_hour, now.tm_min);
    filedialog::CSaveFileDlg dialog;
    dialog.SetOwner(m_window.GetHandle());
    filedialog::AddFilter(dialog, common::SJ("ﾃｷｽﾄﾌｧｲﾙ (*.txt)"), "*.txt");
    filedialog::AddFilter(dialog, common::SJ("すべてのﾌｧｲﾙ (*.*)"), "*.*");
    dialog.SetFolder(m_folder);
    dialog.SetFileName(name);
    // When the dialog gives no file, nothing is written and no message is shown.
    if (!dialog.Show())
        return;
    std::string bytes;
    // Stored lines carry no break, so each gets CR LF here, the last one too; a cleared log, being
    // one empty line, becomes a file of 2 bytes.
    for (int i = 0; m_list && i < m_list->GetCount(); ++i)
        bytes.append(m_list->GetLine(i).m_text).append("\r\n");
    const std::string& path = dialog.GetFileName();
    const bool saved = filesystem::SaveFile(bytes.data(), bytes.size(), path);
    const std::string format = common::SJ(saved ? "【 %s 】\n保存しました" : "【 %s 】\n保存に失敗しました");
    const std::string shown = platform::file::HostPathText(path);
    // The format's length includes the two bytes of %s that the path replaces, so the whole
    // message and its terminator fit.
    std::vector<char> text(format.size() + shown.size() + 1);
    std::snprintf(text.data(), text.size(), format.c_str(), shown.c_str());
    platform::dialog::MessageBoxRequest box;
    box.owner = m_window.GetHandle();
    box.caption = m_title;
    box.text = text.data();
    platform::dialog::ShowMessageBox(box);
}

// A handled message returns its own answer; other messages, keys and commands go on to
// DefWindowProc with their arguments unchanged.
pw::LResult CLogViewerWindow::OnMessage(platform::WindowHandle window, std::uint32_t message,
                                        pw::WParam first, pw::LParam second) {
    switch (message) {
        case pw::msg::kCreate:
            OnCreate(window);
            return m_fontFailed ? -1 : 0;
        case pw::msg::kSize:
            // Minimising is passed over, so the surface and the page sizes of the last real size
            // are kept.
            if (first != pw::kSizeMinimised) {
                OnSize(pw::PointX(second), pw::PointY(second));
                // Painted at the pump: a bar that AddText brings also resizes.
                m_dirty = true;
            }
            return 0;
        case pw::msg::kPaint:
            Paint();
            return 0;
        case pw::msg::kDestroy:
            OnDestroy(window);
            return 0;
        case pw::msg::kHScroll:
            // Request is false for a code that moves nothing, such as the end of a drag, and the
            // repaint is then saved.
            if (m_hScroll.Request(window, pw::LowWord(first), static_cast<std::int16_t>(pw::HighWord(first))))
                Scrolled();
            return 0;
        case pw::msg::kVScroll:
            if (m_vScroll.Request(window, pw::LowWord(first), static_cast<std::int16_t>(pw::HighWord(first))))
                Scrolled();
            return 0;
        case pw::msg::kKeyDown: {
            const int pos = m_vScroll.GetPos(window);
            switch (static_cast<int>(first)) {
                case pw::vk::kPrior:
                    m_vScroll.MoveTo(window, pos - m_vScroll.GetPage());
                    break;
                case pw::vk::kNext:
                    m_vScroll.MoveTo(window, pos + m_vScroll.GetPage());
                    break;
                case pw::vk::kUp:
                    m_vScroll.MoveTo(window, pos - 1);
                    break;
                case pw::vk::kDown:
                    m_vScroll.MoveTo(window, pos + 1);
                    break;
                case pw::vk::kLeft:
                    m_hScroll.MoveTo(window, m_hScroll.GetPos(window) - 1);
                    break;
                case pw::vk::kRight:
                    m_hScroll.MoveTo(window, m_hScroll.GetPos(window) + 1);
                    break;
                default:
                    // Returns directly, so a key without a meaning here causes no repaint.
                    return pw::DefWindowProc(window, message, first, second);
            }
            Scrolled();
            return 0;
        }
        case pw::msg::kMouseWheel: {
            // The high word is signed; without the cast a backward turn would read as a large
            // forward one.
            const int delta = static_cast<std::int16_t>(pw::HighWord(first));
            // Three lines for each whole notch, forward being up: two notches forward give 2 * -3
            // = -6 lines. The division comes first, so a part of a notch counts as 0.
            m_vScroll.MoveTo(window, m_vScroll.GetPos(window) + delta / pw::kWheelDelta * -3);
            Scrolled();
            return 0;
        }
        case pw::msg::kCommand:
            switch (pw::LowWord(first)) {
                case kCommandClose:
                    Destroy();
                    return 0;
                case kCommandAutoScroll: {
                    // The menu's mark is what gets toggled, and the setting follows it; OnCreate
                    // copies the other way. Turning it on does not scroll by itself: the next
                    // Refresh goes to the end.
                    const bool on = !m_menu.IsChecked(kCommandAutoScroll);
                    m_menu.SetRadioCheck(kCommandAutoScroll, on);
                    if (m_setting)
                        m_setting->m_autoScroll = on;
                    pw::DrawMenuBar(window);
                    return 0;
                }
                case kCommandSaveAs:
                    SaveLog();
                    return 0;
                default:
                    break;
            }
            break;
        default:
            break;
    }
    return pw::DefWindowProc(window, message, first, second);
}

}  // namespace crayfish
