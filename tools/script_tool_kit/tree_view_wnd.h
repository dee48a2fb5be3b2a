#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "foundation/gui/dib_surface.h"
#include "foundation/gui/font.h"
#include "tools/script_tool_kit/kit_drawing.h"
#include "tools/script_tool_kit/window.h"

namespace dpanalysis {

// What a tree pane tells its owner. Each gets the tree control and the
// message's parameters.
class CTreeViewCallback {
public:
    virtual ~CTreeViewCallback() = default;
    // A command reached the control; true lets it go on.
    virtual bool OnCommand(WindowHandle tree, WParam first, LParam second) = 0;
    // The caret item was double-clicked on its label (true: handled), or
    // Enter went down and up on the control (the result is not used).
    virtual bool OnActivateItem(WindowHandle tree, WParam first, LParam second) = 0;
    // The control is going; true lets it finish normally.
    virtual bool OnDestroy(WindowHandle tree, WParam first, LParam second) = 0;
    // The context menu was asked for at the screen point in `second`.
    virtual bool OnContextMenu(WindowHandle tree, WParam first, LParam second) = 0;
};

// An item of a tree control; 0 is the invisible root.
using TreeItem = std::uintptr_t;

// A tree control drawn by us: rows of items with connecting lines, +/-
// buttons, a 16 x 16 picture and a label; the selection always shows (grey
// while the control has no focus). A click selects (on a button it opens or
// closes the item), a double click on the caret item's label or Enter
// (pressed and released on the control) activates it, and a right click
// asks the container for the context menu.
class CTreeView : public CWindow {
public:
    static constexpr int kRowHeight = 18;
    static constexpr int kIndent = 19;
    static constexpr int kImageSize = 16;

    CTreeView();
    ~CTreeView() override;

    bool Create(WindowHandle parent, int id);

    // Appends an item under `parent`; 0 when the parent is unknown.
    TreeItem InsertItem(TreeItem parent, const std::string& text, int image, std::uintptr_t param);
    void DeleteAll();
    // Orders the children of `parent`: `less` on the items' parameters.
    void SortChildren(TreeItem parent, const std::function<bool(std::uintptr_t, std::uintptr_t)>& less);
    void Expand(TreeItem item, bool expanded);
    void Select(TreeItem item);
    TreeItem GetCaret() const { return m_caret; }
    TreeItem GetParentItem(TreeItem item) const;
    std::vector<TreeItem> GetChildren(TreeItem item) const;
    std::string GetText(TreeItem item) const;
    int GetImage(TreeItem item) const;
    std::uintptr_t GetParam(TreeItem item) const;
    // The item's row (whole width) or its label, in client pixels; false for
    // an item that is hidden below a closed one or unknown.
    bool GetItemRect(TreeItem item, bool labelOnly, platform::window::Rect& rect);
    // The item whose row holds the client point; 0 for none.
    TreeItem HitTest(int x, int y);
    // The pictures, `count` of 16 x 16 side by side (B, G, R, A; alpha 0
    // shows the background).
    void SetImages(std::vector<std::uint32_t> strip, int count);

    CTreeViewCallback* m_treeCallback = nullptr;
    bool m_enterArmed = false;
    bool m_enterHeldAtFocus = false;
    bool m_focused = false;
    win32only::CDIBSurface m_backBuffer;

    LResult OnPaint(WindowHandle window, WParam first, LParam second) override;
    LResult OnSize(WindowHandle window, WParam first, LParam second) override;
    LResult OnLButtonDown(WindowHandle window, WParam first, LParam second) override;
    LResult OnLButtonDblClk(WindowHandle window, WParam first, LParam second) override;
    LResult OnRButtonUp(WindowHandle window, WParam first, LParam second) override;
    LResult OnKeyDown(WindowHandle window, WParam first, LParam second) override;
    LResult OnKeyUp(WindowHandle window, WParam first, LParam second) override;
    LResult OnSetFocus(WindowHandle window, WParam first, LParam second) override;
    LResult OnKillFocus(WindowHandle window, WParam first, LParam second) override;
    LResult OnCommand(WindowHandle window, WParam first, LParam second) override;
    LResult OnVScroll(WindowHandle window, WParam first, LParam second) override;
    LResult OnMouseWheel(WindowHandle window, WParam first, LParam second) override;
    LResult OnDestroy(WindowHandle window, WParam first, LParam second) override;

private:
    struct Node {
        TreeItem parent = 0;
        std::vector<TreeItem> children;
        std::string text;
        int image = 0;
        std::uintptr_t param = 0;
        bool expanded = false;
        bool alive = false;
    };
    struct Row {
        TreeItem item;
        int level;
    };
    Node* Find(TreeItem item);
    const Node* Find(TreeItem item) const;
    // The shown items in order, with their depth.
    std::vector<Row> VisibleRows() const;
    int LabelLeft(int level) const { return 2 + level * kIndent + kIndent + kImageSize + 3; }
    int TopRow() const;
    void Changed();

    std::vector<Node> m_nodes;  // item n at n - 1; the root at 0
    TreeItem m_caret = 0;
    win32only::CFont m_font;
    std::vector<std::uint32_t> m_images;
    int m_imageCount = 0;
};

// The pane that holds one tree control over its whole client area.
class CTreeViewWnd : public CWindow {
public:
    CTreeViewWnd();
    ~CTreeViewWnd() override;

    // A child of `parent` named "DPAnalysis_TreeViewWnd" + a running number;
    // its control gets the id.
    bool Create(WindowHandle parent, platform::InstanceHandle instance, int id);
    CTreeView& GetTree() { return m_tree; }

    LResult OnCreate(WindowHandle window, WParam first, LParam second) override;
    LResult OnSize(WindowHandle window, WParam first, LParam second) override;
    LResult OnContextMenu(WindowHandle window, WParam first, LParam second) override;
    LResult OnDestroy(WindowHandle window, WParam first, LParam second) override;

private:
    CTreeView m_tree;
    int m_id = 0;
};

}  // namespace dpanalysis
