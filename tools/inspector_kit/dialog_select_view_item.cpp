/*
 * Builds the column chooser's layout in code and moves the show flags between a column set and the
 * check boxes. Labels, control ids, boxes and flags are parallel arrays sharing one column index.
 * The flags go into the boxes when the dialog initialises and come back only on OK.
 */
#include "tools/inspector_kit/dialog_select_view_item.h"

#include "foundation/text/sjis_literal.h"

namespace inspectorkit {
namespace {

namespace pd = platform::dialog;

// The order must match kControlIds and m_show; swapping two labels alone would make a box switch
// the wrong column.
constexpr const char* kLabels[CListItem::kCount] = {
    "パーツ番号",
    "種類",
    "座標",
    "サイズ",
    "アルファ値",
    "Z値",
    "加算カラー",
    "乗算カラー",
    "フィルタ",
    "オンカーソル透過",
    "クリック",
    "原点",
    "オンカーソル連動パーツ",
    "メッセージウィンドウ連動パーツ",
    "オンカーソルサウンド",
    "クリックサウンド",
    "アルファクリッパ",
    "ﾋﾟｸｾﾙ判定",
    "拡大率",
    "回転角度",
    "スキップ倍率",
};

// The static text has no id of its own in the resource; it is given the
// host's "static" id so that a dialog without a window still says what it asks.
constexpr int kPromptId = 0xFFFF;

pd::DialogTemplate MakeTemplate() {
    pd::DialogTemplate t;
    t.caption = common::SJ("リスト表示項目選択");
    t.width = 225;
    t.height = 171;
    t.controls.push_back(
        {kPromptId, pd::ControlKind::kLabel, common::SJ("表示する項目をチェックしてください"), 7, 7, 211, 8});
    for (int i = 0; i < CListItem::kCount; ++i) {
        // Eleven boxes fill the left column, the other ten the right. Index 13 gives column 1, row
        // 2, so its box stands at x 117, y 42.
        const int column = i / 11;
        const int row = i % 11;
        t.controls.push_back({CDialogSelectViewItem::kControlIds[i], pd::ControlKind::kCheckBox,
                              common::SJ(kLabels[i]), 7 + column * 110, 20 + row * 11, 105, 10});
    }
    pd::ControlTemplate ok{pd::kCommandOk, pd::ControlKind::kPushButton, "OK", 114, 150, 50, 14};
    // Set before the push_back, which stores a copy.
    ok.defaultButton = true;
    t.controls.push_back(ok);
    t.controls.push_back(
        {pd::kCommandCancel, pd::ControlKind::kPushButton, common::SJ("キャンセル"), 168, 150, 50, 14});
    return t;
}

}  // namespace

const std::array<int, CListItem::kCount> CDialogSelectViewItem::kControlIds = {
    40155, 40174, 40175, 1001,  40176, 40177, 40178, 40179, 40180, 40203, 40200,
    40201, 40193, 40194, 40195, 40196, 40197, 40198, 40199, 40202, 40204,
};

// Built on the first call and kept for the rest of the program, so the returned reference stays
// valid while a dialog runs.
const pd::DialogTemplate& CDialogSelectViewItem::Template() {
    static const pd::DialogTemplate t = MakeTemplate();
    return t;
}

// Answers 1 for initialisation and for every command, even one it does not act on, and 0 for other
// messages.
std::intptr_t CDialogSelectViewItem::DialogProc(WindowHandle dialog, pd::DialogMessage message,
                                                std::uintptr_t first, std::intptr_t) {
    switch (message) {
        case pd::DialogMessage::kInitDialog:
            OnInitDialog(dialog);
            return 1;
        case pd::DialogMessage::kCommand:
            // Only the low 16 bits hold the command id.
            switch (first & 0xFFFF) {
                case pd::kCommandOk:
                    // Read before EndDialog, while the boxes can still be queried.
                    GetChecks();
                    pd::EndDialog(dialog, 0);
                    break;
                case pd::kCommandCancel:
                    pd::EndDialog(dialog, 0);
                    break;
                default:
                    break;
            }
            return 1;
        default:
            return 0;
    }
}

void CDialogSelectViewItem::OnInitDialog(WindowHandle dialog) {
    // Each box needs its dialog and id before SetChecks can reach the control.
    for (int i = 0; i < CListItem::kCount; ++i)
        m_boxes[i].Attach(dialog, kControlIds[i]);
    SetChecks(m_columns);
    m_initialised = true;
}

void CDialogSelectViewItem::SetChecks(const CListItem& columns) {
    for (int i = 0; i < CListItem::kCount; ++i)
        m_boxes[i].SetCheck(columns.m_show[i]);
}

void CDialogSelectViewItem::GetChecks() {
    for (int i = 0; i < CListItem::kCount; ++i)
        m_columns.m_show[i] = m_boxes[i].GetCheck();
}

}  // namespace inspectorkit
