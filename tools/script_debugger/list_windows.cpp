/*
 * Draws the debugger's three list panes (breakpoints, source files, call stack) and answers the
 * mouse in them. A click becomes a row number from the scroll position and the line pitch; the row
 * then leads to a source index and line, which go to the source window or, for a menu command,
 * into the shared state. The paused flag there decides whether a left click may pick a row.
 * Colours are window members, so a drawing method that changes one for a row sets it back
 * afterwards.
 */
#include "tools/script_debugger/list_windows.h"

#include <algorithm>

#include "foundation/text/path_functions.h"
#include "foundation/text/sjis_literal.h"
#include "platform/window/scroll_bar.h"
#include "platform/window/window.h"
#include "tools/script_debugger/shared_state.h"
#include "tools/script_debugger/source_wnd.h"
#include "tools/script_debugger/window_ids.h"

namespace dpanalysis {
namespace {

namespace pw = platform::window;

// The plain row background, and the value m_backColour returns to after a coloured row.
constexpr Rgb kWhite{255, 255, 255};

// Ranges are given as first and last index, so 10 rows become 0 to 9 and an empty list gets a
// maximum of -1. The mask names range and page only; no scroll position is passed.
void SetRanges(WindowHandle window, int columns, int rows) {
    pw::ScrollInfo info;
    info.mask = pw::scrollmask::kRange | pw::scrollmask::kPage;
    info.min = 0;
    info.max = columns - 1;
    info.page = 0;
    pw::SetScrollInfo(window, pw::kScrollBarHorizontal, info);
    info.max = rows - 1;
    pw::SetScrollInfo(window, pw::kScrollBarVertical, info);
}

// The debugger's main window, which owns every pane: source or list window,
// inner or outer splitter, main window.
WindowHandle MainWindowOf(WindowHandle pane) {
    return pw::GetParent(pw::GetParent(pw::GetParent(pane)));
}

// Takes over the menu and destroys it, so a caller must not use the handle afterwards. The menu
// belongs to the main window, not to the pane that was clicked.
void TrackMenu(pw::MenuHandle menu, WindowHandle pane) {
    const pw::Point cursor = pw::GetCursorPos();
    pw::TrackPopupMenu(menu, MainWindowOf(pane), cursor.x, cursor.y);
    pw::DestroyMenu(menu);
}

void ListWindowStyle(CWindow& window, const char* className) {
    window.m_className = className;
    window.m_title.clear();
    window.m_width = 200;
    window.m_exStyle = kExClientEdge;
    window.m_style = pw::style::kChild | pw::style::kVisible | kClipSiblings;
}

}  // namespace

// ---- breakpoint list ----

void CBPWnd::PreCreate() {
    ListWindowStyle(*this, "DPAnalysis_BPWnd");
}

int CBPWnd::GetLineCount() {
    return m_list ? m_list->GetCount() : 0;
}

int CBPWnd::GetColumnCount() {
    return m_list ? m_list->GetWidest() : 0;
}

// The list can change while there is no window: OnDestroy resets m_window, and this test then
// skips the scroll bars and the repaint.
void CBPWnd::Changed() {
    if (m_window == platform::kNoWindow)
        return;
    SetRanges(m_window, GetColumnCount(), GetLineCount());
    pw::InvalidateWindow(m_window);
}

// Returns the text's length in bytes, so a two-byte character counts as 2; 0 when there is nothing
// to draw.
int CBPWnd::DrawLine(win32only::CDIBSurface& dc, int line, int x, int y) {
    if (!m_list || !m_list->IsValidRow(line))
        return 0;
    const std::string& text = m_list->GetBreakpoints()[static_cast<std::size_t>(line)].m_text;
    if (text.empty())
        return 0;
    const bool selected = line == m_list->GetSelection();
    if (selected) {
        m_backColour = kSelectionBackground;
        SetTextColour(kSelectionText);
    }
    DrawText(dc, text, x, y);
    // Both colours outlive this call; without the reset the rows drawn next would look selected
    // too.
    if (selected) {
        m_backColour = kWhite;
        SetTextColour(Rgb{});
    }
    return static_cast<int>(text.size());
}

void CBPWnd::FillLineBackground(int line, win32only::CDIBSurface& dc, int left, int right, int top,
                                int bottom) {
    if (!m_list || !m_list->IsValidRow(line))
        return;
    FillRect24(dc, left, top, right - left, bottom - top,
               line == m_list->GetSelection() ? kSelectionBackground : kWhite);
}

LResult CBPWnd::OnCreate(WindowHandle window, WParam first, LParam second) {
    CTextChildWnd::OnCreate(window, first, second);
    return 0;
}

// Turns a client y into a row: scrolled to row 5 with a pitch of 16, y = 40 gives 5 + 2 = 7. The
// result can lie past the last row, so test it with IsValidRow before indexing.
int CBPWnd::RowAt(int y) const {
    return pw::GetScrollPos(m_window, pw::kScrollBarVertical) + y / LinePitch();
}

LResult CBPWnd::OnLButtonUp(WindowHandle window, WParam, LParam second) {
    pw::SetFocus(window);
    if (!SharedState().m_paused || !m_list)
        return 0;
    const int row = RowAt(pw::PointY(second));
    // A click below the last row clears the selection.
    m_list->SetSelection(m_list->IsValidRow(row) ? row : -1);
    pw::InvalidateWindow(window);
    if (m_list->IsValidRow(row) && m_source) {
        const SBreakpoint& breakpoint = m_list->GetBreakpoints()[static_cast<std::size_t>(row)];
        // Breakpoint lines count from 0 and ShowLocation takes them from 1: a stored 9 is passed
        // as 10.
        m_source->ShowLocation(breakpoint.m_line + 1, breakpoint.m_source);
    }
    return 0;
}

// Works while the machine runs as well, unlike the left click. The menu items carry no row number,
// so the row is selected before the menu opens.
LResult CBPWnd::OnRButtonUp(WindowHandle window, WParam, LParam second) {
    if (!m_list)
        return 0;
    const int row = RowAt(pw::PointY(second));
    m_list->SetSelection(row);
    pw::InvalidateWindow(window);
    pw::MenuHandle menu = pw::CreatePopupMenu();
    // Off the rows there is no single breakpoint to pause or delete, which leaves the delete-all
    // item alone in the menu.
    if (m_list->IsValidRow(row)) {
        pw::AppendMenuItem(menu, pw::menuflag::kString, kCommandToggleSelectedBreakpoint,
                           common::SJ("一時停止/再開(&P)"));
        pw::AppendMenuItem(menu, pw::menuflag::kSeparator, 0, "");
        pw::AppendMenuItem(menu, pw::menuflag::kString, kCommandDeleteSelectedBreakpoint, common::SJ("削除(&D)"));
    }
    pw::AppendMenuItem(menu, pw::menuflag::kString, 40051, common::SJ("全削除(&A)"));
    TrackMenu(menu, window);
    return 0;
}

LResult CBPWnd::OnMouseMove(WindowHandle window, WParam, LParam) {
    if (pw::GetActiveWindow() == window)
        pw::SetFocus(window);
    return 0;
}

LResult CBPWnd::OnDestroy(WindowHandle window, WParam first, LParam second) {
    const LResult result = CTextChildWnd::OnDestroy(window, first, second);
    m_window = platform::kNoWindow;
    return result;
}

// ---- source-file list ----

void CFileNameWnd::PreCreate() {
    ListWindowStyle(*this, "DPAnalysis_FileNameWnd");
}

// The rows are built here and nowhere else, so the source names must be in the shared state before
// this call; names added later do not appear. The ranges come last because they need both the
// window and the rows.
bool CFileNameWnd::Create(WindowHandle parent) {
    if (!CTextChildWnd::Create(parent))
        return false;
    m_rows = BuildFileListRows();
    SetRanges(m_window, GetColumnCount(), GetLineCount());
    return true;
}

// Takes a source index, not a row number. With headings at rows 0 and 3, source 2 lies at row 4,
// hence the search below. Choosing the file already displayed neither scrolls nor repaints.
void CFileNameWnd::SelectFile(std::int32_t source) {
    CSharedState& state = SharedState();
    if (source < 0 || source >= GetLineCount() || source == state.m_displayedFile)
        return;
    state.m_displayedFile = source;
    // The file's own row, which lies below its folder headings.
    for (std::size_t row = 0; row < m_rows.size(); ++row)
        if (m_rows[row].m_kind == SFileListRow::kFile && m_rows[row].m_source == source)
            EnsureLineVisible(static_cast<int>(row));
    pw::InvalidateWindow(m_window);
}

// The first match wins, and the order matters. Headings come first because their source of -1
// equals m_menuTarget when no menu is open. The menu target precedes the displayed file because a
// right click makes one file both, and the menu colour has to show.
Rgb CFileNameWnd::RowBackground(const SFileListRow& row, bool& marked) const {
    marked = true;
    if (row.m_kind == SFileListRow::kFolder)
        return kFolderBackground;
    if (row.m_source == m_menuTarget)
        return kMenuBackground;
    if (row.m_source == SharedState().m_displayedFile)
        return kCurrentBackground;
    marked = false;
    return kWhite;
}

int CFileNameWnd::DrawLine(win32only::CDIBSurface& dc, int line, int x, int y) {
    if (line < 0 || line >= GetLineCount())
        return 0;
    const SFileListRow& row = m_rows[static_cast<std::size_t>(line)];
    bool marked = false;
    m_backColour = RowBackground(row, marked);
    std::string text;
    if (row.m_kind == SFileListRow::kFolder) {
        text = row.m_text;
    } else {
        text = FileRowText(row);
        // Marked file rows need a light text on their dark background; headings keep the normal
        // text colour although RowBackground marks them too.
        if (marked)
            SetTextColour(row.m_source == m_menuTarget ? kMenuText : kCurrentText);
    }
    const int columns = DrawText(dc, text, x, y);
    m_backColour = kWhite;
    SetTextColour(Rgb{});
    (void)columns;
    return static_cast<int>(text.size());
}

void CFileNameWnd::FillLineBackground(int line, win32only::CDIBSurface& dc, int left, int right, int top,
                                      int bottom) {
    if (line < 0 || line >= GetLineCount())
        return;
    // Needed only for the call; filling a background has no use for the mark.
    bool marked = false;
    FillRect24(dc, left, top, right - left, bottom - top,
               RowBackground(m_rows[static_cast<std::size_t>(line)], marked));
}

LResult CFileNameWnd::OnCreate(WindowHandle window, WParam first, LParam second) {
    CTextChildWnd::OnCreate(window, first, second);
    return 0;
}

LResult CFileNameWnd::OnLButtonUp(WindowHandle window, WParam, LParam second) {
    pw::SetFocus(window);
    if (!SharedState().m_paused)
        return 0;
    const int row = pw::GetScrollPos(window, pw::kScrollBarVertical) + pw::PointY(second) / LinePitch();
    if (row >= 0 && row < GetLineCount() && m_rows[static_cast<std::size_t>(row)].m_kind == SFileListRow::kFile)
        SelectFile(m_rows[static_cast<std::size_t>(row)].m_source);
    // The source window is sent its own unchanged client size, which runs its size handling again
    // now that another file may be displayed. This happens even when the click hit a heading or no
    // row.
    const auto source = reinterpret_cast<WindowHandle>(SharedState().m_sourceWindowHandle);
    if (source != platform::kNoWindow) {
        pw::Rect client;
        pw::GetClientRect(source, client);
        pw::SendMessage(source, pw::msg::kSize, pw::kSizeRestored, pw::MakePoint(client.Width(), client.Height()));
        pw::InvalidateWindow(source);
    }
    return 0;
}

LResult CFileNameWnd::OnRButtonUp(WindowHandle window, WParam, LParam second) {
    const int row = pw::GetScrollPos(window, pw::kScrollBarVertical) + pw::PointY(second) / LinePitch();
    if (row < 0 || row >= GetLineCount() || m_rows[static_cast<std::size_t>(row)].m_kind != SFileListRow::kFile)
        return 0;
    const std::int32_t source = m_rows[static_cast<std::size_t>(row)].m_source;
    SelectFile(source);
    CSharedState& state = SharedState();
    // The menu items carry no file, so the choice is stored in the shared state before the menu
    // opens. The line of 0 goes with it because a file row, unlike a call-stack row, has no line
    // of its own.
    m_menuTarget = state.m_fileListSelection = state.m_openRequestFile = source;
    state.m_openRequestLine = 0;
    pw::InvalidateWindow(window);
    pw::MenuHandle menu = pw::CreatePopupMenu();
    pw::AppendMenuItem(menu, pw::menuflag::kString, kCommandShowHideSource, common::SJ("ｿｰｽ表示/非表示(&S)"));
    pw::AppendMenuItem(menu, pw::menuflag::kSeparator, 0, "");
    pw::AppendMenuItem(menu, pw::menuflag::kString, kCommandOpenInIDE, common::SJ("ｿｰｽﾌｧｲﾙを開く(&F)"));
    TrackMenu(menu, window);
    // Our pop-up returns at once and sends its choice later: the mark goes
    // with the menu.
    m_menuTarget = -1;
    pw::InvalidateWindow(window);
    return 0;
}

LResult CFileNameWnd::OnMouseMove(WindowHandle window, WParam, LParam) {
    if (pw::GetActiveWindow() == window)
        pw::SetFocus(window);
    return 0;
}

LResult CFileNameWnd::OnDestroy(WindowHandle window, WParam first, LParam second) {
    // From here on GetLineCount gives 0, so a late draw or click finds no row to index.
    m_rows.clear();
    const LResult result = CTextChildWnd::OnDestroy(window, first, second);
    m_window = platform::kNoWindow;
    return result;
}

// ---- call stack ----

void CFuncStackWnd::PreCreate() {
    ListWindowStyle(*this, "DPAnalysis_FuncStackWnd");
}

// Keeps each function as a pair: the raw name, which Locate looks up, and the display name, which
// is drawn. Without a window the rows are still stored, ready for when there is one.
void CFuncStackWnd::SetRows(const CFuncStackInfo& stack) {
    m_rows.clear();
    const auto& names = stack.GetFunctionNames();
    const auto& shown = stack.GetDisplayNames();
    for (std::size_t i = 0; i < names.size() && i < shown.size(); ++i)
        m_rows.emplace_back(names[i], shown[i]);
    if (m_window != platform::kNoWindow) {
        UpdateVScroll(m_window, 0);
        pw::InvalidateWindow(m_window);
    }
}

int CFuncStackWnd::DrawLine(win32only::CDIBSurface& dc, int line, int x, int y) {
    if (line < 0 || line >= GetLineCount())
        return 0;
    m_backColour = line == m_selection ? kSelectionBackground : kBackground;
    const std::string& text = m_rows[static_cast<std::size_t>(line)].second;
    DrawText(dc, text, x, y);
    m_backColour = kWhite;
    return static_cast<int>(text.size());
}

void CFuncStackWnd::FillLineBackground(int line, win32only::CDIBSurface& dc, int left, int right, int top,
                                       int bottom) {
    if (line < 0 || line >= GetLineCount())
        return;
    FillRect24(dc, left, top, right - left, bottom - top, line == m_selection ? kSelectionBackground : kBackground);
}

// Goes from the row's raw name to its function record, and from the record's file to a source
// index. The display name would not do as a key, since the records are matched byte for byte. Use
// the outputs only after true: a record whose file is not in the source list still writes both.
bool CFuncStackWnd::Locate(int row, std::int32_t& source, std::int32_t& line) const {
    if (row < 0 || row >= static_cast<int>(m_rows.size()) || !m_functions)
        return false;
    const SFunctionInfo* record = m_functions->Find(m_rows[static_cast<std::size_t>(row)].first);
    if (!record)
        return false;
    // The record holds the path as the compiler wrote it; its first directory is dropped before
    // the search.
    source = FindSourceIndex(common::RemoveFirstDirectory(record->file));
    line = record->line;
    return source >= 0;
}

LResult CFuncStackWnd::OnLButtonUp(WindowHandle window, WParam, LParam second) {
    pw::SetFocus(window);
    // While the machine runs, a click only drops the selection.
    if (!SharedState().m_paused) {
        m_selection = -1;
        pw::InvalidateWindow(window);
        return 0;
    }
    // Stored unchecked: a click below the last row gives a number for which Locate returns false,
    // so no source is shown.
    m_selection = pw::GetScrollPos(window, pw::kScrollBarVertical) + pw::PointY(second) / LinePitch();
    pw::InvalidateWindow(window);
    std::int32_t source = -1, line = 0;
    if (Locate(m_selection, source, line) && m_source)
        m_source->ShowLocation(line, source);
    return 0;
}

LResult CFuncStackWnd::OnRButtonUp(WindowHandle window, WParam, LParam second) {
    pw::SetFocus(window);
    CSharedState& state = SharedState();
    if (!state.m_paused) {
        m_selection = -1;
        pw::InvalidateWindow(window);
        return 0;
    }
    const int row = pw::GetScrollPos(window, pw::kScrollBarVertical) + pw::PointY(second) / LinePitch();
    std::int32_t source = -1, line = 0;
    // A row whose source is unknown gets no menu, and the selection and the open request stay as
    // they were.
    if (!Locate(row, source, line))
        return 0;
    state.m_openRequestFile = source;
    // The function's line goes with the file, so the request names the function's place and not
    // just its file.
    state.m_openRequestLine = line;
    m_selection = row;
    pw::InvalidateWindow(window);
    pw::MenuHandle menu = pw::CreatePopupMenu();
    pw::AppendMenuItem(menu, pw::menuflag::kString, kCommandOpenInIDE, common::SJ("ｿｰｽﾌｧｲﾙを開く(&F)"));
    TrackMenu(menu, window);
    return 0;
}

}  // namespace dpanalysis
