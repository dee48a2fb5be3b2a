#include "parts/script_library/widget_operations.h"

#include "parts/gui_component.h"
#include "parts/script_library/hll_arguments.h"
#include "parts/script_library/sprite_operations.h"
#include "parts/widgets/gui_button_view.h"
#include "parts/widgets/gui_check_box_view.h"
#include "parts/widgets/gui_radio_button_box_view.h"

namespace partsengine {

CGUIButtonView* GetButtonView(CGUIComponent* part) {
    return part ? dynamic_cast<CGUIButtonView*>(part->MakeButtonView()) : nullptr;
}

CGUICheckBoxView* GetCheckBoxView(CGUIComponent* part) {
    return part ? dynamic_cast<CGUICheckBoxView*>(part->MakeCheckBoxView()) : nullptr;
}

CGUIRadioButtonBoxView* GetRadioButtonBoxView(CGUIComponent* part) {
    return part ? dynamic_cast<CGUIRadioButtonBoxView*>(part->MakeRadioButtonBoxView()) : nullptr;
}

namespace {

using Args = CHLLArguments;
using Elements = CSubOperationArrays;

CGUIButtonModel* Button(CGUIComponent* part) {
    CGUIButtonView* view = GetButtonView(part);
    return view ? &view->GetModel() : nullptr;
}

CGUICheckBoxModel* CheckBox(CGUIComponent* part) {
    CGUICheckBoxView* view = GetCheckBoxView(part);
    return view ? &view->GetModel() : nullptr;
}

// The ten text-style slots from `first` on: font type, size, red, green,
// blue, bold weight, edge red, green, blue, edge width.
CCharSpriteProperty StyleFromSlots(const Args& a, int first) {
    return MakeTextStyle(a.Int(first), a.Int(first + 1), a.Int(first + 2), a.Int(first + 3), a.Int(first + 4),
                         a.Float(first + 5), a.Int(first + 6), a.Int(first + 7), a.Int(first + 8),
                         a.Float(first + 9));
}

// The style into the ten references of slots 1 to 10; nothing at all when
// any of them is null.
void StyleToReferences(const CCharSpriteProperty& style, const Args& a) {
    for (int slot = 1; slot <= 10; ++slot)
        if (a.IsNull(slot))
            return;
    a.SetRefInt(1, style.m_fontType);
    a.SetRefInt(2, style.m_fontSize);
    a.SetRefInt(3, style.m_color.r);
    a.SetRefInt(4, style.m_color.g);
    a.SetRefInt(5, style.m_color.b);
    a.SetRefFloat(6, style.m_boldWeight);
    a.SetRefInt(7, style.m_edgeColor.r);
    a.SetRefInt(8, style.m_edgeColor.g);
    a.SetRefInt(9, style.m_edgeColor.b);
    a.SetRefFloat(10, style.m_edgeWidth);
}

// Rows over the model of the operation's widget kind (m: null for no part).
#define PE_BUTTON(body)                                \
    [](CGUIComponent* p, const Args& a) {              \
        (void)a;                                       \
        CGUIButtonModel* m = Button(p);                \
        body;                                          \
    }
#define PE_CHECK(body)                                 \
    [](CGUIComponent* p, const Args& a) {              \
        (void)a;                                       \
        CGUICheckBoxModel* m = CheckBox(p);            \
        body;                                          \
    }
#define PE_SET_IF(call) \
    if (m)              \
        m->call
#define PE_INT(expr) a.SetResultInt(m ? (expr) : 0)
#define PE_BOOL(expr) a.SetResultBool(m ? (expr) : false)

const std::vector<SPartOperationRow> kOperations = {
    // ---- Push button (view kind 0) ----
    {112, PE_BUTTON(PE_SET_IF(SetSize(a.Int(1), a.Int(2))))},
    {113, PE_BUTTON(PE_SET_IF(SetDraggable(a.Bool(1))))},
    {114, PE_BUTTON(PE_BOOL(m->IsDraggable()))},
    {115, PE_BUTTON(PE_SET_IF(SetEnabled(a.Bool(1))))},
    {116, PE_BUTTON(PE_BOOL(m->IsEnabled()))},
    {117, PE_BUTTON(PE_SET_IF(SetExactHit(a.Bool(1))))},
    {118, PE_BUTTON(PE_BOOL(m->IsExactHit()))},
    {119, PE_BUTTON(PE_SET_IF(SetColor(a.Int(1), a.Int(2), a.Int(3))))},
    {120, PE_BUTTON(PE_INT(m->GetR()))},
    {121, PE_BUTTON(PE_INT(m->GetG()))},
    {122, PE_BUTTON(PE_INT(m->GetB()))},
    {123, PE_BUTTON(PE_SET_IF(SetTextProperty(StyleFromSlots(a, 1))))},
    {124, PE_BUTTON(if (m) StyleToReferences(m->GetTextProperty(), a))},
    {125, PE_BUTTON(PE_SET_IF(SetCursorSound(a.Int(1))))},
    {126, PE_BUTTON(PE_SET_IF(SetClickSound(a.Int(1))))},
    {127, PE_BUTTON(PE_INT(m->GetCursorSound()))},
    {128, PE_BUTTON(PE_INT(m->GetClickSound()))},
    {129, PE_BUTTON(PE_SET_IF(SetCGName(a.Text(1))))},
    {130, PE_BUTTON(if (m) a.SetRefText(1, m->GetCGName()))},
    {131, PE_BUTTON(PE_SET_IF(SetCaption(a.Text(1))))},
    {132, PE_BUTTON(if (m) a.SetRefText(1, m->GetCaption()))},
    // ---- Check box (view kind 1) ----
    {133, PE_CHECK(PE_SET_IF(SetBoxSize(a.Int(1), a.Int(2))))},
    {134, PE_CHECK(PE_SET_IF(SetDraggable(a.Bool(1))))},
    {135, PE_CHECK(PE_BOOL(m->IsDraggable()))},
    {136, [](CGUIComponent* p, const Args& a) {
         if (CGUICheckBoxView* view = GetCheckBoxView(p))
             view->SetCheck(a.Bool(1));
     }},
    {137, PE_CHECK(PE_BOOL(m->IsChecked()))},
    {138, PE_CHECK(PE_SET_IF(SetColor(a.Int(1), a.Int(2), a.Int(3))))},
    {139, PE_CHECK(PE_INT(m->GetR()))},
    {140, PE_CHECK(PE_INT(m->GetG()))},
    {141, PE_CHECK(PE_INT(m->GetB()))},
    {142, PE_CHECK(PE_SET_IF(SetTextProperty(StyleFromSlots(a, 1))))},
    {143, PE_CHECK(if (m) StyleToReferences(m->GetTextProperty(), a))},
    {144, PE_CHECK(PE_SET_IF(SetCursorSound(a.Int(1))))},
    {145, PE_CHECK(PE_SET_IF(SetClickSound(a.Int(1))))},
    {146, PE_CHECK(PE_INT(m->GetCursorSound()))},
    {147, PE_CHECK(PE_INT(m->GetClickSound()))},
    {148, PE_CHECK(PE_SET_IF(SetCGName(a.Text(1))))},
    {149, PE_CHECK(if (m) a.SetRefText(1, m->GetCGName()))},
    {150, PE_CHECK(PE_SET_IF(SetCaption(a.Text(1))))},
    {151, PE_CHECK(if (m) a.SetRefText(1, m->GetCaption()))},
};

#undef PE_BUTTON
#undef PE_CHECK
#undef PE_SET_IF
#undef PE_INT
#undef PE_BOOL

// Sub-operation rows: I0 the part, I1 the value in or out (0 out for no part).
#define PE_SUB_BUTTON(number, body)                                     \
    {                                                                   \
        number, 2, 0, 0, [](CGUIComponent* p, Elements& e) {            \
            CGUIButtonModel* m = Button(p);                             \
            body;                                                       \
        }                                                               \
    }
#define PE_SUB_CHECK(number, body)                                      \
    {                                                                   \
        number, 2, 0, 0, [](CGUIComponent* p, Elements& e) {            \
            CGUICheckBoxView* v = GetCheckBoxView(p);                   \
            CGUICheckBoxModel* m = v ? &v->GetModel() : nullptr;        \
            body;                                                       \
        }                                                               \
    }
#define PE_IN (*e.m_ints[1])
#define PE_OUT(expr) *e.m_ints[1] = m ? (expr) : 0

const std::vector<SPartSubOperationRow> kSubOperations = {
    PE_SUB_BUTTON(63, if (m) m->SetCaptionPosition(PE_IN)),
    PE_SUB_BUTTON(64, PE_OUT(m->GetCaptionPosition())),
    PE_SUB_BUTTON(65, if (m) m->SetCharacterSpacing(PE_IN)),
    PE_SUB_BUTTON(66, PE_OUT(m->GetCharacterSpacing())),
    PE_SUB_BUTTON(67, if (m) m->SetLineSpacing(PE_IN)),
    PE_SUB_BUTTON(68, PE_OUT(m->GetLineSpacing())),
    PE_SUB_CHECK(69, PE_OUT(v->GetBoxWidth())),
    PE_SUB_CHECK(70, PE_OUT(v->GetBoxHeight())),
    PE_SUB_CHECK(71, if (m) m->SetCaptionPosition(PE_IN)),
    PE_SUB_CHECK(72, PE_OUT(m->GetCaptionPosition())),
    PE_SUB_CHECK(73, if (m) m->SetButtonLook(PE_IN == 1)),
    PE_SUB_CHECK(74, PE_OUT(m->IsButtonLook() ? 1 : 0)),
    PE_SUB_CHECK(75, if (m) m->SetCharacterSpacing(PE_IN)),
    PE_SUB_CHECK(76, PE_OUT(m->GetCharacterSpacing())),
    PE_SUB_CHECK(77, if (m) m->SetLineSpacing(PE_IN)),
    PE_SUB_CHECK(78, PE_OUT(m->GetLineSpacing())),
    // ---- Radio-button box (view kind 9): I0 the group ----
    {96, 3, 0, 0,
     [](CGUIComponent* p, Elements& e) {
         CGUIRadioButtonBoxView* v = GetRadioButtonBoxView(p);
         *e.m_ints[2] = v && v->GetModel().HasMember(*e.m_ints[1]) ? 1 : 0;
     }},
    {97, 1, 0, 0,
     [](CGUIComponent* p, Elements&) {
         if (CGUIRadioButtonBoxView* v = GetRadioButtonBoxView(p))
             v->ClearMembers();
     }},
    {98, 2, 0, 0,
     [](CGUIComponent* p, Elements& e) {
         if (CGUIRadioButtonBoxView* v = GetRadioButtonBoxView(p))
             v->AddMember(*e.m_ints[1]);
     }},
    {99, 2, 0, 0,
     [](CGUIComponent* p, Elements& e) {
         if (CGUIRadioButtonBoxView* v = GetRadioButtonBoxView(p))
             v->RemoveMember(*e.m_ints[1]);
     }},
    {100, 2, 0, 0,
     [](CGUIComponent* p, Elements& e) {
         CGUIRadioButtonBoxView* v = GetRadioButtonBoxView(p);
         *e.m_ints[1] = v ? static_cast<std::int32_t>(v->GetModel().GetMembers().size()) : 0;
     }},
    {101, 3, 0, 0,
     [](CGUIComponent* p, Elements& e) {
         CGUIRadioButtonBoxView* v = GetRadioButtonBoxView(p);
         const std::int32_t index = *e.m_ints[1];
         const auto& members = v ? v->GetModel().GetMembers() : std::vector<std::int32_t>{};
         *e.m_ints[2] = index >= 0 && static_cast<std::size_t>(index) < members.size()
                            ? members[static_cast<std::size_t>(index)]
                            : 0;
     }},
};

#undef PE_SUB_BUTTON
#undef PE_SUB_CHECK
#undef PE_IN
#undef PE_OUT

}  // namespace

const std::vector<SPartOperationRow>& GetWidgetOperations() {
    return kOperations;
}

const std::vector<SPartSubOperationRow>& GetWidgetSubOperations() {
    return kSubOperations;
}

}  // namespace partsengine
