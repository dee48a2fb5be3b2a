#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tools/script_debugger/breakpoint_list.h"
#include "tools/script_debugger/file_list_rows.h"
#include "tools/script_debugger/func_stack_info.h"
#include "tools/script_debugger/function_list.h"
#include "tools/script_tool_kit/text_child_wnd.h"

namespace dpanalysis {

class CSourceWnd;

// The breakpoint list: one row per breakpoint of the debugger's list, the
// selected row dark red. Its menu pauses, deletes or deletes all.
class CBPWnd : public CTextChildWnd {
public:
    static constexpr Rgb kSelectionBackground{128, 0, 0};
    static constexpr Rgb kSelectionText{255, 255, 255};

    void Attach(CBreakpointList* list, CSourceWnd* source) {
        m_list = list;
        m_source = source;
    }
    // The list changed: new scroll ranges and a repaint.
    void Changed();

    void PreCreate() override;
    int GetLineCount() override;
    int GetColumnCount() override;
    int DrawLine(win32only::CDIBSurface& dc, int line, int x, int y) override;
    void FillLineBackground(int line, win32only::CDIBSurface& dc, int left, int right, int top,
                            int bottom) override;
    LResult OnCreate(WindowHandle window, WParam first, LParam second) override;
    LResult OnLButtonUp(WindowHandle window, WParam first, LParam second) override;
    LResult OnRButtonUp(WindowHandle window, WParam first, LParam second) override;
    LResult OnMouseMove(WindowHandle window, WParam first, LParam second) override;
    LResult OnDestroy(WindowHandle window, WParam first, LParam second) override;

private:
    int RowAt(int y) const;

    CBreakpointList* m_list = nullptr;
    CSourceWnd* m_source = nullptr;
};

// The source-file list: the files under their folder headings, each marked
// "○" when execution in it is followed and "×" when it is hidden.
class CFileNameWnd : public CTextChildWnd {
public:
    static constexpr Rgb kCurrentBackground{0, 0, 128};
    static constexpr Rgb kCurrentText{255, 255, 255};
    static constexpr Rgb kMenuBackground{128, 0, 0};
    static constexpr Rgb kMenuText{255, 255, 255};
    static constexpr Rgb kFolderBackground{255, 224, 224};

    bool Create(WindowHandle parent);
    void SelectFile(std::int32_t source);
    const std::vector<SFileListRow>& GetRows() const { return m_rows; }

    void PreCreate() override;
    int GetLineCount() override { return static_cast<int>(m_rows.size()); }
    int GetColumnCount() override { return 0; }
    int DrawLine(win32only::CDIBSurface& dc, int line, int x, int y) override;
    void FillLineBackground(int line, win32only::CDIBSurface& dc, int left, int right, int top,
                            int bottom) override;
    LResult OnCreate(WindowHandle window, WParam first, LParam second) override;
    LResult OnLButtonUp(WindowHandle window, WParam first, LParam second) override;
    LResult OnRButtonUp(WindowHandle window, WParam first, LParam second) override;
    LResult OnMouseMove(WindowHandle window, WParam first, LParam second) override;
    LResult OnDestroy(WindowHandle window, WParam first, LParam second) override;

    std::int32_t m_menuTarget = -1;

private:
    Rgb RowBackground(const SFileListRow& row, bool& marked) const;

    std::vector<SFileListRow> m_rows;
    WindowHandle* m_mainWindow = nullptr;
};

// The call stack: the script functions on the machine's stack, the oldest
// first; a click shows a function's source.
class CFuncStackWnd : public CTextChildWnd {
public:
    static constexpr Rgb kBackground{255, 255, 255};
    static constexpr Rgb kSelectionBackground{192, 192, 255};

    void Attach(const CFunctionList* functions, CSourceWnd* source) {
        m_functions = functions;
        m_source = source;
    }
    void SetRows(const CFuncStackInfo& stack);
    const std::vector<std::pair<std::string, std::string>>& GetRows() const { return m_rows; }
    std::int32_t GetSelection() const { return m_selection; }

    void PreCreate() override;
    int GetLineCount() override { return static_cast<int>(m_rows.size()); }
    int DrawLine(win32only::CDIBSurface& dc, int line, int x, int y) override;
    void FillLineBackground(int line, win32only::CDIBSurface& dc, int left, int right, int top,
                            int bottom) override;
    LResult OnLButtonUp(WindowHandle window, WParam first, LParam second) override;
    LResult OnRButtonUp(WindowHandle window, WParam first, LParam second) override;

private:
    // The source index and line of the row's function; false when unknown.
    bool Locate(int row, std::int32_t& source, std::int32_t& line) const;

    std::vector<std::pair<std::string, std::string>> m_rows;
    std::int32_t m_selection = -1;
    const CFunctionList* m_functions = nullptr;
    CSourceWnd* m_source = nullptr;
};

}  // namespace dpanalysis
