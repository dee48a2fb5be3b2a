/*
 * Keeps one frame window in step with the tabs of a log, giving each tab a text window inside a
 * tab strip. Opening the frame builds the strip first and then the text windows, which take the
 * strip as parent; a tab created later is added through OnTabCreated. While the frame is open, a
 * pump hook draws the text windows whose contents changed. Destroying the frame stores its
 * placement and takes down the windows, but the text objects stay in m_texts and get new windows
 * at the next opening.
 */
#include "tools/log_viewer/log_viewer.h"

#include "foundation/text/sjis_literal.h"
#include "foundation/gui/user_notice.h"
#include "platform/window/tool_window.h"
#include "platform/window/window.h"
#include "system_libraries/filedialog/save_file_dlg.h"
#include "tools/script_tool_kit/icon_resources.h"
#include "tools/script_tool_kit/stored_settings.h"
#include "platform/file/host_path.h"

namespace dplogviewer {
namespace {

namespace pw = platform::window;

platform::window::MenuHandle MakeMenu() {
    const pw::MenuHandle bar = pw::CreateMenu();
    const pw::MenuHandle file = pw::CreatePopupMenu();
    pw::AppendMenuItem(file, pw::menuflag::kString, CLogViewer::kCommandSaveAs,
                       common::SJ("名前を付けて保存(&A)..."));
    pw::AppendMenuItem(file, pw::menuflag::kSeparator, 0, "");
    pw::AppendMenuItem(file, pw::menuflag::kString, CLogViewer::kCommandClose, common::SJ("閉じる(&C)"));
    // For a popup item the id argument carries the submenu's handle. The bar then owns that
    // submenu, so destroying the bar destroys both.
    pw::AppendMenuItem(bar, pw::menuflag::kPopup, file, common::SJ("ﾌｧｲﾙ(&F)"));
    return bar;
}

}  // namespace

CLogViewer::CLogViewer(COutputLog& log) : m_log(log) {}

CLogViewer::~CLogViewer() {
    Close();
    m_texts.clear();
    // A menu attached to a window is destroyed along with it, so the handle may already be dead
    // here; Open makes the same check before reusing it.
    if (m_menu != 0 && pw::IsMenu(m_menu))
        pw::DestroyMenu(m_menu);
}

const char* CLogViewer::GetMenuCaption() {
    return common::SJ("ﾛｸﾞﾋﾞｭｰﾜ(&L)").c_str();
}

CLogTextWnd* CLogViewer::TextWindow(int tab) {
    if (tab < 0 || tab >= static_cast<int>(m_texts.size()))
        return nullptr;
    return m_texts[static_cast<std::size_t>(tab)].get();
}

// Fills the tab's slot, growing the vector with null entries if needed. An object left from an
// earlier opening is reused and only its window is made anew; `log` is then used just for the
// tab's name.
bool CLogViewer::CreateTextWindow(int tab, CLogWnd& log) {
    if (static_cast<int>(m_texts.size()) <= tab)
        m_texts.resize(static_cast<std::size_t>(tab) + 1);
    auto& text = m_texts[static_cast<std::size_t>(tab)];
    if (!text)
        text = std::make_unique<CLogTextWnd>(log);
    if (!text->Create(m_tabWindow.GetHandle(), m_log.Instance()))
        return false;
    m_tabWindow.AddTab(log.Name(), text->GetHandle());
    return true;
}

bool CLogViewer::Open() {
    if (IsOpen()) {
        pw::SetForegroundWindow(m_window);
        return true;
    }
    m_className = "DPLogViewerClass";
    m_title = common::SJ("ログビューワ");
    m_style = pw::style::kOverlappedWindow | pw::style::kClipChildren;
    m_exStyle = 0;
    dpanalysis::StoredPlacement placement{0, 0, 800, 600};
    dpanalysis::ReadStoredPlacement(kSettingsKey, {"WindowX", "WindowY", "WindowWidth", "WindowHeight"},
                                    placement);
    m_x = placement.x;
    m_y = placement.y;
    m_width = placement.width;
    m_height = placement.height;
    if (m_menu == 0 || !pw::IsMenu(m_menu))
        m_menu = MakeMenu();
    if (!dpanalysis::CWindow::Create(m_log.Instance())) {
        // OnCreate stores the handle before it can fail, so it is reset here; otherwise IsOpen
        // would report a frame that does not exist.
        m_window = platform::kNoWindow;
        return false;
    }
    pw::ShowWindow(m_window, pw::kShow);
    pw::SetForegroundWindow(m_window);
    for (int tab = 0; tab < m_log.GetTabCount(); ++tab) {
        CLogTextWnd* text = TextWindow(tab);
        if ((!text || text->GetHandle() == platform::kNoWindow) && !CreateTextWindow(tab, *m_log.GetTab(tab)))
            return false;
    }
    // The hook captures `this`, so it must not outlive the viewer; OnDestroy removes it and sets
    // the id back to -1, which lets the next opening add one again.
    if (m_pumpHook < 0)
        m_pumpHook = pw::AddPumpHook([this] { RenderChangedWindows(); });
    return true;
}

void CLogViewer::Close() {
    if (IsOpen() && pw::DestroyWindow(m_window))
        m_window = platform::kNoWindow;
}

// Appended text only marks its window, so many texts between two pump passes cost one drawing. A
// hidden window keeps its mark until it is shown.
void CLogViewer::RenderChangedWindows() {
    for (auto& text : m_texts)
        if (text)
            text->RenderIfNeeded();
}

bool CLogViewer::OnTabCreated(int tab, CLogWnd& log) {
    // With the frame closed nothing is made and this still counts as success: OnCreate makes
    // windows for all tabs at the next opening.
    if (!IsOpen())
        return true;
    if (!CreateTextWindow(tab, log)) {
        m_texts.resize(static_cast<std::size_t>(tab));
        return false;
    }
    CLogTextWnd& text = *m_texts[static_cast<std::size_t>(tab)];
    text.ResetHorizontalScroll();
    text.ScrollToLine(0, false);
    return true;
}

dpanalysis::LResult CLogViewer::OnCreate(WindowHandle window, WParam, LParam) {
    m_window = window;
    dpanalysis::SetWindowIconResource(window, dpanalysis::kIconLogViewer);
    // The strip must exist before the loop, since its handle is the parent of every text window.
    // Returning -1 makes the frame's creation fail.
    if (!m_tabWindow.Create(window, m_log.Instance()))
        return -1;
    for (int tab = 0; tab < m_log.GetTabCount(); ++tab)
        if (!CreateTextWindow(tab, *m_log.GetTab(tab)))
            return -1;
    return 0;
}

dpanalysis::LResult CLogViewer::OnSize(WindowHandle, WParam, LParam second) {
    // The mask undoes the sign of the 16-bit halves: a width of 40000 read as -25536 becomes 40000
    // again.
    pw::MoveWindow(m_tabWindow.GetHandle(), 0, 0, pw::PointX(second) & 0xFFFF, pw::PointY(second) & 0xFFFF);
    return 0;
}

dpanalysis::LResult CLogViewer::OnCommand(WindowHandle window, WParam first, LParam) {
    switch (pw::LowWord(first)) {
        case kCommandClose:
            pw::DestroyWindow(window);
            break;
        case kCommandSaveAs:
            SaveSelectedTab();
            break;
        default:
            break;
    }
    return 0;
}

void CLogViewer::SaveSelectedTab() {
    filedialog::CSaveFileDlg dialog;
    dialog.SetOwner(m_window);
    dialog.AddFilter(common::SJ("ﾃｷｽﾄﾌｧｲﾙ (*.txt)"), "*.txt");
    dialog.AddFilter(common::SJ("すべてのﾌｧｲﾙ (*.*)"), "*.*");
    dialog.SetFileName("");
    if (!dialog.Show())
        return;
    // Read after the dialog closes, so the tab selected at that moment is saved; the range check
    // covers a strip without a valid selection.
    const int tab = m_tabWindow.m_selected;
    if (tab < 0 || tab >= m_log.GetTabCount())
        return;
    const std::string path = dialog.GetFileName();
    if (!m_log.SaveLog(path.c_str(), tab, true))
        usernotice::ErrorBox(common::SJ("【 %s 】の保存に失敗しました").c_str(),
                             platform::file::HostPathText(path).c_str());
}

dpanalysis::LResult CLogViewer::OnDestroy(WindowHandle window, WParam, LParam) {
    pw::Rect normal;
    if (pw::GetWindowPlacement(window, normal)) {
        // Negative coordinates wrap to unsigned: -8 is stored as 4294967288.
        dpanalysis::WriteStoredValue(kSettingsKey, "WindowX", static_cast<std::uint32_t>(normal.left));
        dpanalysis::WriteStoredValue(kSettingsKey, "WindowY", static_cast<std::uint32_t>(normal.top));
        dpanalysis::WriteStoredValue(kSettingsKey, "WindowWidth", static_cast<std::uint32_t>(normal.Width()));
        dpanalysis::WriteStoredValue(kSettingsKey, "WindowHeight", static_cast<std::uint32_t>(normal.Height()));
    }
    // The lines stay with the tabs; their windows go.
    for (auto& text : m_texts) {
        if (!text)
            continue;
        text->Glyphs().Clear();
        text->DestroyWindowAndClass();
    }
    if (m_pumpHook >= 0) {
        pw::RemovePumpHook(m_pumpHook);
        m_pumpHook = -1;
    }
    m_window = platform::kNoWindow;
    return 0;
}

IJaffaDebugPlugin* GetPlugin() {
    return GetLogViewer();
}

CLogViewer* GetLogViewer() {
    COutputLog* log = COutputLog::GetInstance();
    if (!log)
        return nullptr;
    if (!log->Windows())
        log->SetWindows(std::make_unique<CLogViewer>(*log));
    // The downcast relies on a CLogViewer being the only kind of object ever passed to SetWindows.
    return static_cast<CLogViewer*>(log->Windows());
}

}  // namespace dplogviewer
