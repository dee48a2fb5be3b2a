/*
 * Builds the parts page as nested split windows: the list in one pane, and in the other an info
 * window that holds the report and the tree. The page owns the part-number refresh, and the list
 * and tree read it through pointers. Each tick refreshes the numbers first, then updates the list,
 * then passes the selected part down to the info window. A shared active-child pointer decides
 * which pane the mouse wheel scrolls.
 */
#include "tools/parts_inspector/parts_page.h"

#include "foundation/system/registry.h"
#include "platform/window/scroll_bar.h"
#include "platform/window/window.h"

namespace dpparts {

namespace pw = platform::window;
namespace msg = pw::msg;

namespace {

constexpr std::uint32_t kChildStyle = pw::style::kChild | pw::style::kVisible;
constexpr std::uint32_t kBorderColour = 0xD2D2D2;
constexpr int kBorderWidth = 8;

// Used once both panes are in the split, so that they get a size before the first size message.
void LayOut(inspectorkit::CSplitWindow& split, platform::WindowHandle window) {
    split.SetMinimumPaneSize(50, 20);
    pw::Rect normal{};
    inspectorkit::CWindow::GetNormalRect(window, normal);
    split.Resize(normal.right - normal.left, normal.bottom - normal.top);
}

}  // namespace

CPartsInfoWindow::CPartsInfoWindow(std::string className)
    : inspectorkit::CWindow(std::move(className), inspectorkit::WindowClass{0, pw::cursor::kArrow, 0xC0C0C0, 0}) {}

// The children go before the window itself. The destroy handler tests its pointers for null, so it
// can still run after these resets.
CPartsInfoWindow::~CPartsInfoWindow() {
    m_tree.reset();
    m_report.reset();
    m_split.reset();
    Destroy();
}

inspectorkit::LResult CPartsInfoWindow::WindowProc(platform::WindowHandle window, std::uint32_t message,
                                                   inspectorkit::WParam first, inspectorkit::LParam second) {
    switch (message) {
        case msg::kCreate:
            m_report = std::make_unique<CPartsWindow>();
            // The shared pointers are handed over before Create in each case, because a window's
            // create message arrives while Create is still running.
            m_report->m_activeChild = m_activeChild;
            m_report->Create(400, 142, "DPPartsPartsWindow", kChildStyle, 0, 0, window, 0, 0);
            m_tree = std::make_unique<CChildWindow>();
            m_tree->m_activeChild = m_activeChild;
            m_tree->m_source = m_source;
            m_tree->Create(400, 142, "DPPartsChildWindow", kChildStyle, 0, 0, window, 0, 0);
            m_split = std::make_unique<inspectorkit::CSplitWindow>();
            m_split->Create("DPPartsSubSplitWindow", window, 0, 1, 2, kBorderWidth, kBorderColour);
            // The split gets plain pointers; the unique_ptr members stay the owners of the panes.
            m_split->SetWindow(m_report.get(), 0, 0);
            m_split->SetWindow(m_tree.get(), 0, 1);
            LayOut(*m_split, window);
            return 0;
        case msg::kDestroy:
            if (m_tree)
                m_tree->Destroy();
            if (m_report)
                m_report->Destroy();
            Destroy();
            return 0;
        case msg::kSize:
            // A size message can come before the create handler has made the split, hence the
            // test. The low word carries the width and the high word the height.
            if (m_split)
                m_split->Resize(pw::LowWord(static_cast<std::uintptr_t>(second)),
                                pw::HighWord(static_cast<std::uintptr_t>(second)));
            return 0;
        default:
            return inspectorkit::CWindow::WindowProc(window, message, first, second);
    }
}

// The tree takes no part number, as it follows the refresh through m_source; only the report
// depends on the selection.
void CPartsInfoWindow::Refresh(std::int32_t part) {
    if (m_split)
        m_split->Update();
    if (m_tree)
        m_tree->Update();
    if (m_report)
        m_report->Refresh(part);
}

void CPartsInfoWindow::OnMouseWheel(std::uintptr_t wheel) {
    if (!m_activeChild)
        return;
    if (m_tree && *m_activeChild == m_tree.get()) {
        // The rows are subtracted, so a positive count moves towards the top: position 10 with 3
        // rows becomes 7. The Update after it shows the move without waiting for the next tick.
        pw::SetScrollPos(m_tree->GetHandle(), pw::kScrollBarVertical, m_tree->m_vBar.GetPos() - WheelRows(wheel));
        m_tree->Update();
    } else if (m_report && *m_activeChild == m_report.get()) {
        m_report->OnMouseWheel(wheel);
    }
}

CDPPartsWindow::CDPPartsWindow(std::string className) : inspectorkit::CWindow(std::move(className)) {}

// List and info window hold pointers to m_refresh, a member of this object, so they are released
// here while it still exists.
CDPPartsWindow::~CDPPartsWindow() {
    m_info.reset();
    m_list.reset();
    m_split.reset();
    Destroy();
}

inspectorkit::LResult CDPPartsWindow::WindowProc(platform::WindowHandle window, std::uint32_t message,
                                                 inspectorkit::WParam first, inspectorkit::LParam second) {
    switch (message) {
        case msg::kCreate:
            m_list = std::make_unique<CDPPartsListWindow>();
            m_list->m_source = &m_refresh;
            m_list->m_activeChild = m_activeChild;
            // Must come before Create, since the list sets up its header captions from these flags
            // while its window is being made.
            m_list->LoadSettings();
            m_list->Create(400, 292, "", kChildStyle, 0, 0, window, 0, 0);
            m_info = std::make_unique<CPartsInfoWindow>();
            // Needed before Create, as the info window copies both pointers to its own children in
            // its create handler.
            m_info->m_source = &m_refresh;
            m_info->m_activeChild = m_activeChild;
            m_info->Create(400, 292, "", kChildStyle | pw::style::kClipChildren, 0, 0, window, 0, 0);
            m_split = std::make_unique<inspectorkit::CSplitWindow>();
            m_split->Create("DPPartsSplitWindow", window, 0, 1, 2, kBorderWidth, kBorderColour);
            m_split->SetWindow(m_list.get(), 0, 0);
            m_split->SetWindow(m_info.get(), 0, 1);
            LayOut(*m_split, window);
            return 0;
        case msg::kDestroy: {
            // The page's key is made, though nothing of the page is stored in it.
            win32only::CRegistry registry;
            registry.Create("Software\\Marovek\\DPParts", win32only::CRegistry::kCurrentUser);
            if (m_info)
                m_info->Destroy();
            // The list stores its column set as its window goes.
            if (m_list)
                m_list->Destroy();
            Destroy();
            return 0;
        }
        case msg::kSize:
            if (m_split)
                m_split->Resize(pw::LowWord(static_cast<std::uintptr_t>(second)),
                                pw::HighWord(static_cast<std::uintptr_t>(second)));
            return 0;
        default:
            return inspectorkit::CWindow::WindowProc(window, message, first, second);
    }
}

void CDPPartsWindow::Update() {
    // Comes first because the list and the tree decide by its result whether to rebuild in this
    // same pass.
    m_refresh.Tick();
    if (m_split)
        m_split->Update();
    if (m_list)
        m_list->Update();
    // The selection is read after the list's update, so the report gets the number as it stands
    // after this tick's click handling.
    if (m_info)
        m_info->Refresh(GetSelectedNumber());
}

void CDPPartsWindow::OnMouseWheel(std::uintptr_t wheel) {
    if (m_list && m_activeChild && *m_activeChild == m_list.get()) {
        pw::SetScrollPos(m_list->GetHandle(), pw::kScrollBarVertical, m_list->m_vBar.GetPos() - WheelRows(wheel));
        m_list->Update();
    }
    // Called even when the list was scrolled: the info window compares the active child with its
    // own two panes and does nothing if neither matches.
    if (m_info)
        m_info->OnMouseWheel(wheel);
}

}  // namespace dpparts
