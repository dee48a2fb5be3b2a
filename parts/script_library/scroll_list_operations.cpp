/*
 * Binds script library numbers to settings of scroll-bar, list-box and combo-box widgets. Each row
 * pairs a number and a name with a function, in most rows a helper template filled in with two
 * compile-time arguments: a finder that turns the part into its widget's model, and the model
 * member to call. Rows whose call does not fit a helper carry a small lambda that talks to the
 * model or the view. A finder returns null when the part yields no such view, and the lambdas then
 * leave the widget alone. The functions at the end hand the constant tables out as spans.
 */
#include "parts/script_library/scroll_list_operations.h"

#include <array>

#include "parts/part_tree/gui_component.h"
#include "parts/script_library/model_rows.h"
#include "parts/widgets/gui_combo_box_view.h"
#include "parts/widgets/gui_list_box_view.h"
#include "parts/widgets/gui_scrollbar_view.h"

namespace partsengine {

namespace {

using kolm3vm::CLibraryCall;
using Bar = CGUIScrollbarModel;
using List = CGUIListBoxModel;
using Combo = CGUIComboBoxModel;

// The bar of one direction: the other direction's bar is a different view.
template <bool Vertical>
Bar* BarOf(CGUIComponent* part) {
    // The condition is a template constant, so each instantiation asks for one direction only.
    // Both directions share the model type, so the compiler cannot notice a vertical row that is
    // given the horizontal finder.
    CGUIScrollbarView* view = Vertical ? GetVScrollbarView(part) : GetHScrollbarView(part);
    // The model is reached by reference through the view, so the pointer is good only while the
    // part keeps this view. Look it up again for each call instead of storing it.
    return view ? &view->GetModel() : nullptr;
}
// Constants for the two instantiations, usable as template arguments in the rows. They are
// pointers already, which is why rows write VBar plainly but &ListOf with an ampersand.
constexpr auto VBar = &BarOf<true>;
constexpr auto HBar = &BarOf<false>;

// Serves the rows that need only the list's model. Rows that scroll, select or ask for the hovered
// row call GetListBoxView themselves, because those members are on the view.
List* ListOf(CGUIComponent* part) {
    CGUIListBoxView* view = GetListBoxView(part);
    return view ? &view->GetModel() : nullptr;
}

// Asking for a combo box on a part that ListOf served before gives that part a new widget, so a
// List pointer obtained earlier must not be used afterwards.
Combo* ComboOf(CGUIComponent* part) {
    CGUIComboBoxView* view = GetComboBoxView(part);
    return view ? &view->GetModel() : nullptr;
}

// The size is 21 rows for each direction. A row added without raising 42 fails to compile, while a
// size above the number of rows would leave empty entries without a function at the end. Keep both
// halves in step: 163 sets the vertical position and 163 + 21 = 184 the horizontal one.
constexpr std::array<kolm3vm::SLibraryFunction, 42> kScrollbarRows = {{
    // ---- Vertical scroll bar (view kind 2) ----
    {152, "SetVScrollbarCursorOnSound", &ModelSetInt<VBar, &Bar::SetCursorOnSound>},
    {153, "SetVScrollbarPressSound", &ModelSetInt<VBar, &Bar::SetPressSound>},
    {154, "GetVScrollbarCursorOnSound", &ModelGetInt<VBar, &Bar::GetCursorOnSound>},
    {155, "GetVScrollbarPressSound", &ModelGetInt<VBar, &Bar::GetPressSound>},
    {156, "SetVScrollbarSize", &ModelSetTwoInts<VBar, &Bar::SetSize>},
    {157, "SetVScrollbarFirstButtonLength", &ModelSetInt<VBar, &Bar::SetFirstButtonLength>},
    {158, "SetVScrollbarSecondButtonLength", &ModelSetInt<VBar, &Bar::SetSecondButtonLength>},
    {159, "GetVScrollbarFirstButtonLength", &ModelGetInt<VBar, &Bar::GetFirstButtonLength>},
    {160, "GetVScrollbarSecondButtonLength", &ModelGetInt<VBar, &Bar::GetSecondButtonLength>},
    {161, "SetVScrollbarTotal", &ModelSetInt<VBar, &Bar::SetTotal>},
    {162, "SetVScrollbarVisible", &ModelSetInt<VBar, &Bar::SetVisible>},
    {163, "SetVScrollbarPos", &ModelSetInt<VBar, &Bar::SetPos>},
    {164, "SetVScrollbarRate", &ModelSetFloat<VBar, &Bar::SetRate>},
    {165, "SetVScrollbarStep", &ModelSetInt<VBar, &Bar::SetStep>},
    {166, "GetVScrollbarTotal", &ModelGetInt<VBar, &Bar::GetTotal>},
    {167, "GetVScrollbarVisible", &ModelGetInt<VBar, &Bar::GetVisible>},
    {168, "GetVScrollbarPos", &ModelGetInt<VBar, &Bar::GetPos>},
    {169, "GetVScrollbarRate", &ModelGetFloat<VBar, &Bar::GetRate>},
    {170, "GetVScrollbarStep", &ModelGetInt<VBar, &Bar::GetStep>},
    {171, "SetVScrollbarCG", &ModelSetText<VBar, &Bar::SetCGName>},
    {172, "GetVScrollbarCGName", &ModelGetText<VBar, &Bar::GetCGName>},
    // ---- Horizontal scroll bar (view kind 3) ----
    {173, "SetHScrollbarCursorOnSound", &ModelSetInt<HBar, &Bar::SetCursorOnSound>},
    {174, "SetHScrollbarPressSound", &ModelSetInt<HBar, &Bar::SetPressSound>},
    {175, "GetHScrollbarCursorOnSound", &ModelGetInt<HBar, &Bar::GetCursorOnSound>},
    {176, "GetHScrollbarPressSound", &ModelGetInt<HBar, &Bar::GetPressSound>},
    {177, "SetHScrollbarSize", &ModelSetTwoInts<HBar, &Bar::SetSize>},
    {178, "SetHScrollbarFirstButtonLength", &ModelSetInt<HBar, &Bar::SetFirstButtonLength>},
    {179, "SetHScrollbarSecondButtonLength", &ModelSetInt<HBar, &Bar::SetSecondButtonLength>},
    {180, "GetHScrollbarFirstButtonLength", &ModelGetInt<HBar, &Bar::GetFirstButtonLength>},
    {181, "GetHScrollbarSecondButtonLength", &ModelGetInt<HBar, &Bar::GetSecondButtonLength>},
    {182, "SetHScrollbarTotal", &ModelSetInt<HBar, &Bar::SetTotal>},
    {183, "SetHScrollbarVisible", &ModelSetInt<HBar, &Bar::SetVisible>},
    {184, "SetHScrollbarPos", &ModelSetInt<HBar, &Bar::SetPos>},
    {185, "SetHScrollbarRate", &ModelSetFloat<HBar, &Bar::SetRate>},
    {186, "SetHScrollbarStep", &ModelSetInt<HBar, &Bar::SetStep>},
    {187, "GetHScrollbarTotal", &ModelGetInt<HBar, &Bar::GetTotal>},
    {188, "GetHScrollbarVisible", &ModelGetInt<HBar, &Bar::GetVisible>},
    {189, "GetHScrollbarPos", &ModelGetInt<HBar, &Bar::GetPos>},
    {190, "GetHScrollbarRate", &ModelGetFloat<HBar, &Bar::GetRate>},
    {191, "GetHScrollbarStep", &ModelGetInt<HBar, &Bar::GetStep>},
    {192, "SetHScrollbarCG", &ModelSetText<HBar, &Bar::SetCGName>},
    {193, "GetHScrollbarCGName", &ModelGetText<HBar, &Bar::GetCGName>},
}};

// 23 list-box rows and 10 combo-box rows. Helpers are chosen by the shape of the call, not by
// whether it stores a setting: AddItem goes through ModelSetText because it takes one text,
// DeleteItem through ModelSetInt because it takes one integer.
constexpr std::array<kolm3vm::SLibraryFunction, 33> kListComboRows = {{
    // ---- List box (view kind 5) ----
    {209, "SetListBoxSize", &ModelSetTwoInts<&ListOf, &List::SetSize>},
    {210, "SetListBoxItemHeight", &ModelSetInt<&ListOf, &List::SetItemHeight>},
    {211, "GetListBoxItemHeight", &ModelGetInt<&ListOf, &List::GetItemHeight>},
    {212, "SetListBoxTextOffset", &ModelSetTwoInts<&ListOf, &List::SetTextOffset>},
    {213, "GetListBoxTextOffsetX", &ModelGetInt<&ListOf, &List::GetTextOffsetX>},
    {214, "GetListBoxTextOffsetY", &ModelGetInt<&ListOf, &List::GetTextOffsetY>},
    {215, "SetListBoxBackgroundCG", &ModelSetText<&ListOf, &List::SetBackgroundCGName>},
    {216, "GetListBoxBackgroundCG", &ModelGetText<&ListOf, &List::GetBackgroundCGName>},
    // Through the view: its bar is scrolled (and clamped there).
    {217, "SetListBoxTopItem",
     [](const CLibraryCall& a) {
         if (CGUIListBoxView* view = GetListBoxView(PartOf(a)))
             view->SetTopItem(a.Int(1));
     }},
    {218, "GetListBoxTopItem", &ModelGetInt<&ListOf, &List::GetTopItem>},
    {219, "AddListBoxItem", &ModelSetText<&ListOf, &List::AddItem>},
    {220, "InsertListBoxItem",
     [](const CLibraryCall& a) {
         // The index goes on as the script passed it, so InsertItem settles what an index outside
         // the list means.
         if (List* m = ListOf(PartOf(a)))
             m->InsertItem(a.Int(1), a.Text(2));
     }},
    {221, "SetListBoxItemText",
     [](const CLibraryCall& a) {
         if (List* m = ListOf(PartOf(a)))
             m->SetItemText(a.Int(1), a.Text(2));
     }},
    {222, "GetListBoxItemCount", &ModelGetInt<&ListOf, &List::GetItemCount>},
    {223, "GetListBoxItemText",
     [](const CLibraryCall& a) {
         // Slot 1 holds the index, so the text goes out through slot 2. Without a list box this
         // row writes nothing there.
         if (List* m = ListOf(PartOf(a)))
             a.SetRefText(2, m->GetItem(a.Int(1)));
     }},
    {224, "DeleteListBoxItem", &ModelSetInt<&ListOf, &List::DeleteItem>},
    {225, "ClearListBoxItems",
     [](const CLibraryCall& a) {
         if (List* m = ListOf(PartOf(a)))
             m->ClearItems();
     }},
    // The row under the cursor at the last frame: -1 for none or no part.
    {226, "GetListBoxHoverItem",
     [](const CLibraryCall& a) {
         // The hovered row is asked of the view, not of the model, so ListOf would not do here.
         CGUIListBoxView* view = GetListBoxView(PartOf(a));
         a.SetInt(view ? view->GetHoverItem() : -1);
     }},
    {227, "GetListBoxHoverItemText",
     [](const CLibraryCall& a) {
         // Index and text come from the same view and so belong to the same list. With no row
         // under the cursor the index is -1 and goes into GetItem unchanged, so GetItem has to
         // accept it.
         if (CGUIListBoxView* view = GetListBoxView(PartOf(a)))
             a.SetRefText(1, view->GetModel().GetItem(view->GetHoverItem()));
     }},
    {228, "SetListBoxTextProperty", &ModelSetStyle<&ListOf, &List::SetTextProperty>},
    {229, "GetListBoxTextProperty", &ModelGetStyle<&ListOf, &List::GetTextProperty>},
    {230, "SetListBoxSelect",
     [](const CLibraryCall& a) {
         // The selection is set on the view, while row 231 reads it from the model. Calling the
         // model directly here would bypass whatever the view does on a change of selection.
         if (CGUIListBoxView* view = GetListBoxView(PartOf(a)))
             view->SetSelect(a.Int(1));
     }},
    {231, "GetListBoxSelect", &ModelGetInt<&ListOf, &List::GetSelect>},
    // ---- Combo box (view kind 6) ----
    {232, "SetComboBoxSize", &ModelSetTwoInts<&ComboOf, &Combo::SetSize>},
    {233, "SetComboBoxTextOffset", &ModelSetTwoInts<&ComboOf, &Combo::SetTextOffset>},
    {234, "GetComboBoxTextOffsetX", &ModelGetInt<&ComboOf, &Combo::GetTextOffsetX>},
    {235, "GetComboBoxTextOffsetY", &ModelGetInt<&ComboOf, &Combo::GetTextOffsetY>},
    {236, "SetComboBoxBackgroundCG", &ModelSetText<&ComboOf, &Combo::SetBackgroundCGName>},
    {237, "GetComboBoxBackgroundCG", &ModelGetText<&ComboOf, &Combo::GetBackgroundCGName>},
    {238, "SetComboBoxText", &ModelSetText<&ComboOf, &Combo::SetText>},
    {239, "GetComboBoxText", &ModelGetText<&ComboOf, &Combo::GetText>},
    {240, "SetComboBoxTextProperty", &ModelSetStyle<&ComboOf, &Combo::SetTextProperty>},
    {241, "GetComboBoxTextProperty", &ModelGetStyle<&ComboOf, &Combo::GetTextProperty>},
}};

// I0 the part, I1 the value in or out.
constexpr std::array<SSubOperation, 4> kSubOperations = {{
    {83, "SetListBoxSpareValue", 2, 0, 0, &ModelSubSetInt<&ListOf, &List::SetSpareValue>},
    {84, "GetListBoxSpareValue", 2, 0, 0, &ModelSubGetInt<&ListOf, &List::GetSpareValue>},
    {85, "SetComboBoxSpareValue", 2, 0, 0, &ModelSubSetInt<&ComboOf, &Combo::SetSpareValue>},
    {86, "GetComboBoxSpareValue", 2, 0, 0, &ModelSubGetInt<&ComboOf, &Combo::GetSpareValue>},
}};

}  // namespace

// The span points into a constant with static storage, so it stays valid for the whole run and
// copies no rows.
std::span<const kolm3vm::SLibraryFunction> ScrollbarOperations() {
    return kScrollbarRows;
}

std::span<const kolm3vm::SLibraryFunction> ListComboOperations() {
    return kListComboRows;
}

// These rows run through RunSubOperation, which compares the array lengths with the counts in the
// row first. For 84 the script needs two integers: the part in element 0, and element 1 to receive
// the value.
std::span<const SSubOperation> ListComboSubOperations() {
    return kSubOperations;
}

}  // namespace partsengine
