#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tools/script_debugger/debug_info.h"
#include "tools/script_debugger/debug_vm.h"
#include "tools/script_tool_kit/balloon_help.h"
#include "tools/script_tool_kit/text_child_wnd.h"

namespace dpanalysis {

// The debugger's source view: the shown file with keyword and comment
// colours, the stop line, the jump target, breakpoint lines, the caret line
// and a red underline under every variable occurrence, whose value a balloon
// shows while the mouse rests on it.
class CSourceWnd : public CTextChildWnd {
public:
    static constexpr Rgb kStopBackground{128, 128, 255};
    static constexpr Rgb kMarkedText{255, 255, 255};
    static constexpr Rgb kBreakpointBackground{128, 0, 0};
    static constexpr Rgb kJumpBackground{192, 192, 255};
    static constexpr Rgb kUnderline{255, 0, 0};

    CSourceWnd();
    ~CSourceWnd() override;

    // The debug information read (texts and variable occurrences), the
    // machine the tips read, and the status bar the caret line goes to.
    void Attach(const CDebugInfo* info, const CDebugVM* vm, const WindowHandle* statusBar) {
        m_info = info;
        m_vm = vm;
        m_statusBar = statusBar;
    }
    // Makes the window again and scans every text for its comments.
    bool Create(WindowHandle parent);

    // Shows the file with the line (from 1) marked as the jump target.
    void ShowLocation(std::int32_t line, std::int32_t file);
    // Scrolls so that line n shows, centred, unless it shows already.
    void EnsureVisible(std::int32_t n);
    // The variable occurrence under the client point; null for none.
    const CVarSourceRecord* FindVariable(int x, int y);
    // The client x range [left, right) of the cells the occurrence's text is
    // drawn in: its byte columns laid out as the line draws them (a tab
    // reaches the next multiple of four columns), after the left margin and
    // the horizontal scroll. Its underline and its hover area.
    std::pair<int, int> VariableSpan(const CVarSourceRecord& record);

    std::int32_t m_caretColumn = -1;
    std::int32_t m_caretLine = -1;
    std::int32_t m_jumpFile = -1;
    std::int32_t m_jumpLine = -1;
    CBalloonHelp m_balloon;

    void PreCreate() override;
    int GetLineCount() override;
    int GetColumnCount() override;
    int DrawLine(win32only::CDIBSurface& dc, int line, int x, int y) override;
    void DrawOverlay(win32only::CDIBSurface& dc) override;
    void FillLineBackground(int line, win32only::CDIBSurface& dc, int left, int right, int top,
                            int bottom) override;
    bool IsKeyword(std::string_view token) override;
    bool IsComment(const char* character) override;

    LResult OnCreate(WindowHandle window, WParam first, LParam second) override;
    LResult OnLButtonUp(WindowHandle window, WParam first, LParam second) override;
    LResult OnRButtonUp(WindowHandle window, WParam first, LParam second) override;
    LResult OnMouseMove(WindowHandle window, WParam first, LParam second) override;
    LResult OnDestroy(WindowHandle window, WParam first, LParam second) override;

private:
    const CTextMemory* CurrentText();
    // The line's colours by the first rule that applies; false for the default.
    bool LineColours(int line, Rgb& background, Rgb& text, bool& textChanged);
    void SetCaret(int x, int y);
    int VerticalPosition() const;
    int HorizontalPosition() const;

    const CDebugInfo* m_info = nullptr;
    const CDebugVM* m_vm = nullptr;
    const WindowHandle* m_statusBar = nullptr;
    const CTextMemory* m_current = nullptr;
    // Per source file, the comments as [begin, end) in its text.
    std::vector<std::vector<std::pair<const char*, const char*>>> m_comments;
};

}  // namespace dpanalysis
