/*
 * Draws the script source chosen by the shared state's m_displayedFile and turns mouse input on it
 * into a caret line, an open request or a value balloon. The overridden methods supply the base
 * class with line counts, colours, keywords and comments, and DrawOverlay adds the caret rule and
 * the variable underlines. CurrentText looks the text up anew on each call, so a changed
 * m_displayedFile needs no notice to this class. Lines count from 0 inside; ShowLocation and the
 * open request count them from 1. Attach must precede Create, which scans the attached texts for
 * comments.
 */
#include "tools/script_debugger/source_wnd.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "foundation/text/path_functions.h"
#include "foundation/text/sjis_literal.h"
#include "foundation/text/string_functions.h"
#include "platform/window/scroll_bar.h"
#include "platform/window/status_bar.h"
#include "platform/window/window.h"
#include "tools/script_debugger/shared_state.h"
#include "tools/script_debugger/text_memory.h"
#include "tools/script_debugger/variable_tip.h"
#include "tools/script_debugger/window_ids.h"

namespace dpanalysis {
namespace {

namespace pw = platform::window;

constexpr std::array<std::string_view, 35> kKeywords = {
    "void",   "int",      "float",    "string", "bool",  "const",       "array",  "struct",  "class",
    "functype", "delegate", "ref",    "ifdef",  "ifndef", "endif",     "assert", "objectgroup", "system",
    "this",   "private",  "public",   "if",     "else",  "while",       "for",    "do",      "break",
    "continue", "return", "goto",     "switch", "case",  "default",     "jump",   "jumps"};

// The comments of one text buffer: "//" to the end of its line (its NUL
// included), "/*" to "*/". One that the buffer ends inside is not kept.
std::vector<std::pair<const char*, const char*>> ScanComments(const char* begin, const char* end) {
    std::vector<std::pair<const char*, const char*>> areas;
    const char* p = begin;
    while (p < end) {
        if (common::IsLeadByte(static_cast<unsigned char>(*p))) {
            p += 2;
            continue;
        }
        if (p + 1 < end && p[0] == '/' && (p[1] == '/' || p[1] == '*')) {
            const bool line = p[1] == '/';
            const char* start = p;
            p += 2;
            bool closed = false;
            while (p < end) {
                if (common::IsLeadByte(static_cast<unsigned char>(*p))) {
                    p += 2;
                } else if (line && *p == '\0') {
                    // Lines end in a NUL here, not a newline: in "a//b", NUL, "c" the area runs
                    // from byte 1 up to, not including, byte 5.
                    ++p;
                    closed = true;
                    break;
                } else if (!line && p + 1 < end && p[0] == '*' && p[1] == '/') {
                    p += 2;
                    closed = true;
                    break;
                } else {
                    ++p;
                }
            }
            if (!closed)
                break;
            areas.emplace_back(start, p);
            continue;
        }
        ++p;
    }
    return areas;
}

// Pixels from the start of a line's text to its byte `column`, as
// CTextChildWnd::DrawText advances: a double-byte character the font size,
// a tab up to the next multiple of four columns, any other byte half the
// font size. Columns past the end of the text count one byte each.
int TextOffset(const char* text, int column, int fontSize) {
    int cells = 0;
    int offset = 0;
    int at = 0;
    // A column inside a double-byte character counts that character whole, since the loop only
    // stops between characters.
    while (at < column) {
        const auto c = text ? static_cast<unsigned char>(text[at]) : 0;
        if (c != 0 && common::IsLeadByte(c)) {
            offset += fontSize;
            cells += 2;
            at += text[at + 1] != '\0' ? 2 : 1;
        } else if (c == '\t') {
            // With a font size of 12, the tab in "a", tab, "b" starts at cell 1 and pixel 6; three
            // steps of 6 pixels bring it to cell 4, so "b" starts at 24.
            do {
                offset += fontSize / 2;
                ++cells;
            } while (cells % 4 != 0);
            ++at;
        } else {
            offset += fontSize / 2;
            ++cells;
            // Past the terminating NUL nothing of the text is read again.
            if (c == 0)
                text = nullptr;
            ++at;
        }
    }
    return offset;
}

}  // namespace

CSourceWnd::CSourceWnd() = default;

CSourceWnd::~CSourceWnd() = default;

void CSourceWnd::PreCreate() {
    m_cursorId = 0;
    m_className = "DPAnalysis_SourceChildWnd";
    m_title.clear();
    m_width = 600;
    m_exStyle = kExClientEdge;
    m_style = pw::style::kChild | pw::style::kVisible | pw::style::kClipChildren;
}

bool CSourceWnd::Create(WindowHandle parent) {
    // The areas are raw pointers into the debug information's texts, which must stay loaded and
    // unchanged until the next Create.
    m_comments.clear();
    if (m_window != platform::kNoWindow && pw::IsWindow(m_window))
        pw::DestroyWindow(m_window);
    if (m_classRegistered) {
        pw::UnregisterWindowClass(m_className);
        m_classRegistered = false;
    }
    if (!CTextChildWnd::Create(parent))
        return false;
    m_current = nullptr;
    if (m_info) {
        for (const CTextMemory& text : m_info->GetTexts()) {
            const std::int32_t lines = text.GetLineCount();
            const char* begin = lines > 0 ? text.GetLine(0) : nullptr;
            const char* last = lines > 0 ? text.GetLine(lines - 1) : nullptr;
            if (!begin || !last) {
                // An empty entry keeps the list in step with the file index that IsComment uses.
                m_comments.emplace_back();
                continue;
            }
            // The end lies past the last line's NUL, so a "//" comment on the last line is closed
            // and kept.
            m_comments.push_back(ScanComments(begin, last + std::strlen(last) + 1));
        }
        if (!m_info->GetTexts().empty())
            m_current = &m_info->GetTexts().front();
    }
    return true;
}

const CTextMemory* CSourceWnd::CurrentText() {
    const std::int32_t file = SharedState().m_displayedFile;
    m_current = nullptr;
    if (m_info && file >= 0 && static_cast<std::size_t>(file) < m_info->GetTexts().size())
        m_current = &m_info->GetTexts()[static_cast<std::size_t>(file)];
    return m_current;
}

int CSourceWnd::GetLineCount() {
    const CTextMemory* text = CurrentText();
    return text ? text->GetLineCount() : 0;
}

int CSourceWnd::GetColumnCount() {
    const CTextMemory* text = CurrentText();
    return text ? text->GetWidest() : 80;
}

// The order of the tests is the priority: a stopped line that also has a breakpoint shows only the
// stop colours. The jump target changes the background alone, and without a match both colours
// stay as the caller set them, which FillLineBackground uses for its white.
bool CSourceWnd::LineColours(int line, Rgb& background, Rgb& text, bool& textChanged) {
    const CSharedState& state = SharedState();
    const std::int32_t file = state.m_displayedFile;
    textChanged = false;
    if (file == state.m_execFile && line == state.m_execLine) {
        background = kStopBackground;
        text = kMarkedText;
        textChanged = true;
        return true;
    }
    if (file == m_jumpFile && line == m_jumpLine) {
        background = kJumpBackground;
        return true;
    }
    if (HasBreakpointAt(file, line)) {
        background = kBreakpointBackground;
        text = kMarkedText;
        textChanged = true;
        return true;
    }
    return false;
}

int CSourceWnd::DrawLine(win32only::CDIBSurface& dc, int line, int x, int y) {
    const CTextMemory* text = CurrentText();
    const char* bytes = text ? text->GetLine(line) : nullptr;
    if (!bytes)
        return 0;
    Rgb background;
    Rgb colour;
    bool textChanged = false;
    const bool marked = LineColours(line, background, colour, textChanged);
    if (marked) {
        m_backColour = background;
        if (textChanged)
            SetTextColour(colour);
    }
    DrawText(dc, bytes, x, y);
    if (marked) {
        // The colours are members that outlast this call; an unmarked line sets none and would
        // otherwise inherit this line's.
        m_backColour = Rgb{255, 255, 255};
        SetTextColour(Rgb{});
    }
    return GetTextWidth(bytes);
}

void CSourceWnd::FillLineBackground(int line, win32only::CDIBSurface& dc, int left, int right, int top,
                                    int bottom) {
    const CTextMemory* text = CurrentText();
    if (!text || line < 0 || line >= text->GetLineCount())
        return;
    Rgb background{255, 255, 255};
    Rgb colour;
    bool textChanged = false;
    LineColours(line, background, colour, textChanged);
    FillRect24(dc, left, top, right - left, bottom - top, background);
}

bool CSourceWnd::IsKeyword(std::string_view token) {
    return std::find(kKeywords.begin(), kKeywords.end(), token) != kKeywords.end();
}

// The test compares addresses, so the character must point into the displayed file's own text
// buffer, not into a copy of the line.
bool CSourceWnd::IsComment(const char* character) {
    const std::int32_t file = SharedState().m_displayedFile;
    if (file < 0 || static_cast<std::size_t>(file) >= m_comments.size())
        return false;
    for (const auto& [begin, end] : m_comments[static_cast<std::size_t>(file)])
        if (character >= begin && character < end)
            return true;
    return false;
}

int CSourceWnd::VerticalPosition() const {
    return pw::GetScrollPos(m_window, pw::kScrollBarVertical);
}

int CSourceWnd::HorizontalPosition() const {
    return pw::GetScrollPos(m_window, pw::kScrollBarHorizontal);
}

void CSourceWnd::DrawOverlay(win32only::CDIBSurface& dc) {
    const int pitch = LinePitch();
    const int top = VerticalPosition();
    if (m_caretLine != -1 && m_caretColumn != -1)
        FillRect24(dc, 0, m_fontSize + pitch * (m_caretLine - top) - 1, dc.GetWidth(), 1, Rgb{});
    const SVarSourceList* list = m_info ? m_info->GetVarSources().Find(SharedState().m_displayedFile) : nullptr;
    if (!list)
        return;
    for (const CVarSourceRecord& record : list->m_records) {
        const auto [left, right] = VariableSpan(record);
        const int y = pitch * record.m_line + m_fontSize - pitch * top;
        FillRect24(dc, left, y, right - left, 1, kUnderline);
    }
}

std::pair<int, int> CSourceWnd::VariableSpan(const CVarSourceRecord& record) {
    const CTextMemory* text = CurrentText();
    const char* bytes = text ? text->GetLine(record.m_line) : nullptr;
    // The text of the line is drawn from the left margin on.
    const int origin = m_leftMargin - HorizontalPosition() * m_fontSize / 2;
    // With a left margin of 20, a font size of 12 and a horizontal position of 3, the origin is 20
    // - 18 = 2; an occurrence from column 4 to 7 of plain single-byte text spans 26 to 44.
    return {origin + TextOffset(bytes, record.m_startColumn, m_fontSize),
            origin + TextOffset(bytes, record.m_endColumn, m_fontSize)};
}

const CVarSourceRecord* CSourceWnd::FindVariable(int x, int y) {
    const SVarSourceList* list = m_info ? m_info->GetVarSources().Find(SharedState().m_displayedFile) : nullptr;
    if (!list || list->m_records.empty())
        return nullptr;
    const int pitch = LinePitch();
    const int top = VerticalPosition();
    // The first match in list order wins. The hover area has the underline's width but the full
    // height of the row.
    for (const CVarSourceRecord& record : list->m_records) {
        const auto [left, right] = VariableSpan(record);
        const int rowTop = pitch * (record.m_line - top);
        if (x >= left && x < right && y >= rowTop && y < rowTop + pitch)
            return &record;
    }
    return nullptr;
}

void CSourceWnd::ShowLocation(std::int32_t line, std::int32_t file) {
    CSharedState& state = SharedState();
    const std::int32_t old = state.m_displayedFile;
    m_jumpLine = line - 1;
    m_jumpFile = file;
    // Set before the window check, so that a location asked for without a window is still
    // recorded.
    state.m_displayedFile = file;
    if (m_window == platform::kNoWindow || !pw::IsWindow(m_window))
        return;
    if (file != old) {
        pw::Rect client;
        pw::GetClientRect(m_window, client);
        // Another file has its own line and column counts, so the size handling runs again with
        // the unchanged client size before a scroll position is set.
        pw::SendMessage(m_window, pw::msg::kSize, pw::kSizeRestored, pw::MakePoint(client.Width(), client.Height()));
    }
    EnsureVisible(line);
    pw::InvalidateWindow(m_window);
}

void CSourceWnd::EnsureVisible(std::int32_t n) {
    if (m_window == platform::kNoWindow)
        return;
    pw::Rect client;
    pw::GetClientRect(m_window, client);
    const int page = client.Height() / LinePitch();
    const int position = VerticalPosition();
    // With a page of 20 rows and position 0, n = 50 scrolls to 40, while n = 5 leaves the view
    // alone. Near the start of the file the position stops at 0.
    if (n < position || n > position + page)
        pw::SetScrollPos(m_window, pw::kScrollBarVertical, std::max(0, n - page / 2));
}

LResult CSourceWnd::OnCreate(WindowHandle window, WParam first, LParam second) {
    CTextChildWnd::OnCreate(window, first, second);
    // 0 lets the window's creation go on; the base class's result is not passed on.
    return 0;
}

void CSourceWnd::SetCaret(int x, int y) {
    // The floor of 1 prevents a division by zero for a font size of 0 or 1.
    const int columnWidth = std::max(1, m_fontSize / 2);
    m_caretLine = VerticalPosition() + y / LinePitch();
    m_caretColumn = HorizontalPosition() + x / columnWidth;
}

LResult CSourceWnd::OnLButtonUp(WindowHandle window, WParam, LParam second) {
    pw::SetFocus(window);
    // The caret moves only while the debugger holds the machine paused; otherwise the click just
    // takes the focus.
    if (!SharedState().m_paused)
        return 0;
    SetCaret(pw::PointX(second), pw::PointY(second));
    pw::InvalidateWindow(window);
    // The handle is read through the pointer at each click, so a status bar made after Attach is
    // found.
    if (m_statusBar && *m_statusBar != platform::kNoWindow) {
        const std::string text = common::FormatString(common::SJ("%d行").c_str(), m_caretLine + 1);
        pw::SendMessage(*m_statusBar, pw::statusbar::kSetText, 257, reinterpret_cast<LParam>(text.c_str()));
    }
    return 0;
}

LResult CSourceWnd::OnRButtonUp(WindowHandle window, WParam, LParam second) {
    pw::SetFocus(window);
    CSharedState& state = SharedState();
    if (!state.m_paused)
        return 0;
    SetCaret(pw::PointX(second), pw::PointY(second));
    pw::InvalidateWindow(window);
    // Recorded before the menu opens, because OpenSourceInIDE reads the request from the shared
    // state and gets no position of its own.
    state.m_openRequestFile = state.m_displayedFile;
    state.m_openRequestLine = m_caretLine + 1;
    pw::MenuHandle menu = pw::CreatePopupMenu();
    // The first two items carry the values of kCommandToggleBreakpoint and
    // kCommandInsertBreakpointAndRun, so a change there has to be made here as well.
    pw::AppendMenuItem(menu, pw::menuflag::kString, 40049, common::SJ("ﾌﾞﾚｲｸﾎﾟｲﾝﾄの挿入/削除(&I)"));
    pw::AppendMenuItem(menu, pw::menuflag::kString, 40052, common::SJ("ﾌﾞﾚｲｸﾎﾟｲﾝﾄを挿入して実行(&R)"));
    pw::AppendMenuItem(menu, pw::menuflag::kSeparator, 0, "");
    pw::AppendMenuItem(menu, pw::menuflag::kString, 40203, common::SJ("ｿｰｽﾌｧｲﾙを開く(&F)"));
    const pw::Point cursor = pw::GetCursorPos();
    // The chosen command goes to the menu's owner, the window three levels up, not to this view.
    const WindowHandle owner = pw::GetParent(pw::GetParent(pw::GetParent(window)));
    pw::TrackPopupMenu(menu, owner, cursor.x, cursor.y);
    pw::DestroyMenu(menu);
    return 0;
}

LResult CSourceWnd::OnMouseMove(WindowHandle window, WParam, LParam second) {
    if (pw::GetActiveWindow() == window)
        pw::SetFocus(window);
    const CVarSourceRecord* record = FindVariable(pw::PointX(second), pw::PointY(second));
    if (record && m_vm) {
        // The text is made afresh on each move over an occurrence, so an open balloon can pass
        // from one variable to the next without being rebuilt.
        const std::string text = GetTipText(*record, *m_vm);
        switch (record->m_kind) {
            case CVarSourceRecord::kGlobal: m_balloon.m_colourIndex = 1; break;
            case CVarSourceRecord::kLocal: m_balloon.m_colourIndex = 2; break;
            case CVarSourceRecord::kConstant: m_balloon.m_colourIndex = 3; break;
            case CVarSourceRecord::kMember: m_balloon.m_colourIndex = 4; break;
            default: m_balloon.m_colourIndex = 0; break;
        }
        if (m_balloon.m_balloon != platform::kNoWindow && pw::IsWindow(m_balloon.m_balloon)) {
            m_balloon.Update(text);
            pw::InvalidateWindow(m_balloon.m_balloon);
        } else {
            m_balloon.Show(window, text);
        }
    } else if (m_balloon.m_balloon != platform::kNoWindow) {
        pw::DestroyWindow(m_balloon.m_balloon);
        // Clearing the handle makes the next hover create a new balloon.
        m_balloon.m_balloon = platform::kNoWindow;
    }
    return 0;
}

LResult CSourceWnd::OnDestroy(WindowHandle window, WParam first, LParam second) {
    return CTextChildWnd::OnDestroy(window, first, second);
}

}  // namespace dpanalysis
