#pragma once

#include <string>

#include "main_system/debug/log_wnd.h"
#include "tools/log_viewer/text_child_wnd.h"

namespace dplogviewer {

// The window of one log tab: its lines black on white, a selection dragged
// with the left button (two points in client pixels that scrolling leaves in
// place, shown pale red), Ctrl+C and a context menu to copy the selection or
// the whole log, and the menu's clear. The tab's lines belong to the tab; the
// window only shows them.
class CLogTextWnd : public CTextChildWnd, public ILogTabView {
public:
    static constexpr int kCommandCopy = 1;
    static constexpr int kCommandClear = 2;

    explicit CLogTextWnd(CLogWnd& log);
    ~CLogTextWnd() override;

    // Attaches the window to the tab's changes; the tab forgets it on destroy.
    bool Create(WindowHandle parent, platform::InstanceHandle instance);

    int GetLineCount() override;
    int GetColumnCount() override;
    void Redraw() override;

    // Puts line `line` in the middle of the view, or leaves the view alone
    // when `onlyWhenHidden` and the line shows already.
    void ScrollToLine(int line, bool onlyWhenHidden);
    // The selected characters of the visible lines, end-of-line marks as
    // CR LF; empty without a selection.
    std::string GetSelectedText();
    // The selection, or the whole log when nothing is selected, with CR LF
    // line ends.
    void CopyToClipboard();
    // Whether a render waits for the next pass of the pump.
    bool NeedsRender() const { return m_needsRender; }
    void RenderIfNeeded();

    void OnTextAdded() override;
    void OnLinesCleared() override;

    LResult OnPaint(WindowHandle window, WParam first, LParam second) override;
    LResult OnLButtonDown(WindowHandle window, WParam first, LParam second) override;
    LResult OnLButtonUp(WindowHandle window, WParam first, LParam second) override;
    LResult OnMouseMove(WindowHandle window, WParam first, LParam second) override;
    LResult OnKeyDown(WindowHandle window, WParam first, LParam second) override;
    LResult OnRButtonUp(WindowHandle window, WParam first, LParam second) override;
    LResult OnCommand(WindowHandle window, WParam first, LParam second) override;
    LResult OnDestroy(WindowHandle window, WParam first, LParam second) override;

    // The selection: anchor and current point in client pixels.
    int m_anchorX = 0;
    int m_anchorY = 0;
    int m_currentX = 0;
    int m_currentY = 0;
    bool m_dragging = false;

private:
    struct Box {
        int x, y, w, h;
    };
    // Follows an appended text on the held bars (see HoldScrollState);
    // false when the window's bars must take it themselves.
    bool FollowHeldBars();
    // The bars' page setters and ScrollToLine for a text that leaves
    // `count` lines, the longest `longest` bytes, done on `vertical` and
    // `horizontal`.
    void FollowOn(platform::window::ScrollInfo& vertical, platform::window::ScrollInfo& horizontal, int count,
                  int longest) const;
    void UpdateHeldBars() override;
    bool IsSelected(const Box& box) const;
    void DrawLines();
    // Draws line `line` with its left edge at x0; returns its width in cells.
    int DrawRow(int line, int x0, int y);
    void DrawCharacter(const std::string& character, int cells, int x, int y);
    // Walks the visible lines as they are drawn, calling `visit` with each
    // character (the end-of-line mark as "\n") and its full box.
    template <class Visit>
    void WalkVisible(Visit visit);
    std::string WholeLog() const;

    CLogWnd& m_log;
    bool m_needsRender = false;
    // While the bars are held: whether each shows, and the lines (count and
    // longest) of texts the held state has not yet followed.
    bool m_heldShowsVertical = false;
    bool m_heldShowsHorizontal = false;
    bool m_heldBehind = false;
    int m_heldCount = 0;
    int m_heldLongest = 0;
    std::uintptr_t m_popup = 0;
};

}  // namespace dplogviewer
