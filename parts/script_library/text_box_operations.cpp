#include "parts/script_library/text_box_operations.h"

#include "parts/char_sprite_property.h"
#include "parts/script_library/hll_arguments.h"
#include "parts/script_library/sprite_operations.h"
#include "parts/widgets/gui_text_box_view.h"
#include "system_libraries/inputstring/app.h"

namespace partsengine {

namespace {

using Args = CHLLArguments;
using Elements = CSubOperationArrays;

CGUITextBoxModel* Model(CGUIComponent* part) {
    CGUITextBoxView* view = GetTextBoxView(part);
    return view ? &view->GetModel() : nullptr;
}

#define PE_BOX_SET(body)                         \
    [](CGUIComponent* p, const Args& a) {        \
        if (CGUITextBoxModel* m = Model(p))      \
            body;                                \
    }
#define PE_BOX_INT(expr)                     \
    [](CGUIComponent* p, const Args& a) {    \
        CGUITextBoxModel* m = Model(p);      \
        a.SetResultInt(m ? (expr) : 0);      \
    }
#define PE_BOX_TEXT(expr)                    \
    [](CGUIComponent* p, const Args& a) {    \
        if (CGUITextBoxModel* m = Model(p))  \
            a.SetRefText(1, expr);           \
    }

// The ten reference outputs of a text style, written only when all are there.
void StyleToRefs(const CCharSpriteProperty& style, const Args& a) {
    for (int k = 1; k <= 10; ++k)
        if (!a.Array(k))
            return;
    const int ints[] = {style.m_fontType, style.m_fontSize, style.m_color.r, style.m_color.g, style.m_color.b};
    for (int k = 0; k < 5; ++k)
        a.SetRefInt(1 + k, ints[k]);
    a.SetRefFloat(6, style.m_boldWeight);
    a.SetRefInt(7, style.m_edgeColor.r);
    a.SetRefInt(8, style.m_edgeColor.g);
    a.SetRefInt(9, style.m_edgeColor.b);
    a.SetRefFloat(10, style.m_edgeWidth);
}

const std::vector<SPartOperationRow> kOperations = {
    {194, PE_BOX_SET(m->SetSize(a.Int(1), a.Int(2)))},
    {195, PE_BOX_SET(m->SetTextProperty(MakeTextStyle(a.Int(1), a.Int(2), a.Int(3), a.Int(4), a.Int(5),
                                                      a.Float(6), a.Int(7), a.Int(8), a.Int(9), a.Float(10))))},
    {196, PE_BOX_SET(StyleToRefs(m->GetTextProperty(), a))},
    {197, PE_BOX_SET(m->SetText(a.Text(1)))},
    {198, PE_BOX_TEXT(m->GetText())},
    {199, PE_BOX_SET(m->SetMaxLength(a.Int(1)))},
    {200, PE_BOX_INT(m->GetMaxLength())},
    {201, PE_BOX_SET(m->SetSelectionColor(a.Int(1), a.Int(2), a.Int(3)))},
    {202, PE_BOX_INT(m->GetSelectionR())},
    {203, PE_BOX_INT(m->GetSelectionG())},
    {204, PE_BOX_INT(m->GetSelectionB())},
    {205, PE_BOX_SET(m->SetBackgroundCGName(a.Text(1)))},
    {206, PE_BOX_TEXT(m->GetBackgroundCGName())},
    {207,
     [](CGUIComponent* p, const Args&) {
         if (GetTextBoxView(p))
             inputstring::OpenIME();
     }},
    {208,
     [](CGUIComponent* p, const Args&) {
         if (GetTextBoxView(p))
             inputstring::CloseIME();
     }},
};

#undef PE_BOX_SET
#undef PE_BOX_INT
#undef PE_BOX_TEXT

const std::vector<SPartSubOperationRow> kSubOperations = {
    {79, 2, 0, 0,
     [](CGUIComponent* p, Elements& e) {
         if (CGUITextBoxModel* m = Model(p))
             m->SetReadOnly(*e.m_ints[1] == 1);
     }},
    {80, 2, 0, 0,
     [](CGUIComponent* p, Elements& e) {
         CGUITextBoxModel* m = Model(p);
         *e.m_ints[1] = m && m->IsReadOnly() ? 1 : 0;
     }},
    {81, 2, 0, 0,
     [](CGUIComponent* p, Elements& e) {
         if (CGUITextBoxModel* m = Model(p))
             m->SetSpareValue(*e.m_ints[1]);
     }},
    {82, 2, 0, 0,
     [](CGUIComponent* p, Elements& e) {
         CGUITextBoxModel* m = Model(p);
         *e.m_ints[1] = m ? m->GetSpareValue() : 0;
     }},
};

}  // namespace

const std::vector<SPartOperationRow>& GetTextBoxOperations() {
    return kOperations;
}

const std::vector<SPartSubOperationRow>& GetTextBoxSubOperations() {
    return kSubOperations;
}

}  // namespace partsengine
