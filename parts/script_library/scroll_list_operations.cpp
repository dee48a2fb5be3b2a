#include "parts/script_library/scroll_list_operations.h"

#include <iterator>

#include "parts/gui_component.h"
#include "parts/script_library/hll_arguments.h"
#include "parts/script_library/sprite_operations.h"
#include "parts/widgets/gui_combo_box_view.h"
#include "parts/widgets/gui_list_box_view.h"
#include "parts/widgets/gui_scrollbar_view.h"

namespace partsengine {

namespace {

using Args = CHLLArguments;
using Elements = CSubOperationArrays;

template <bool Vertical>
CGUIScrollbarModel* Bar(CGUIComponent* part) {
    CGUIScrollbarView* view = Vertical ? GetVScrollbarView(part) : GetHScrollbarView(part);
    return view ? &view->GetModel() : nullptr;
}

// The 21 scroll-bar rows of one direction, from `first` on.
#define PE_BAR(body)                                   \
    [](CGUIComponent* p, const Args& a) {              \
        (void)a;                                       \
        CGUIScrollbarModel* m = Bar<V>(p);             \
        body;                                          \
    }
#define PE_SET_IF(call) \
    if (m)              \
        m->call
#define PE_INT(expr) a.SetResultInt(m ? (expr) : 0)

template <bool V>
void AddScrollbarRows(std::vector<SPartOperationRow>& rows, int first) {
    const PartOperationBody bodies[] = {
        PE_BAR(PE_SET_IF(SetCursorOnSound(a.Int(1)))),
        PE_BAR(PE_SET_IF(SetPressSound(a.Int(1)))),
        PE_BAR(PE_INT(m->GetCursorOnSound())),
        PE_BAR(PE_INT(m->GetPressSound())),
        PE_BAR(PE_SET_IF(SetSize(a.Int(1), a.Int(2)))),
        PE_BAR(PE_SET_IF(SetFirstButtonLength(a.Int(1)))),
        PE_BAR(PE_SET_IF(SetSecondButtonLength(a.Int(1)))),
        PE_BAR(PE_INT(m->GetFirstButtonLength())),
        PE_BAR(PE_INT(m->GetSecondButtonLength())),
        PE_BAR(PE_SET_IF(SetTotal(a.Int(1)))),
        PE_BAR(PE_SET_IF(SetVisible(a.Int(1)))),
        PE_BAR(PE_SET_IF(SetPos(a.Int(1)))),
        PE_BAR(PE_SET_IF(SetRate(a.Float(1)))),
        PE_BAR(PE_SET_IF(SetStep(a.Int(1)))),
        PE_BAR(PE_INT(m->GetTotal())),
        PE_BAR(PE_INT(m->GetVisible())),
        PE_BAR(PE_INT(m->GetPos())),
        PE_BAR(a.SetResultFloat(m ? m->GetRate() : 0.0f)),
        PE_BAR(PE_INT(m->GetStep())),
        PE_BAR(PE_SET_IF(SetCGName(a.Text(1)))),
        PE_BAR(if (m) a.SetRefText(1, m->GetCGName())),
    };
    for (PartOperationBody body : bodies)
        rows.push_back({first++, body});
}

#undef PE_BAR
#undef PE_SET_IF
#undef PE_INT

CGUIListBoxModel* List(CGUIComponent* part) {
    CGUIListBoxView* view = GetListBoxView(part);
    return view ? &view->GetModel() : nullptr;
}

CGUIComboBoxModel* Combo(CGUIComponent* part) {
    CGUIComboBoxView* view = GetComboBoxView(part);
    return view ? &view->GetModel() : nullptr;
}

// The ten text-style slots from slot 1 on.
CCharSpriteProperty StyleFromSlots(const Args& a) {
    return MakeTextStyle(a.Int(1), a.Int(2), a.Int(3), a.Int(4), a.Int(5), a.Float(6), a.Int(7), a.Int(8),
                         a.Int(9), a.Float(10));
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

#define PE_LIST(body)                                  \
    [](CGUIComponent* p, const Args& a) {              \
        (void)a;                                       \
        CGUIListBoxModel* m = List(p);                 \
        body;                                          \
    }
#define PE_COMBO(body)                                 \
    [](CGUIComponent* p, const Args& a) {              \
        (void)a;                                       \
        CGUIComboBoxModel* m = Combo(p);               \
        body;                                          \
    }
#define PE_SET_IF(call) \
    if (m)              \
        m->call
#define PE_INT(expr) a.SetResultInt(m ? (expr) : 0)

const SPartOperationRow kListComboRows[] = {
    // ---- List box (view kind 5) ----
    {209, PE_LIST(PE_SET_IF(SetSize(a.Int(1), a.Int(2))))},
    {210, PE_LIST(PE_SET_IF(SetItemHeight(a.Int(1))))},
    {211, PE_LIST(PE_INT(m->GetItemHeight()))},
    {212, PE_LIST(PE_SET_IF(SetTextOffset(a.Int(1), a.Int(2))))},
    {213, PE_LIST(PE_INT(m->GetTextOffsetX()))},
    {214, PE_LIST(PE_INT(m->GetTextOffsetY()))},
    {215, PE_LIST(PE_SET_IF(SetBackgroundCGName(a.Text(1))))},
    {216, PE_LIST(if (m) a.SetRefText(1, m->GetBackgroundCGName()))},
    {217, [](CGUIComponent* p, const Args& a) {
         if (CGUIListBoxView* view = GetListBoxView(p))
             view->SetTopItem(a.Int(1));
     }},
    {218, PE_LIST(PE_INT(m->GetTopItem()))},
    {219, PE_LIST(PE_SET_IF(AddItem(a.Text(1))))},
    {220, PE_LIST(PE_SET_IF(InsertItem(a.Int(1), a.Text(2))))},
    {221, PE_LIST(PE_SET_IF(SetItemText(a.Int(1), a.Text(2))))},
    {222, PE_LIST(PE_INT(m->GetItemCount()))},
    {223, PE_LIST(if (m) a.SetRefText(2, m->GetItem(a.Int(1))))},
    {224, PE_LIST(PE_SET_IF(DeleteItem(a.Int(1))))},
    {225, PE_LIST(PE_SET_IF(ClearItems()))},
    {226, [](CGUIComponent* p, const Args& a) {
         CGUIListBoxView* view = GetListBoxView(p);
         a.SetResultInt(view ? view->GetHoverItem() : -1);
     }},
    {227, [](CGUIComponent* p, const Args& a) {
         if (CGUIListBoxView* view = GetListBoxView(p))
             a.SetRefText(1, view->GetModel().GetItem(view->GetHoverItem()));
     }},
    {228, PE_LIST(PE_SET_IF(SetTextProperty(StyleFromSlots(a))))},
    {229, PE_LIST(if (m) StyleToReferences(m->GetTextProperty(), a))},
    {230, [](CGUIComponent* p, const Args& a) {
         if (CGUIListBoxView* view = GetListBoxView(p))
             view->SetSelect(a.Int(1));
     }},
    {231, PE_LIST(PE_INT(m->GetSelect()))},
    // ---- Combo box (view kind 6) ----
    {232, PE_COMBO(PE_SET_IF(SetSize(a.Int(1), a.Int(2))))},
    {233, PE_COMBO(PE_SET_IF(SetTextOffset(a.Int(1), a.Int(2))))},
    {234, PE_COMBO(PE_INT(m->GetTextOffsetX()))},
    {235, PE_COMBO(PE_INT(m->GetTextOffsetY()))},
    {236, PE_COMBO(PE_SET_IF(SetBackgroundCGName(a.Text(1))))},
    {237, PE_COMBO(if (m) a.SetRefText(1, m->GetBackgroundCGName()))},
    {238, PE_COMBO(PE_SET_IF(SetText(a.Text(1))))},
    {239, PE_COMBO(if (m) a.SetRefText(1, m->GetText()))},
    {240, PE_COMBO(PE_SET_IF(SetTextProperty(StyleFromSlots(a))))},
    {241, PE_COMBO(if (m) StyleToReferences(m->GetTextProperty(), a))},
};

#undef PE_LIST
#undef PE_COMBO
#undef PE_SET_IF
#undef PE_INT

std::vector<SPartOperationRow> MakeOperations() {
    std::vector<SPartOperationRow> rows;
    AddScrollbarRows<true>(rows, 152);
    AddScrollbarRows<false>(rows, 173);
    rows.insert(rows.end(), std::begin(kListComboRows), std::end(kListComboRows));
    return rows;
}

// I0 the part, I1 the value in or out (0 out for no part).
std::vector<SPartSubOperationRow> MakeSubOperations() {
    return {
        {83, 2, 0, 0,
         [](CGUIComponent* p, Elements& e) {
             if (CGUIListBoxModel* m = List(p))
                 m->SetSpareValue(*e.m_ints[1]);
         }},
        {84, 2, 0, 0,
         [](CGUIComponent* p, Elements& e) {
             CGUIListBoxModel* m = List(p);
             *e.m_ints[1] = m ? m->GetSpareValue() : 0;
         }},
        {85, 2, 0, 0,
         [](CGUIComponent* p, Elements& e) {
             if (CGUIComboBoxModel* m = Combo(p))
                 m->SetSpareValue(*e.m_ints[1]);
         }},
        {86, 2, 0, 0,
         [](CGUIComponent* p, Elements& e) {
             CGUIComboBoxModel* m = Combo(p);
             *e.m_ints[1] = m ? m->GetSpareValue() : 0;
         }},
    };
}

}  // namespace

const std::vector<SPartOperationRow>& GetScrollListOperations() {
    static const std::vector<SPartOperationRow> rows = MakeOperations();
    return rows;
}

const std::vector<SPartSubOperationRow>& GetScrollListSubOperations() {
    static const std::vector<SPartSubOperationRow> rows = MakeSubOperations();
    return rows;
}

}  // namespace partsengine
