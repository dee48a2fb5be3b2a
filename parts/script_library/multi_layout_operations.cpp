#include "parts/script_library/multi_layout_operations.h"

#include "parts/char_sprite_property.h"
#include "parts/script_library/hll_arguments.h"
#include "parts/script_library/sprite_operations.h"
#include "parts/widgets/gui_layout_box_view.h"
#include "parts/widgets/gui_multi_text_box_view.h"

namespace partsengine {

namespace {

using Args = CHLLArguments;
using Elements = CSubOperationArrays;

CGUIMultiTextBoxModel* Multi(CGUIComponent* part) {
    CGUIMultiTextBoxView* view = GetMultiTextBoxView(part);
    return view ? &view->GetModel() : nullptr;
}

CGUILayoutBoxModel* Layout(CGUIComponent* part) {
    CGUILayoutBoxView* view = GetLayoutBoxView(part);
    return view ? &view->GetModel() : nullptr;
}

// The ten reference outputs of a text style, written only when all are there.
void StyleToRefs(const CCharSpriteProperty& style, const Args& a) {
    for (int k = 1; k <= 10; ++k)
        if (a.IsNull(k))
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

#define PE_MULTI(body)                             \
    [](CGUIComponent* p, const Args& a) {          \
        (void)a;                                   \
        CGUIMultiTextBoxModel* m = Multi(p);       \
        body;                                      \
    }
#define PE_LAYOUT(body)                            \
    [](CGUIComponent* p, const Args& a) {          \
        (void)a;                                   \
        CGUILayoutBoxModel* m = Layout(p);         \
        body;                                      \
    }
#define PE_SET_IF(call) \
    if (m)              \
        m->call
#define PE_INT(expr) a.SetResultInt(m ? (expr) : 0)

const std::vector<SPartOperationRow> kOperations = {
    // ---- Multi-line text box (view kind 7) ----
    {242, PE_MULTI(PE_SET_IF(SetSize(a.Int(1), a.Int(2))))},
    {243, PE_MULTI(PE_SET_IF(SetTextProperty(MakeTextStyle(a.Int(1), a.Int(2), a.Int(3), a.Int(4), a.Int(5),
                                                           a.Float(6), a.Int(7), a.Int(8), a.Int(9), a.Float(10)))))},
    {244, PE_MULTI(if (m) StyleToRefs(m->GetTextProperty(), a))},
    {245, PE_MULTI(PE_SET_IF(SetText(a.Text(1))))},
    {246, PE_MULTI(if (m) a.SetRefText(1, m->GetText()))},
    {247, PE_MULTI(PE_SET_IF(SetMaxLength(a.Int(1))))},
    {248, PE_MULTI(PE_INT(m->GetMaxLength()))},
    {249, PE_MULTI(PE_SET_IF(SetSelectionColor(a.Int(1), a.Int(2), a.Int(3))))},
    {250, PE_MULTI(PE_INT(m->GetSelectionR()))},
    {251, PE_MULTI(PE_INT(m->GetSelectionG()))},
    {252, PE_MULTI(PE_INT(m->GetSelectionB()))},
    {253, PE_MULTI(PE_SET_IF(SetCGName(a.Text(1))))},
    {254, PE_MULTI(if (m) a.SetRefText(1, m->GetCGName()))},
    // ---- Layout box (view kind 8) ----
    {255, PE_LAYOUT(PE_SET_IF(SetMode(a.Int(1))))},
    {256, PE_LAYOUT(PE_INT(m->GetMode()))},
    {257, PE_LAYOUT(PE_SET_IF(SetWrap(a.Bool(1), a.Int(2))))},
    {258, PE_LAYOUT(a.SetResultBool(m && m->GetWrap()))},
    {259, PE_LAYOUT(PE_INT(m->GetWrapLength()))},
    {260, PE_LAYOUT(PE_SET_IF(SetAlignment(a.Int(1))))},
    // 1 (the default anchor) when no part is found.
    {261, PE_LAYOUT(a.SetResultInt(m ? m->GetAlignment() : 1))},
};

#undef PE_MULTI
#undef PE_LAYOUT
#undef PE_SET_IF
#undef PE_INT

int MarginOf(CGUIComponent* p, CGUILayoutBoxModel::Margin which) {
    CGUILayoutBoxModel* m = Layout(p);
    return m ? m->GetMargin(which) : 0;
}

// I0 the part, I1 the value in or out (0 out for no part); 91 takes I1 to I4.
const std::vector<SPartSubOperationRow> kSubOperations = {
    {87, 2, 0, 0,
     [](CGUIComponent* p, Elements& e) {
         if (CGUIMultiTextBoxModel* m = Multi(p))
             m->SetSpareValueA(*e.m_ints[1]);
     }},
    {88, 2, 0, 0,
     [](CGUIComponent* p, Elements& e) {
         CGUIMultiTextBoxModel* m = Multi(p);
         *e.m_ints[1] = m ? m->GetSpareValueA() : 0;
     }},
    {89, 2, 0, 0,
     [](CGUIComponent* p, Elements& e) {
         if (CGUIMultiTextBoxModel* m = Multi(p))
             m->SetSpareValueB(*e.m_ints[1]);
     }},
    {90, 2, 0, 0,
     [](CGUIComponent* p, Elements& e) {
         CGUIMultiTextBoxModel* m = Multi(p);
         *e.m_ints[1] = m ? m->GetSpareValueB() : 0;
     }},
    {91, 5, 0, 0,
     [](CGUIComponent* p, Elements& e) {
         if (CGUILayoutBoxModel* m = Layout(p))
             m->SetMargin(*e.m_ints[1], *e.m_ints[2], *e.m_ints[3], *e.m_ints[4]);
     }},
    {92, 2, 0, 0,
     [](CGUIComponent* p, Elements& e) { *e.m_ints[1] = MarginOf(p, CGUILayoutBoxModel::kTop); }},
    {93, 2, 0, 0,
     [](CGUIComponent* p, Elements& e) { *e.m_ints[1] = MarginOf(p, CGUILayoutBoxModel::kBottom); }},
    {94, 2, 0, 0,
     [](CGUIComponent* p, Elements& e) { *e.m_ints[1] = MarginOf(p, CGUILayoutBoxModel::kLeft); }},
    {95, 2, 0, 0,
     [](CGUIComponent* p, Elements& e) { *e.m_ints[1] = MarginOf(p, CGUILayoutBoxModel::kRight); }},
};

}  // namespace

const std::vector<SPartOperationRow>& GetMultiLayoutOperations() {
    return kOperations;
}

const std::vector<SPartSubOperationRow>& GetMultiLayoutSubOperations() {
    return kSubOperations;
}

}  // namespace partsengine
