/*
 * Shows one check box per variable group and keeps the document's group switches in step with
 * them. Create loads each switch from the registry and makes its box, OnCommand flips both and
 * filters the document again, and OnDestroy writes the switches back. Box, switch and group are
 * matched by index alone, so their order must stay the same.
 */
#include "tools/variable_viewer/check_box_window.h"

#include "foundation/system/registry.h"
#include "platform/window/window.h"
#include "tools/script_tool_kit/kit_drawing.h"
#include "tools/variable_viewer/check_box.h"
#include "tools/variable_viewer/tab_window.h"
#include "tools/variable_viewer/var_document.h"

namespace dpvariable {
namespace {

namespace pw = platform::window;

constexpr dpanalysis::Rgb kGrey{128, 128, 128};

}  // namespace

bool CCheckBoxWindow::Create(platform::InstanceHandle instance, WindowHandle parent, CVarDocument* document) {
    m_document = document;
    m_className = "DPVariable__CCheckBoxWindow__";
    m_style = pw::style::kChild | pw::style::kVisible | pw::style::kClipChildren;
    m_parent = parent;
    // The row has no size until the parent sizes it; OnSize then gives the boxes their height.
    m_x = 0;
    m_y = 0;
    m_width = 0;
    m_height = 0;
    if (!dpanalysis::CWindow::Create(instance))
        return false;
    win32only::CRegistry key;
    const bool opened = key.Open(CTabWindow::kViewerKey, win32only::CRegistry::kCurrentUser);
    m_checkBoxes.clear();
    const std::int32_t count = document ? document->GetGroupCount() : 0;
    for (std::int32_t i = 0; i < count; ++i) {
        const std::string name = document->GetGroupName(i);
        std::uint32_t stored = 1;
        // A group with no stored value starts switched on; the reset also covers a failed read
        // that changed the variable.
        if (!opened || !key.ReadDWORD(name.c_str(), stored))
            stored = 1;
        const std::int32_t shown = stored != 0 ? 1 : 0;
        std::vector<std::int32_t>& switches = document->GetGroupSwitches();
        // The switch list may be shorter than the group count, so the index is checked before
        // writing.
        if (i < static_cast<std::int32_t>(switches.size()))
            switches[static_cast<std::size_t>(i)] = shown;
        document->SetFilter();
        // The index sets both id and place: group 2 gets id 402 and x = 300.
        const WindowHandle box =
            CCheckBox::Create(name, m_window, kFirstBoxId + i, kBoxWidth * i, 0, kBoxWidth, 20);
        pw::SendMessage(box, CCheckBox::kSetCheck, shown ? 1 : 0, 0);
        // The handle is stored even if the box could not be made, so that later boxes keep their
        // group's index.
        m_checkBoxes.push_back(box);
    }
    return true;
}

LResult CCheckBoxWindow::OnPaint(WindowHandle window, WParam, LParam) {
    pw::Rect client;
    pw::GetClientRect(window, client);
    if (client.Width() < 1 || client.Height() < 1)
        return 0;
    if (!m_backBuffer.IsCreated() || m_backBuffer.GetWidth() != client.Width() ||
        m_backBuffer.GetHeight() != client.Height())
        m_backBuffer.Create(window, client.Width(), client.Height());
    dpanalysis::FillRect24(m_backBuffer, 0, 0, client.Width(), client.Height(), kGrey);
    dpanalysis::PaintSurface(window, m_backBuffer);
    return 0;
}

LResult CCheckBoxWindow::OnSize(WindowHandle, WParam, LParam second) {
    // The mask keeps the height an unsigned 16-bit value.
    const int height = pw::PointY(second) & 0xFFFF;
    for (std::size_t i = 0; i < m_checkBoxes.size(); ++i)
        pw::MoveWindow(m_checkBoxes[i], kBoxWidth * static_cast<int>(i), 0, kBoxWidth, height);
    return 0;
}

LResult CCheckBoxWindow::OnCommand(WindowHandle window, WParam first, LParam) {
    // Turns the id back into the group index, 402 into 2; ids outside the row are ignored.
    const int i = pw::LowWord(first) - kFirstBoxId;
    if (i < 0 || i >= static_cast<int>(m_checkBoxes.size()))
        return 0;
    const WindowHandle box = m_checkBoxes[static_cast<std::size_t>(i)];
    // The box has not changed its own check, so this is the state before the click.
    const bool checked = pw::SendMessage(box, CCheckBox::kGetCheck, 0, 0) == 1;
    const bool now = !checked;
    pw::SendMessage(box, CCheckBox::kSetCheck, now ? 1 : 0, 0);
    if (m_document) {
        std::vector<std::int32_t>& switches = m_document->GetGroupSwitches();
        if (i < static_cast<int>(switches.size()))
            switches[static_cast<std::size_t>(i)] = now ? 1 : 0;
        m_document->SetFilter();
    }
    // The parent gets the same id, 400, whichever group changed; switch and filter are already
    // updated by then.
    pw::SendMessage(pw::GetParent(window), pw::msg::kCommand, static_cast<WParam>(kFirstBoxId), 0);
    return 0;
}

LResult CCheckBoxWindow::OnClose(WindowHandle window, WParam, LParam) {
    for (WindowHandle box : m_checkBoxes)
        pw::DestroyWindow(box);
    m_checkBoxes.clear();
    pw::DestroyWindow(window);
    return 0;
}

LResult CCheckBoxWindow::OnDestroy(WindowHandle, WParam, LParam) {
    m_checkBoxes.clear();
    m_window = platform::kNoWindow;
    m_backBuffer.Destroy();
    if (!m_document)
        return 0;
    win32only::CRegistry key;
    if (!key.Create(CTabWindow::kViewerKey, win32only::CRegistry::kCurrentUser))
        return 0;
    // The states come from the document, not from the boxes, whose handles are already dropped.
    // The document must therefore outlive this window.
    const std::vector<std::int32_t>& switches = m_document->GetGroupSwitches();
    for (std::int32_t i = 0; i < m_document->GetGroupCount(); ++i) {
        // A group without a switch is stored as 0.
        const bool on = i < static_cast<std::int32_t>(switches.size()) && switches[static_cast<std::size_t>(i)] == 1;
        key.WriteDWORD(m_document->GetGroupName(i).c_str(), on ? 1 : 0);
    }
    return 0;
}

}  // namespace dpvariable
