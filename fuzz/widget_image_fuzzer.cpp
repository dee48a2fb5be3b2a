// One part's view image as the part image holds it after the model: an
// int32 view kind, then the view's own image. It is read into a part whose
// list holds the real widget views (the parts view, push button, check box,
// radio-button box, scroll bars, list box and combo box) and, for a group,
// three check boxes it may name, run for a
// frame and saved again when it loads. A text box (kind 4) is also edited:
// select all, caret moves, deletions, typing and a click, over whatever text
// and limit it read. The first byte after the kind picks
// the loader's fresh flag from the input's length, so both paths are reached.
#include <cstddef>
#include <cstdint>

#include "foundation/files/file_image_analyser.h"
#include "foundation/files/file_image_maker.h"
#include "fuzz/fuzz_support.h"
#include "parts/tests/gui_fixture.h"
#include "parts/widgets/gui_text_box_view.h"
#include "parts/widgets/gui_combo_box_view.h"
#include "parts/widgets/gui_list_box_view.h"
#include "parts/widgets/gui_scrollbar_view.h"
// ---- Multi-line text boxes and layout boxes ----
#include "parts/widgets/gui_layout_box_view.h"
#include "parts/widgets/gui_multi_text_box_view.h"
// ---- end of the multi-line text boxes and layout boxes ----

// ---- Multi-line text boxes and layout boxes (kinds 7 and 8) ----
// A multi-line box is read, run for a frame, edited (select all, caret
// moves up, down and sideways, deletions, a line feed, a click, the wheel)
// and saved; a layout box is read with three check boxes as its children
// (one with margins) and a fourth number no part has, arranged for a frame,
// measured and saved.
static int FuzzMultiLineAndLayout(fileimage::CFileImageAnalyser& reader, std::int32_t kind, std::size_t size) {
    partstest::CGUIFixture fixture;
    fixture.UseRealWidgets();
    partsengine::CGUIScrollbarView::RegisterBoth();
    partsengine::CGUIMultiTextBoxView::Register();
    partsengine::CGUILayoutBoxView::Register();
    partsengine::CGUIComponent* part = fixture.m_list->Get(4);
    for (std::int32_t child = 1; child <= 3; ++child) {
        fixture.m_list->Get(child)->MakeCheckBoxView();
        fixture.m_list->Get(child)->SetParent(4);
    }
    fixture.m_list->Get(2)->GetModel().m_margin[0] = 5;
    fixture.m_list->Get(2)->GetModel().m_margin[3] = -7;
    part->GetModel().m_children.push_back(99);
    partsengine::CGUIView* view = part->MakeView(kind);
    if (!view)
        __builtin_trap();
    if (!view->Load(reader, size % 2 == 1))
        return 0;
    part->Update(16, false, true);
    if (auto* box = dynamic_cast<partsengine::CGUIMultiTextBoxView*>(part->GetView())) {
        box->OnKeyPressing(nullptr, 17);
        box->OnKeyRepeat(nullptr, 65);
        box->OnKeyUp(nullptr, 17);
        for (int key : {38, 37, 40, 8, 38, 39, 46, 40, 13, 37, 38})
            box->OnKeyRepeat(nullptr, key);
        box->InsertText("x\n\x82");
        box->PlaceCaretAtXY(box->GetTextBeforeCaret() + box->GetTextAfterCaret(), 40, 70);
        box->OnWheel(nullptr, 1, 4);
        box->OnKeyRepeat(nullptr, 40);
        box->ScrollToCaret();
        part->Update(16, false, true);
    }
    if (auto* layout = dynamic_cast<partsengine::CGUILayoutBoxView*>(part->GetView())) {
        layout->GetWidth(1);
        layout->GetHeight(1);
        layout->GetLeft(1);
        fixture.m_list->Remove(2);
        part->Update(16, false, true);
    }
    fileimage::CFileImageMaker writer;
    if (!part->GetView()->Save(writer))
        __builtin_trap();
    return 0;
}
// ---- end of the multi-line text boxes and layout boxes ----

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::Init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fileimage::CFileImageAnalyser reader(data, size);
    std::int32_t kind = 0;
    if (!reader.ReadInt(kind))
        return 0;
    // ---- Multi-line text boxes and layout boxes ----
    if (kind == partsengine::kViewMultiTextBox || kind == partsengine::kViewLayoutBox)
        return FuzzMultiLineAndLayout(reader, kind, size);
    // ---- end of the multi-line text boxes and layout boxes ----
    // The kinds whose views exist; the others have no image to read.
    if (kind != partsengine::kViewButton && kind != partsengine::kViewCheckBox &&
        kind != partsengine::kViewRadioButtonBox && kind != partsengine::kViewParts &&
        kind != partsengine::kViewTextBox && kind != partsengine::kViewVScrollbar &&
        kind != partsengine::kViewHScrollbar && kind != partsengine::kViewListBox &&
        kind != partsengine::kViewComboBox)
        return 0;
    partstest::CGUIFixture fixture;
    fixture.UseRealWidgets();
    partsengine::CGUITextBoxView::Register();
    partsengine::CGUIScrollbarView::RegisterBoth();
    partsengine::CGUIListBoxView::Register();
    partsengine::CGUIComboBoxView::Register();
    // Only a group names other parts.
    for (std::int32_t member = 1; member <= 3 && kind == partsengine::kViewRadioButtonBox; ++member)
        fixture.m_list->Get(member)->MakeCheckBoxView();
    partsengine::CGUIComponent* part = fixture.m_list->Get(4);
    partsengine::CGUIView* view = part->MakeView(kind);
    if (!view)
        __builtin_trap();
    if (view->Load(reader, size % 2 == 1)) {
        for (std::int32_t number : {1, 2, 3, 4})
            if (partsengine::CGUIComponent* updated = fixture.m_list->Find(number))
                updated->Update(16, false, true);
        if (auto* box = dynamic_cast<partsengine::CGUITextBoxView*>(part->GetView())) {
            box->OnKeyPressing(nullptr, 17);
            box->OnKeyRepeat(nullptr, 65);
            for (int key : {37, 8, 39, 46, 37})
                box->OnKeyRepeat(nullptr, key);
            box->OnKeyUp(nullptr, 17);
            box->OnKeyRepeat(nullptr, 8);
            box->InsertText("x\x82");
            box->PlaceCaretAtX(box->GetTextBeforeCaret() + box->GetTextAfterCaret(), 40);
            part->Update(16, false, true);
        }
        // A scroll bar or list box is also scrolled, stepped and wheeled
        // from whatever it read.
        if (auto* bar = dynamic_cast<partsengine::CGUIScrollbarView*>(part->GetView())) {
            bar->GetModel().SetPos(bar->GetModel().GetPos());
            bar->OnKeyRepeat(bar->GetSubPart(partsengine::CGUIScrollbarView::kSecondButton)->GetSender(), 1);
            bar->OnKeyDown(bar->GetSubPart(partsengine::CGUIScrollbarView::kBackground)->GetSender(), 1);
            bar->OnKeyPressing(bar->GetSubPart(partsengine::CGUIScrollbarView::kBar)->GetSender(), 1);
            part->Update(16, false, true);
        }
        if (auto* list = dynamic_cast<partsengine::CGUIListBoxView*>(part->GetView())) {
            list->OnWheel(nullptr, 1, 3);
            list->OnClick(nullptr, 20, 20, 1);
            const std::int32_t select = list->GetModel().GetSelect();
            list->SetSelect(select == INT32_MAX ? INT32_MIN : select + 1);
            part->Update(16, false, true);
        }
        fileimage::CFileImageMaker writer;
        if (!part->GetView()->Save(writer))
            __builtin_trap();
    }
    return 0;
}
