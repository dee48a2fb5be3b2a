/*
 * Connects script calls to push buttons, check boxes and radio-button boxes. A call names a part;
 * a lookup turns the part's view into the wanted widget and yields the view or its model, and the
 * row then sets or reads one value there. Plain settings go straight to the model through row
 * templates, while checking a box, reading its size and changing a radio group go through the
 * view. No pointer is kept between calls, which matters because a lookup for another widget kind
 * replaces the view.
 */
#include "parts/script_library/widget_operations.h"

#include <array>
#include <vector>

#include "parts/part_tree/gui_component.h"
#include "parts/script_library/model_rows.h"
#include "parts/widgets/gui_button_view.h"
#include "parts/widgets/gui_check_box_view.h"
#include "parts/widgets/gui_radio_button_box_view.h"

namespace partsengine {

// The cast also gives null if the view made is not a CGUIButtonView, so callers need only one null
// test. Asking for a button is not a harmless query: a checked check box asked for a button flag
// becomes a button, and when asked for its check state again it is a new check box that answers 0.
// View and model pointers obtained earlier must not be used after such a change.
CGUIButtonView* GetButtonView(CGUIComponent* part) {
    return part ? dynamic_cast<CGUIButtonView*>(part->MakeButtonView()) : nullptr;
}

CGUICheckBoxView* GetCheckBoxView(CGUIComponent* part) {
    return part ? dynamic_cast<CGUICheckBoxView*>(part->MakeCheckBoxView()) : nullptr;
}

// A part used as a group gives up its former view here, so the group needs a part of its own,
// apart from the check boxes that are its members.
CGUIRadioButtonBoxView* GetRadioButtonBoxView(CGUIComponent* part) {
    return part ? dynamic_cast<CGUIRadioButtonBoxView*>(part->MakeRadioButtonBoxView()) : nullptr;
}

namespace {

using kolm3vm::CLibraryCall;
using Arrays = CSubOperationArrays;
using Button = CGUIButtonModel;
using CheckBox = CGUICheckBoxModel;

// Used by the setter and getter rows alike, so a getter on a part of another kind reads a new
// button's defaults, for example 1 from operation 116.
Button* ButtonOf(CGUIComponent* part) {
    CGUIButtonView* view = GetButtonView(part);
    return view ? &view->GetModel() : nullptr;
}

// Gives the model alone. A value set through it skips whatever the view does on a change, which is
// why operation 136 calls the view instead.
CheckBox* CheckBoxOf(CGUIComponent* part) {
    CGUICheckBoxView* view = GetCheckBoxView(part);
    return view ? &view->GetModel() : nullptr;
}

// 21 button rows (112 to 132) and 19 check box rows (133 to 151) make up the 40; the length must
// be changed along with the rows.
constexpr std::array<kolm3vm::SLibraryFunction, 40> kOperations = {{
    // ---- Push button (view kind 0) ----
    {112, "SetButtonSize", &ModelSetTwoInts<&ButtonOf, &Button::SetSize>},
    {113, "SetButtonDraggable", &ModelSetBool<&ButtonOf, &Button::SetDraggable>},
    {114, "IsButtonDraggable", &ModelGetBool<&ButtonOf, &Button::IsDraggable>},
    {115, "SetButtonEnabled", &ModelSetBool<&ButtonOf, &Button::SetEnabled>},
    {116, "IsButtonEnabled", &ModelGetBool<&ButtonOf, &Button::IsEnabled>},
    {117, "SetButtonExactHit", &ModelSetBool<&ButtonOf, &Button::SetExactHit>},
    {118, "IsButtonExactHit", &ModelGetBool<&ButtonOf, &Button::IsExactHit>},
    {119, "SetButtonColor", &ModelSetThreeInts<&ButtonOf, &Button::SetColor>},
    {120, "GetButtonColorRed", &ModelGetInt<&ButtonOf, &Button::GetR>},
    {121, "GetButtonColorGreen", &ModelGetInt<&ButtonOf, &Button::GetG>},
    {122, "GetButtonColorBlue", &ModelGetInt<&ButtonOf, &Button::GetB>},
    {123, "SetButtonTextProperty", &ModelSetStyle<&ButtonOf, &Button::SetTextProperty>},
    {124, "GetButtonTextProperty", &ModelGetStyle<&ButtonOf, &Button::GetTextProperty>},
    {125, "SetButtonCursorSound", &ModelSetInt<&ButtonOf, &Button::SetCursorSound>},
    {126, "SetButtonClickSound", &ModelSetInt<&ButtonOf, &Button::SetClickSound>},
    {127, "GetButtonCursorSound", &ModelGetInt<&ButtonOf, &Button::GetCursorSound>},
    {128, "GetButtonClickSound", &ModelGetInt<&ButtonOf, &Button::GetClickSound>},
    {129, "SetButtonCG", &ModelSetText<&ButtonOf, &Button::SetCGName>},
    {130, "GetButtonCGName", &ModelGetText<&ButtonOf, &Button::GetCGName>},
    {131, "SetButtonCaption", &ModelSetText<&ButtonOf, &Button::SetCaption>},
    {132, "GetButtonCaption", &ModelGetText<&ButtonOf, &Button::GetCaption>},
    // ---- Check box (view kind 1) ----
    {133, "SetCheckBoxSize", &ModelSetTwoInts<&CheckBoxOf, &CheckBox::SetBoxSize>},
    {134, "SetCheckBoxDraggable", &ModelSetBool<&CheckBoxOf, &CheckBox::SetDraggable>},
    {135, "IsCheckBoxDraggable", &ModelGetBool<&CheckBoxOf, &CheckBox::IsDraggable>},
    // Through the view: a change refreshes it and tells the check listeners.
    {136, "SetCheckBoxCheck",
     [](const CLibraryCall& a) {
         // Radio groups depend on this path: with parts 6 and 7 in one group and 6 checked,
         // checking 7 makes operation 137 answer 0 for part 6.
         if (CGUICheckBoxView* view = GetCheckBoxView(PartOf(a)))
             view->SetCheck(a.Bool(1));
     }},
    {137, "IsCheckBoxChecked", &ModelGetBool<&CheckBoxOf, &CheckBox::IsChecked>},
    {138, "SetCheckBoxColor", &ModelSetThreeInts<&CheckBoxOf, &CheckBox::SetColor>},
    {139, "GetCheckBoxColorRed", &ModelGetInt<&CheckBoxOf, &CheckBox::GetR>},
    {140, "GetCheckBoxColorGreen", &ModelGetInt<&CheckBoxOf, &CheckBox::GetG>},
    {141, "GetCheckBoxColorBlue", &ModelGetInt<&CheckBoxOf, &CheckBox::GetB>},
    {142, "SetCheckBoxTextProperty", &ModelSetStyle<&CheckBoxOf, &CheckBox::SetTextProperty>},
    {143, "GetCheckBoxTextProperty", &ModelGetStyle<&CheckBoxOf, &CheckBox::GetTextProperty>},
    {144, "SetCheckBoxCursorSound", &ModelSetInt<&CheckBoxOf, &CheckBox::SetCursorSound>},
    {145, "SetCheckBoxClickSound", &ModelSetInt<&CheckBoxOf, &CheckBox::SetClickSound>},
    {146, "GetCheckBoxCursorSound", &ModelGetInt<&CheckBoxOf, &CheckBox::GetCursorSound>},
    {147, "GetCheckBoxClickSound", &ModelGetInt<&CheckBoxOf, &CheckBox::GetClickSound>},
    {148, "SetCheckBoxCG", &ModelSetText<&CheckBoxOf, &CheckBox::SetCGName>},
    {149, "GetCheckBoxCGName", &ModelGetText<&CheckBoxOf, &CheckBox::GetCGName>},
    {150, "SetCheckBoxCaption", &ModelSetText<&CheckBoxOf, &CheckBox::SetCaption>},
    {151, "GetCheckBoxCaption", &ModelGetText<&CheckBoxOf, &CheckBox::GetCaption>},
}};

// The check box's size as its view reports it, into I1 (0 for no part).
template <int (CGUICheckBoxView::*Get)() const>
void CheckBoxViewSizeOut(Arrays& e) {
    // The view is asked because the CG can override the model's size. With an unchecked normal CG
    // of 20 x 12, a size set to 30 x 30 still reads back as 20 x 12; without a CG the model's size
    // answers.
    CGUICheckBoxView* v = GetCheckBoxView(PartOf(e));
    // The output is written even when there is no view, so a script that passed -1 in I1 gets 0
    // and not its own input back.
    IntAt(e, 1) = v ? (v->*Get)() : 0;
}

// I0 the part, I1 the value in or out.
constexpr std::array<SSubOperation, 16> kSubOperations = {{
    {63, "SetButtonCaptionPosition", 2, 0, 0, &ModelSubSetInt<&ButtonOf, &Button::SetCaptionPosition>},
    {64, "GetButtonCaptionPosition", 2, 0, 0, &ModelSubGetInt<&ButtonOf, &Button::GetCaptionPosition>},
    {65, "SetButtonCaptionCharSpace", 2, 0, 0, &ModelSubSetInt<&ButtonOf, &Button::SetCharacterSpacing>},
    {66, "GetButtonCaptionCharSpace", 2, 0, 0, &ModelSubGetInt<&ButtonOf, &Button::GetCharacterSpacing>},
    {67, "SetButtonCaptionLineSpace", 2, 0, 0, &ModelSubSetInt<&ButtonOf, &Button::SetLineSpacing>},
    {68, "GetButtonCaptionLineSpace", 2, 0, 0, &ModelSubGetInt<&ButtonOf, &Button::GetLineSpacing>},
    {69, "GetCheckBoxWidth", 2, 0, 0, &CheckBoxViewSizeOut<&CGUICheckBoxView::GetBoxWidth>},
    {70, "GetCheckBoxHeight", 2, 0, 0, &CheckBoxViewSizeOut<&CGUICheckBoxView::GetBoxHeight>},
    {71, "SetCheckBoxCaptionPosition", 2, 0, 0, &ModelSubSetInt<&CheckBoxOf, &CheckBox::SetCaptionPosition>},
    {72, "GetCheckBoxCaptionPosition", 2, 0, 0, &ModelSubGetInt<&CheckBoxOf, &CheckBox::GetCaptionPosition>},
    {73, "SetCheckBoxButtonLook", 2, 0, 0, &ModelSubSetFlag<&CheckBoxOf, &CheckBox::SetButtonLook>},
    {74, "GetCheckBoxButtonLook", 2, 0, 0, &ModelSubGetFlag<&CheckBoxOf, &CheckBox::IsButtonLook>},
    {75, "SetCheckBoxCaptionCharSpace", 2, 0, 0,
     &ModelSubSetInt<&CheckBoxOf, &CheckBox::SetCharacterSpacing>},
    {76, "GetCheckBoxCaptionCharSpace", 2, 0, 0,
     &ModelSubGetInt<&CheckBoxOf, &CheckBox::GetCharacterSpacing>},
    {77, "SetCheckBoxCaptionLineSpace", 2, 0, 0, &ModelSubSetInt<&CheckBoxOf, &CheckBox::SetLineSpacing>},
    {78, "GetCheckBoxCaptionLineSpace", 2, 0, 0, &ModelSubGetInt<&CheckBoxOf, &CheckBox::GetLineSpacing>},
}};

// ---- Radio-button box (view kind 9): I0 the group ----
constexpr std::array<SSubOperation, 6> kRadioSubOperations = {{
    {96, "IsRadioButtonBoxMember", 3, 0, 0,
     [](Arrays& e) {
         // Even this question makes the part a radio-button box if it was something else, and the
         // new box then has no members.
         CGUIRadioButtonBoxView* v = GetRadioButtonBoxView(PartOf(e));
         // The conditional binds last, so a missing view and a number that is not a member both
         // give 0. I1 is the number asked about and I2 the answer.
         IntAt(e, 2) = v && v->GetModel().HasMember(IntAt(e, 1)) ? 1 : 0;
     }},
    {97, "ClearRadioButtonBoxMembers", 1, 0, 0,
     [](Arrays& e) {
         // Afterwards the former members no longer uncheck one another: with 7 checked, checking 6
         // leaves 7 checked.
         if (CGUIRadioButtonBoxView* v = GetRadioButtonBoxView(PartOf(e)))
             v->ClearMembers();
     }},
    {98, "AddRadioButtonBoxMember", 2, 0, 0,
     [](Arrays& e) {
         // The order of adding is the order operation 101 reads back: adding 6, 5, 7 puts 6 at
         // index 0 and 7 at index 2.
         if (CGUIRadioButtonBoxView* v = GetRadioButtonBoxView(PartOf(e)))
             v->AddMember(IntAt(e, 1));
     }},
    {99, "RemoveRadioButtonBoxMember", 2, 0, 0,
     [](Arrays& e) {
         // A number that names no part is harmless: removing 8 from a group of 5, 6 and 7 creates
         // no part 8 and leaves the count at 3.
         if (CGUIRadioButtonBoxView* v = GetRadioButtonBoxView(PartOf(e)))
             v->RemoveMember(IntAt(e, 1));
     }},
    {100, "GetRadioButtonBoxMemberCount", 2, 0, 0,
     [](Arrays& e) {
         CGUIRadioButtonBoxView* v = GetRadioButtonBoxView(PartOf(e));
         // The size is narrowed to the 32-bit slot type; no view counts as an empty group.
         IntAt(e, 1) = v ? static_cast<std::int32_t>(v->GetModel().GetMembers().size()) : 0;
     }},
    {101, "GetRadioButtonBoxMember", 3, 0, 0,
     [](Arrays& e) {
         CGUIRadioButtonBoxView* v = GetRadioButtonBoxView(PartOf(e));
         const std::int32_t index = IntAt(e, 1);
         // One branch is a temporary vector, so the conditional yields a temporary as well, and
         // binding it to a const reference keeps it alive until the end of the lambda. Without a
         // view the list is empty, so the range test below turns down each index.
         const auto& members = v ? v->GetModel().GetMembers() : std::vector<std::int32_t>{};
         // The sign is tested before the cast to an unsigned type. With three members, index 2
         // gives the last one, while -1 and 3 give 0.
         IntAt(e, 2) = index >= 0 && static_cast<std::size_t>(index) < members.size()
                           ? members[static_cast<std::size_t>(index)]
                           : 0;
     }},
}};

}  // namespace

// The span points into a table with static storage, so it stays valid after the return; the same
// holds for the two functions below.
std::span<const kolm3vm::SLibraryFunction> WidgetOperations() {
    return kOperations;
}

std::span<const SSubOperation> WidgetSubOperations() {
    return kSubOperations;
}

// Kept apart from the other widget sub-operations because the numbers do not adjoin: those end at
// 78 and these start at 96.
std::span<const SSubOperation> RadioButtonBoxSubOperations() {
    return kRadioSubOperations;
}

}  // namespace partsengine
