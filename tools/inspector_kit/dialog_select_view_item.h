#pragma once

#include <array>

#include "tools/inspector_kit/dialog.h"
#include "tools/inspector_kit/gui_check_box.h"
#include "tools/inspector_kit/list_item.h"

namespace inspectorkit {

// Dialog 132: chooses which columns of the parts list show. Assign the
// list's current set, run it, then take GetListItem: OK reads the boxes
// back, Cancel leaves the set as assigned.
class CDialogSelectViewItem : public CDialog {
public:
    static constexpr int kDialogId = 132;
    // The control id of each column's box, in column order.
    static const std::array<int, CListItem::kCount> kControlIds;

    static const platform::dialog::DialogTemplate& Template();

    void Assign(const CListItem& columns) { m_columns.Assign(columns); }
    CListItem GetListItem() const { return m_columns; }
    // Runs dialog 132 owned by `owner`; the result is always 0.
    std::intptr_t Run(WindowHandle owner) { return RunModal(Template(), owner); }

    std::intptr_t DialogProc(WindowHandle dialog, platform::dialog::DialogMessage message,
                             std::uintptr_t first, std::intptr_t second) override;

private:
    void OnInitDialog(WindowHandle dialog);
    void SetChecks(const CListItem& columns);
    void GetChecks();

    CListItem m_columns;
    std::array<CGuiCheckBox, CListItem::kCount> m_boxes;
};

}  // namespace inspectorkit
