#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tools/script_debugger/debug_records.h"
#include "tools/script_tool_kit/tree_view_wnd.h"

namespace dpanalysis {

class CSourceWnd;

// The function and class trees: built from the debug information under
// folder nodes that follow the source files' folders; an activated entry
// shows its definition, its menu asks the development environment to open it.
class CWorkSpace : public CTreeViewCallback {
public:
    enum Kind : std::int32_t { kFolder = 0, kClass = 1, kConstructor = 2, kDestructor = 3, kFunction = 4 };
    struct SItemData {
        std::int32_t kind = kFolder;
        std::string name;
        std::string file;
        std::int32_t line = 0;  // from 1; 0 for folders
    };

    void SetSourceWindow(CSourceWnd* source) { m_source = source; }
    bool Build(CTreeView& functions, CTreeView& classes, const std::vector<SFunctionInfo>& functionRecords,
               const std::vector<SClassInfo>& classRecords);
    void Clear();

    // The label of a function record, and the same preceded by its return type.
    static void FunctionLabel(const SFunctionInfo& record, std::string& label, std::string& withType);
    const SItemData* GetData(TreeItem item, const CTreeView& tree) const;

    bool OnCommand(WindowHandle tree, WParam first, LParam second) override;
    bool OnActivateItem(WindowHandle tree, WParam first, LParam second) override;
    bool OnDestroy(WindowHandle tree, WParam first, LParam second) override;
    bool OnContextMenu(WindowHandle tree, WParam first, LParam second) override;

private:
    // The tree of a control window; null for another.
    CTreeView* TreeOf(WindowHandle window) const;
    // The source index of an item's file; -1 for none.
    std::int32_t SourceOf(const SItemData& data) const;
    // Depth first below `node`: the first node whose text is `name`.
    TreeItem FindNode(CTreeView& tree, TreeItem node, const std::string& name) const;
    TreeItem WalkFolders(CTreeView& tree, std::string path, bool create);
    TreeItem Insert(CTreeView& tree, TreeItem parent, const std::string& text, int image, SItemData data);
    void Sort(CTreeView& tree, TreeItem node);

    std::vector<std::unique_ptr<SItemData>> m_items;
    std::vector<SFunctionInfo> m_functions;
    std::vector<SClassInfo> m_classes;
    CTreeView* m_functionTree = nullptr;
    CTreeView* m_classTree = nullptr;
    CSourceWnd* m_source = nullptr;
};

}  // namespace dpanalysis
