/*
 * Binds script operation numbers to the settings of a text box's model. Most rows have no body: a
 * row template takes BoxOf to reach the model of the called part and a model member to call on it.
 * The two input-method rows stop at the view, as they need no setting. The functions at the end
 * hand both tables out as spans.
 */
#include "parts/script_library/text_box_operations.h"

#include <array>

#include "parts/sprites/char_sprite_property.h"
#include "parts/script_library/model_rows.h"
#include "parts/widgets/gui_text_box_view.h"
#include "system_libraries/inputstring/app.h"

namespace partsengine {

namespace {

using kolm3vm::CLibraryCall;
using Box = CGUITextBoxModel;

// Null when the part yields no text box view. Otherwise this is the address of the view's own
// model, so a setter row changes the box itself.
Box* BoxOf(CGUIComponent* part) {
    CGUITextBoxView* view = GetTextBoxView(part);
    return view ? &view->GetModel() : nullptr;
}

// The length is written out and must follow the rows: an extra row fails to compile, a missing one
// leaves a value-initialized entry at the end.
constexpr std::array<kolm3vm::SLibraryFunction, 15> kOperations = {{
    {194, "SetTextBoxSize", &ModelSetTwoInts<&BoxOf, &Box::SetSize>},
    {195, "SetTextBoxTextProperty", &ModelSetStyle<&BoxOf, &Box::SetTextProperty>},
    {196, "GetTextBoxTextProperty", &ModelGetStyle<&BoxOf, &Box::GetTextProperty>},
    {197, "SetTextBoxText", &ModelSetText<&BoxOf, &Box::SetText>},
    {198, "GetTextBoxText", &ModelGetText<&BoxOf, &Box::GetText>},
    {199, "SetTextBoxMaxLength", &ModelSetInt<&BoxOf, &Box::SetMaxLength>},
    {200, "GetTextBoxMaxLength", &ModelGetInt<&BoxOf, &Box::GetMaxLength>},
    {201, "SetTextBoxSelectionColor", &ModelSetThreeInts<&BoxOf, &Box::SetSelectionColor>},
    {202, "GetTextBoxSelectionColorRed", &ModelGetInt<&BoxOf, &Box::GetSelectionR>},
    {203, "GetTextBoxSelectionColorGreen", &ModelGetInt<&BoxOf, &Box::GetSelectionG>},
    {204, "GetTextBoxSelectionColorBlue", &ModelGetInt<&BoxOf, &Box::GetSelectionB>},
    {205, "SetTextBoxBackgroundCG", &ModelSetText<&BoxOf, &Box::SetBackgroundCGName>},
    {206, "GetTextBoxBackgroundCG", &ModelGetText<&BoxOf, &Box::GetBackgroundCGName>},
    {207, "OpenTextBoxIME",
     [](const CLibraryCall& a) {
         // The lookup also makes the part's view a text box. OpenIME takes no argument, so the
         // part decides only whether the call happens.
         if (GetTextBoxView(PartOf(a)))
             inputstring::OpenIME();
     }},
    {208, "CloseTextBoxIME",
     [](const CLibraryCall& a) {
         if (GetTextBoxView(PartOf(a)))
             inputstring::CloseIME();
     }},
}};

// I0 the part, I1 the value in or out.
constexpr std::array<SSubOperation, 4> kSubOperations = {{
    {79, "SetTextBoxReadOnly", 2, 0, 0, &ModelSubSetFlag<&BoxOf, &Box::SetReadOnly>},
    {80, "IsTextBoxReadOnly", 2, 0, 0, &ModelSubGetFlag<&BoxOf, &Box::IsReadOnly>},
    {81, "SetTextBoxSpareValue", 2, 0, 0, &ModelSubSetInt<&BoxOf, &Box::SetSpareValue>},
    {82, "GetTextBoxSpareValue", 2, 0, 0, &ModelSubGetInt<&BoxOf, &Box::GetSpareValue>},
}};

}  // namespace

std::span<const kolm3vm::SLibraryFunction> TextBoxOperations() {
    return kOperations;
}

std::span<const SSubOperation> TextBoxSubOperations() {
    return kSubOperations;
}

}  // namespace partsengine
