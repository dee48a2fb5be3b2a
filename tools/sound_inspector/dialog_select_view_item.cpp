/*
 * Builds a modal dialog from a template made in code and edits a private copy of the filter with
 * it. The dialog's first message copies the flags into the check boxes; OK reads the boxes back
 * into the copy and Cancel does not. One index ties together box id, caption and flag.
 */
#include "tools/sound_inspector/dialog_select_view_item.h"

#include "foundation/text/sjis_literal.h"

namespace dpsound {

namespace pd = platform::dialog;

// Ordered by kind, as the captions and the filter's flags are. The ids are not all consecutive
// (40155, then 40174), so a box is found by index, not by adding to a base.
const std::array<int, CListItem::kCount> CDialogSelectViewItem::kBoxIds = {40155, 40174, 40175, 40176,
                                                                           40177, 40178, 40179};

namespace {

pd::DialogTemplate MakeTemplate() {
    static const char* const kTexts[CListItem::kCount] = {"マスター", "ＢＧＭ",   "効果音", "音声",
                                                          "擬音",     "背景音声", "その他"};
    pd::DialogTemplate t;
    t.caption = common::SJ("リスト表示項目選択");
    t.width = 150;
    t.height = 150;
    // Rows are 15 units apart from 8 on: the last box (i = 6) starts at 98 and ends at 110, just
    // above the buttons at 120.
    for (int i = 0; i < CListItem::kCount; ++i)
        t.controls.push_back({CDialogSelectViewItem::kBoxIds[i], pd::ControlKind::kCheckBox,
                              common::SJ(kTexts[i]), 10, 8 + 15 * i, 80, 12});
    t.controls.push_back({pd::kCommandOk, pd::ControlKind::kPushButton, "OK", 10, 120, 55, 16, true});
    t.controls.push_back(
        {pd::kCommandCancel, pd::ControlKind::kPushButton, common::SJ("キャンセル"), 80, 120, 55, 16});
    return t;
}

}  // namespace

std::intptr_t CDialogSelectViewItem::Run(platform::WindowHandle owner) {
    static const pd::DialogTemplate kTemplate = MakeTemplate();
    return RunModal(kTemplate, owner);
}

std::intptr_t CDialogSelectViewItem::DialogProc(platform::WindowHandle dialog, pd::DialogMessage message,
                                                std::uintptr_t first, std::intptr_t) {
    if (message == pd::DialogMessage::kInitDialog) {
        for (int i = 0; i < CListItem::kCount; ++i)
            pd::SetItemChecked(dialog, kBoxIds[i], m_filter.m_show[i]);
        m_initialised = true;
        return 1;
    }
    if (message != pd::DialogMessage::kCommand)
        return 0;
    const int id = static_cast<int>(first & 0xFFFF);
    if (id == pd::kCommandOk) {
        for (int i = 0; i < CListItem::kCount; ++i)
            m_filter.m_show[i] = pd::IsItemChecked(dialog, kBoxIds[i]);
        pd::EndDialog(dialog, pd::kCommandOk);
    } else if (id == pd::kCommandCancel) {
        pd::EndDialog(dialog, pd::kCommandCancel);
    }
    // Clicks on the check boxes end here too: they count as handled, and the filter is not touched
    // until OK.
    return 1;
}

}  // namespace dpsound
