/*
 * Binds library numbers to settings of the multi-line text box and layout box models. Most rows
 * are instances of the shared Model templates, which look up the part, pass it to MultiOf or
 * LayoutOf for the model and then call one member function on it. Hand-written bodies remain where
 * a call needs mixed argument types, a different default or an extra argument. The file keeps no
 * state of its own; values live in the models.
 */
#include "parts/script_library/multi_layout_operations.h"

#include <array>

#include "parts/sprites/char_sprite_property.h"
#include "parts/script_library/model_rows.h"
#include "parts/widgets/gui_layout_box_view.h"
#include "parts/widgets/gui_multi_text_box_view.h"

namespace partsengine {

namespace {

using kolm3vm::CLibraryCall;
using Arrays = CSubOperationArrays;
using Multi = CGUIMultiTextBoxModel;
using Layout = CGUILayoutBoxModel;

// Serves as the Model parameter of the row templates. The pointer refers to the model inside the
// view, so it is used within one call and not kept: a later operation of another widget kind may
// replace the view.
Multi* MultiOf(CGUIComponent* part) {
    CGUIMultiTextBoxView* view = GetMultiTextBoxView(part);
    return view ? &view->GetModel() : nullptr;
}

Layout* LayoutOf(CGUIComponent* part) {
    CGUILayoutBoxView* view = GetLayoutBoxView(part);
    return view ? &view->GetModel() : nullptr;
}

// The size is written out and must match the rows, 242 to 261 making 20. An extra row fails to
// compile, but a missing one compiles and leaves an empty entry at the end, out of number order.
constexpr std::array<kolm3vm::SLibraryFunction, 20> kOperations = {{
    // ---- Multi-line text box (view kind 7) ----
    {242, "SetMultiTextBoxSize", &ModelSetTwoInts<&MultiOf, &Multi::SetSize>},
    {243, "SetMultiTextBoxTextProperty", &ModelSetStyle<&MultiOf, &Multi::SetTextProperty>},
    {244, "GetMultiTextBoxTextProperty", &ModelGetStyle<&MultiOf, &Multi::GetTextProperty>},
    {245, "SetMultiTextBoxText", &ModelSetText<&MultiOf, &Multi::SetText>},
    {246, "GetMultiTextBoxText", &ModelGetText<&MultiOf, &Multi::GetText>},
    {247, "SetMultiTextBoxMaxLength", &ModelSetInt<&MultiOf, &Multi::SetMaxLength>},
    {248, "GetMultiTextBoxMaxLength", &ModelGetInt<&MultiOf, &Multi::GetMaxLength>},
    {249, "SetMultiTextBoxSelectionColor", &ModelSetThreeInts<&MultiOf, &Multi::SetSelectionColor>},
    {250, "GetMultiTextBoxSelectionColorRed", &ModelGetInt<&MultiOf, &Multi::GetSelectionR>},
    {251, "GetMultiTextBoxSelectionColorGreen", &ModelGetInt<&MultiOf, &Multi::GetSelectionG>},
    {252, "GetMultiTextBoxSelectionColorBlue", &ModelGetInt<&MultiOf, &Multi::GetSelectionB>},
    {253, "SetMultiTextBoxCG", &ModelSetText<&MultiOf, &Multi::SetCGName>},
    {254, "GetMultiTextBoxCGName", &ModelGetText<&MultiOf, &Multi::GetCGName>},
    // ---- Layout box (view kind 8) ----
    {255, "SetLayoutBoxMode", &ModelSetInt<&LayoutOf, &Layout::SetMode>},
    {256, "GetLayoutBoxMode", &ModelGetInt<&LayoutOf, &Layout::GetMode>},
    // The wrap flag and its length are stored together.
    {257, "SetLayoutBoxWrap",
     [](const CLibraryCall& a) {
         // Slot 1 is read as a flag, so any nonzero value turns wrapping on, and slot 2 is the
         // length.
         if (Layout* m = LayoutOf(PartOf(a)))
             m->SetWrap(a.Bool(1), a.Int(2));
     }},
    {258, "GetLayoutBoxWrap", &ModelGetBool<&LayoutOf, &Layout::GetWrap>},
    {259, "GetLayoutBoxWrapLength", &ModelGetInt<&LayoutOf, &Layout::GetWrapLength>},
    {260, "SetLayoutBoxAlignment", &ModelSetInt<&LayoutOf, &Layout::SetAlignment>},
    // 1 (the default anchor) when no part is found.
    {261, "GetLayoutBoxAlignment",
     [](const CLibraryCall& a) {
         // ModelGetInt would answer 0 without a model, so this row has its own body.
         Layout* m = LayoutOf(PartOf(a));
         a.SetInt(m ? m->GetAlignment() : 1);
     }},
}};

// GetMargin needs to be told the side, which ModelSubGetInt cannot pass on. Taking the side as a
// template argument gives each side its own plain function for the table.
template <CGUILayoutBoxModel::Margin Which>
void MarginOut(Arrays& e) {
    Layout* m = LayoutOf(PartOf(e));
    IntAt(e, 1) = m ? m->GetMargin(Which) : 0;
}

// I0 the part, I1 the value in or out; 91 takes I1 to I4.
constexpr std::array<SSubOperation, 9> kSubOperations = {{
    {87, "SetMultiTextBoxSpareValueA", 2, 0, 0, &ModelSubSetInt<&MultiOf, &Multi::SetSpareValueA>},
    {88, "GetMultiTextBoxSpareValueA", 2, 0, 0, &ModelSubGetInt<&MultiOf, &Multi::GetSpareValueA>},
    {89, "SetMultiTextBoxSpareValueB", 2, 0, 0, &ModelSubSetInt<&MultiOf, &Multi::SetSpareValueB>},
    {90, "GetMultiTextBoxSpareValueB", 2, 0, 0, &ModelSubGetInt<&MultiOf, &Multi::GetSpareValueB>},
    {91, "SetLayoutBoxMargin", 5, 0, 0,
     [](Arrays& e) {
         // The row's 5 ints cover I0 to I4, so a change to the elements read here needs the same
         // change in that count. All four margins are set in one call.
         if (Layout* m = LayoutOf(PartOf(e)))
             m->SetMargin(IntAt(e, 1), IntAt(e, 2), IntAt(e, 3), IntAt(e, 4));
     }},
    {92, "GetLayoutBoxMarginTop", 2, 0, 0, &MarginOut<CGUILayoutBoxModel::kTop>},
    {93, "GetLayoutBoxMarginBottom", 2, 0, 0, &MarginOut<CGUILayoutBoxModel::kBottom>},
    {94, "GetLayoutBoxMarginLeft", 2, 0, 0, &MarginOut<CGUILayoutBoxModel::kLeft>},
    {95, "GetLayoutBoxMarginRight", 2, 0, 0, &MarginOut<CGUILayoutBoxModel::kRight>},
}};

}  // namespace

// The span points into an array with static storage, so it stays valid after the return.
std::span<const kolm3vm::SLibraryFunction> MultiLayoutOperations() {
    return kOperations;
}

std::span<const SSubOperation> MultiLayoutSubOperations() {
    return kSubOperations;
}

}  // namespace partsengine
