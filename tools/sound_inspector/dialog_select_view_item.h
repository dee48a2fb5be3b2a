#pragma once

#include <array>

#include "tools/inspector_kit/dialog.h"
#include "tools/sound_inspector/list_item.h"

namespace dpsound {

// Dialog 136, "リスト表示項目選択": one check box per kind, OK and Cancel.
// OK takes the boxes into the filter; Cancel leaves it as it was assigned.
class CDialogSelectViewItem : public inspectorkit::CDialog {
public:
    static const std::array<int, CListItem::kCount> kBoxIds;

    void Assign(const CListItem& filter) { m_filter = filter; }
    const CListItem& GetListItem() const { return m_filter; }
    std::intptr_t Run(platform::WindowHandle owner);

    std::intptr_t DialogProc(platform::WindowHandle dialog, platform::dialog::DialogMessage message,
                             std::uintptr_t first, std::intptr_t second) override;

private:
    CListItem m_filter;
};

}  // namespace dpsound
