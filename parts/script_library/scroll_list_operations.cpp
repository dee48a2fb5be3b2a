#include "parts/script_library/scroll_list_operations.h"

#include "parts/gui_component.h"
#include "parts/script_library/hll_arguments.h"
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

std::vector<SPartOperationRow> MakeOperations() {
    std::vector<SPartOperationRow> rows;
    AddScrollbarRows<true>(rows, 152);
    AddScrollbarRows<false>(rows, 173);
    return rows;
}

std::vector<SPartSubOperationRow> MakeSubOperations() {
    std::vector<SPartSubOperationRow> rows;
    return rows;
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
