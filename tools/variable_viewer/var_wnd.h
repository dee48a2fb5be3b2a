#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/script_tool_kit/kit_drawing.h"
#include "tools/variable_viewer/text_child_wnd.h"

class IVMDebugPage3;

namespace dpvariable {

class CStatusBar;
class CVarDocument;

// Simple value types: int, float, string, functype and bool. Every other
// type code is a reference (its value is a heap page number).
bool IsReferenceType(std::int32_t type);

// A list of the variable viewer, read live from the machine on every paint:
// the heap pages (kind 0), the shown globals (1), the current function's
// locals (2), the function stack (3) or the page on top of the object path
// (4, the detail list). A click opens a struct, array, frame or delegate in
// the detail list, where a click goes deeper and a right click back; a double
// click on an int, float, bool or string edits it in place.
class CVarWnd : public CTextChildWnd {
public:
    enum Kind { kRoot = 0, kGlobal = 1, kCurrentFunction = 2, kFunctionStack = 3, kDetail = 4 };

    struct PathElement {
        std::int32_t page = -1;
        std::int32_t savedRow = -1;
        std::int32_t savedScroll = 0;
        std::string label;
    };

    CVarWnd() = default;
    ~CVarWnd() override = default;

    int GetLineCount() override;
    int GetColumnCount() override;
    int DrawLine(win32only::CDIBSurface& dc, int line, int x, int y) override;

    // Adjusts the scroll ranges when the rows or the width changed, then repaints.
    void Refresh();
    std::string GetPathText() const;
    void OpenPage(std::int32_t page, CVarWnd* target, const std::string& label, bool newRoot);
    void UpdateColumnWidths();
    void UpdateObjectColumnWidths();
    // Edits the value of a row in the input box and writes it to the machine;
    // false when nothing was written.
    bool EditValue(std::int32_t index);
    // The page on top of the object path; -1 when the path is empty.
    std::int32_t TopPage() const { return m_path.empty() ? -1 : m_path.back().page; }
    int GetScrollPosition(int bar);

    LResult OnCreate(WindowHandle window, WParam first, LParam second) override;
    LResult OnPaint(WindowHandle window, WParam first, LParam second) override;
    LResult OnLButtonUp(WindowHandle window, WParam first, LParam second) override;
    LResult OnRButtonUp(WindowHandle window, WParam first, LParam second) override;
    LResult OnMouseMove(WindowHandle window, WParam first, LParam second) override;
    LResult OnMouseWheel(WindowHandle window, WParam first, LParam second) override;
    LResult OnLButtonDblClk(WindowHandle window, WParam first, LParam second) override;
    LResult OnKillFocus(WindowHandle window, WParam first, LParam second) override;
    LResult OnTimer(WindowHandle window, WParam first, LParam second) override;
    LResult OnDestroy(WindowHandle window, WParam first, LParam second) override;

    // Set by the frame before the window is made.
    int m_kind = -1;
    CVarDocument* m_document = nullptr;
    WindowHandle m_owner = platform::kNoWindow;
    CStatusBar* m_statusBar = nullptr;
    CVarWnd* m_openTarget = nullptr;

    std::vector<PathElement> m_path;
    int m_hoverRow = -1;
    // Column widths in cells.
    int m_rootPageTextWidth = 0;
    int m_globalValueWidth = 0;
    int m_localTypeWidth = 0;
    int m_localNameWidth = 0;
    int m_localValueWidth = 0;
    int m_stackNameWidth = 0;
    int m_frameTypeWidth = 0;
    int m_frameNameWidth = 0;
    int m_frameValueWidth = 0;
    int m_structTypeWidth = 0;
    int m_structNameWidth = 0;
    int m_structValueWidth = 0;
    int m_arrayValueWidth = 0;
    int m_selectedRow = -1;
    int m_lastLineWidth = -1;
    int m_lastLineCount = -1;
    bool m_showTypeNames = true;

private:
    IVMDebugPage3* Page() const;
    int MouseRow(LParam second);
    void SetHoverRow(int y);
    // The row's type code for the underline; -1 when it has none.
    std::int32_t RowType(int row);
    bool GreyHover() const;
    int TopKind() const;
    void SetObjectText(const std::string& text);
};

}  // namespace dpvariable
