#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "tools/inspector_kit/list_item.h"
#include "tools/inspector_kit/split_window.h"
#include "tools/inspector_kit/window.h"
#include "tools/parts_inspector/part_tree_window.h"
#include "tools/parts_inspector/parts_list.h"
#include "tools/parts_inspector/parts_page_counts.h"
#include "tools/parts_inspector/parts_report_window.h"

namespace dpparts {

// The lower pane of the parts page: the property report above the part
// tree, in a split window.
class CPartsInfoWindow : public inspectorkit::CWindow {
public:
    explicit CPartsInfoWindow(std::string className = "DPPartsInfoWindow");
    ~CPartsInfoWindow() override;

    inspectorkit::LResult WindowProc(platform::WindowHandle window, std::uint32_t message,
                                     inspectorkit::WParam first, inspectorkit::LParam second) override;
    // One tick: the split's drag step, the tree, the report of `part`.
    void Refresh(std::int32_t part);
    // Scrolls whichever of tree and report was clicked last.
    void OnMouseWheel(std::uintptr_t wheel);

    inspectorkit::CWindow** m_activeChild = nullptr;
    const CPartNumberRefresh* m_source = nullptr;
    std::unique_ptr<inspectorkit::CSplitWindow> m_split;
    std::unique_ptr<CPartsWindow> m_report;
    std::unique_ptr<CChildWindow> m_tree;
};

// The parts page: the parts list above the information pane. It re-reads
// the part numbers on its first tick and every 31st after, passes the wheel
// on and gives the count texts.
class CDPPartsWindow : public inspectorkit::CWindow {
public:
    explicit CDPPartsWindow(std::string className = "DPPartsDPPartsWindow");
    ~CDPPartsWindow() override;

    inspectorkit::LResult WindowProc(platform::WindowHandle window, std::uint32_t message,
                                     inspectorkit::WParam first, inspectorkit::LParam second) override;
    void Update();
    void OnMouseWheel(std::uintptr_t wheel);
    void GetCountText(std::string& out) const { AppendCountText(m_list.get(), out); }
    void GetCountReport(std::string& out) const { AppendCountReport(m_list.get(), out); }
    // All columns shown when there is no list.
    CListItem GetListItem() const { return m_list ? m_list->GetListItem() : CListItem{}; }
    std::int32_t GetSelectedNumber() const { return m_list ? m_list->GetSelectedNumber() : 0; }

    // Given by the owner before the window is made.
    inspectorkit::CWindow** m_activeChild = nullptr;
    CPartNumberRefresh m_refresh;
    std::unique_ptr<inspectorkit::CSplitWindow> m_split;
    std::unique_ptr<CDPPartsListWindow> m_list;
    std::unique_ptr<CPartsInfoWindow> m_info;
};

}  // namespace dpparts
