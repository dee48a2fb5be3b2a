#include "parts/script_library/construction_operations.h"

#include "parts/gui_component.h"
#include "parts/gui_view.h"
#include "parts/script_library/hll_arguments.h"
#include "parts/widgets/gui_parts_view.h"

namespace partsengine {

namespace {

using Args = CHLLArguments;

bool IsState(int state) {
    return state >= 0 && state <= 3;
}

// Parts-view setters and getters: the view is made the parts view first.
#define PE_PARTS_SET(body)                        \
    [](CGUIComponent* p, const Args& a) {         \
        if (CGUIPartsView* v = GetPartsViewOf(p)) \
            body;                                 \
    }
#define PE_PARTS_BOOL(expr)                   \
    [](CGUIComponent* p, const Args& a) {     \
        (void)a;                              \
        CGUIPartsView* v = GetPartsViewOf(p); \
        a.SetResultBool(v && (expr));         \
    }

const std::vector<SPartOperationRow> kOperations = {
    {341, PE_PARTS_SET(v->GetModel().SetPassThrough(a.Bool(1)))},
    {342, PE_PARTS_SET(v->GetModel().SetInputOn(a.Bool(1)))},
    // States outside 0..3 store nothing (the model refuses them).
    {343, PE_PARTS_SET(v->GetModel().SetRestart(a.Int(2), a.Bool(1) ? 1 : 0))},
    {344, PE_PARTS_SET(v->GetModel().SetDraggable(a.Bool(1)))},
    {345,
     [](CGUIComponent* p, const Args& a) {
         if (p)
             p->SetParent(a.Int(1));
     }},
    {346,
     [](CGUIComponent* p, const Args& a) {
         if (CGUIView* v = p ? p->GetView() : nullptr)
             v->SetState(a.Int(1));
     }},
    {347,
     [](CGUIComponent* p, const Args& a) {
         if (p)
             p->SetFadeLink(a.Int(1));
     }},
    {348, PE_PARTS_SET(v->SetStateSound(a.Int(2), a.Int(1)))},
    {349, PE_PARTS_SET(v->GetModel().SetExactHit(a.Bool(1)))},
    {350, PE_PARTS_BOOL(v->GetModel().IsPassThrough())},
    {351, PE_PARTS_BOOL(v->GetModel().IsInputOn())},
    {352, PE_PARTS_BOOL(v->GetModel().GetRestart(a.Int(1)) == 1)},
    {353, PE_PARTS_BOOL(v->GetModel().IsDraggable())},
    {354, [](CGUIComponent* p, const Args& a) { a.SetResultInt(p ? p->GetModel().m_parent : 0); }},
    {355,
     [](CGUIComponent* p, const Args& a) {
         CGUIView* v = p ? p->GetView() : nullptr;
         a.SetResultInt(v ? v->GetState() : 0);
     }},
    {356, [](CGUIComponent* p, const Args& a) { a.SetResultInt(p ? p->GetFadeLink() : 0); }},
    {357,
     [](CGUIComponent* p, const Args& a) {
         CGUIPartsView* v = GetPartsViewOf(p);
         a.SetResultInt(v ? v->GetModel().GetSound(a.Int(1)) : 0);
     }},
    {358, PE_PARTS_BOOL(v->GetModel().IsExactHit())},
    // A state outside 0..3 would index before or past the slots: false.
    {359,
     [](CGUIComponent* p, const Args& a) {
         CGUIView* v = p ? p->GetView() : nullptr;
         a.SetResultBool(v && IsState(a.Int(3)) && v->HitTest(a.Int(1), a.Int(2), a.Int(3)));
     }},
};

#undef PE_PARTS_SET
#undef PE_PARTS_BOOL

}  // namespace

CGUIPartsView* GetPartsViewOf(CGUIComponent* part) {
    return part ? dynamic_cast<CGUIPartsView*>(part->MakePartsView()) : nullptr;
}

const std::vector<SPartOperationRow>& GetConstructionOperations() {
    return kOperations;
}

}  // namespace partsengine
