#include "parts/script_library/construction_operations.h"

#include <array>

#include "foundation/string_wrapper.h"

#include "parts/3d_layer_sprite.h"
#include "parts/construction_sprite.h"
#include "parts/gui_component.h"
#include "parts/gui_view.h"
#include "parts/ll_parts.h"
#include "parts/movie_sprite.h"
#include "parts/script_library/hll_arguments.h"
#include "parts/script_library/sprite_operations.h"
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

// The slot's construction sprite; null for a state outside 0..3.
CConstructionSprite* Construction(CGUIComponent* p, int state) {
    CLLParts* slots = IsState(state) ? GetPartsViewSlots(p) : nullptr;
    return slots ? slots->GetConstructionSprite(state) : nullptr;
}

C3DLayerSprite* Layer3D(CGUIComponent* p, int state) {
    CLLParts* slots = IsState(state) ? GetPartsViewSlots(p) : nullptr;
    return slots ? slots->Get3DLayerSprite(state) : nullptr;
}

CMovieSprite* Movie(CGUIComponent* p, int state) {
    CLLParts* slots = IsState(state) ? GetPartsViewSlots(p) : nullptr;
    return slots ? slots->GetMovieSprite(state) : nullptr;
}

// A construction adder: the state is the last slot; false without a sprite.
#define PE_STEP(stateSlot, expr)                                    \
    [](CGUIComponent* p, const Args& a) {                           \
        CConstructionSprite* c = Construction(p, a.Int(stateSlot)); \
        a.SetResultBool(c && (expr));                               \
    }

CCharSpriteProperty StyleAt(const Args& a, int first) {
    return MakeTextStyle(a.Int(first), a.Int(first + 1), a.Int(first + 2), a.Int(first + 3), a.Int(first + 4),
                         a.Float(first + 5), a.Int(first + 6), a.Int(first + 7), a.Int(first + 8),
                         a.Float(first + 9));
}

const std::vector<SPartOperationRow> kOperations = {
    {318, PE_STEP(1, (c->ClearSteps(), true))},
    {319, PE_STEP(3, c->AddCreateStep(a.Int(1), a.Int(2)))},
    {320, PE_STEP(3, c->AddCreatePixelOnlyStep(a.Int(1), a.Int(2)))},
    {321, PE_STEP(2, c->AddCreateFromCGStep(a.Text(1)))},
    {322, PE_STEP(8, c->AddFillStep(a.Int(1), a.Int(2), a.Int(3), a.Int(4), a.Int(5), a.Int(6), a.Int(7)))},
    {323, PE_STEP(9, c->AddBlendFillStep(a.Int(1), a.Int(2), a.Int(3), a.Int(4), a.Int(5), a.Int(6), a.Int(7),
                                         a.Int(8)))},
    {324, PE_STEP(6, c->AddAlphaOnlyFillStep(a.Int(1), a.Int(2), a.Int(3), a.Int(4), a.Int(5)))},
    {325, PE_STEP(9, c->AddFillWithAlphaStep(a.Int(1), a.Int(2), a.Int(3), a.Int(4), a.Int(5), a.Int(6),
                                             a.Int(7), a.Int(8)))},
    {326, PE_STEP(11, c->AddGradientStep(a.Int(1), a.Int(2), a.Int(3), a.Int(4), a.Int(5), a.Int(6), a.Int(7),
                                         a.Int(8), a.Int(9), a.Int(10)))},
    {327, PE_STEP(8, c->AddRectangleStep(a.Int(1), a.Int(2), a.Int(3), a.Int(4), a.Int(5), a.Int(6), a.Int(7)))},
    {328, PE_STEP(11, c->AddCGPartBlendStep(a.Text(1), a.Int(2), a.Int(3), a.Int(4), a.Int(5), a.Int(6),
                                            a.Int(7), a.Int(8), a.Int(9), a.Int(10)))},
    {329, PE_STEP(11, c->AddCGPartCopyStep(a.Text(1), a.Int(2), a.Int(3), a.Int(4), a.Int(5), a.Int(6),
                                           a.Int(7), a.Int(8), a.Int(9), a.Int(10)))},
    {330, PE_STEP(6, c->AddGrayscaleFilterStep(a.Int(1), a.Int(2), a.Int(3), a.Int(4), a.Bool(5)))},
    {331, PE_STEP(9, c->AddAddFilterStep(a.Int(1), a.Int(2), a.Int(3), a.Int(4), a.Int(5), a.Int(6), a.Int(7),
                                         a.Bool(8)))},
    {332, PE_STEP(9, c->AddMultiplyFilterStep(a.Int(1), a.Int(2), a.Int(3), a.Int(4), a.Int(5), a.Int(6),
                                              a.Int(7), a.Bool(8)))},
    {333, PE_STEP(9, c->AddLineStep(a.Int(1), a.Int(2), a.Int(3), a.Int(4), a.Int(5), a.Int(6), a.Int(7),
                                    a.Int(8)))},
    {334, PE_STEP(1, c->Build())},
    {335, PE_STEP(16, c->AddTextBlendStep(a.Int(1), a.Int(2), a.Text(3), StyleAt(a, 4), a.Int(14), a.Int(15)))},
    {336, PE_STEP(16, c->AddTextCopyStep(a.Int(1), a.Int(2), a.Text(3), StyleAt(a, 4), a.Int(14), a.Int(15)))},
    // The sprite ignores a rectangle with a negative value.
    {337, PE_STEP(5, (c->SetClipRect(a.Int(1), a.Int(2), a.Int(3), a.Int(4)), true))},
    {338, [](CGUIComponent* p, const Args& a) {
         C3DLayerSprite* layer = Layer3D(p, a.Int(1));
         a.SetResultBool(layer && layer->CreatePlugin());
     }},
    {339, [](CGUIComponent* p, const Args& a) {
         C3DLayerSprite* layer = Layer3D(p, a.Int(1));
         a.SetResultInt(layer ? layer->GetPluginNumber() : 0);
     }},
    {340, [](CGUIComponent* p, const Args& a) {
         C3DLayerSprite* layer = Layer3D(p, a.Int(1));
         a.SetResultBool(layer && layer->ReleasePlugin());
     }},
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
#undef PE_STEP

int& I(CSubOperationArrays& e, int k) {
    return *e.m_ints[static_cast<std::size_t>(k)];
}

// Fields 1 to 21 of a step record in element order.
std::array<int*, 21> RecordFields(CConstructionSpriteData& d) {
    return {&d.m_type,       &d.m_flag,   &d.m_cutX, &d.m_cutY, &d.m_cutWidth,
            &d.m_cutHeight,  &d.m_x,      &d.m_y,    &d.m_x2,   &d.m_y2,
            &d.m_width,      &d.m_height, &d.m_r,    &d.m_g,    &d.m_b,
            &d.m_a,          &d.m_endR,   &d.m_endG, &d.m_endB, &d.m_characterSpacing,
            &d.m_lineSpacing};
}

// The record's elements from `first` on: fields 1 to 21, then the text
// style (font type, size, colour, edge colour with F0 and F1), S0 text, S1
// CG name and the whole-surface flag.
void RecordFromElements(CConstructionSpriteData& d, CSubOperationArrays& e, int first) {
    const std::array<int*, 21> fields = RecordFields(d);
    for (int k = 0; k < 21; ++k)
        *fields[static_cast<std::size_t>(k)] = I(e, first + k);
    const int s = first + 21;
    d.m_style = MakeTextStyle(I(e, s), I(e, s + 1), I(e, s + 2), I(e, s + 3), I(e, s + 4), *e.m_floats[0],
                              I(e, s + 5), I(e, s + 6), I(e, s + 7), *e.m_floats[1]);
    const char* text = e.m_strings[0] ? e.m_strings[0]->Get() : nullptr;
    const char* cg = e.m_strings[1] ? e.m_strings[1]->Get() : nullptr;
    d.m_text = text ? text : "";
    d.m_cgName = cg ? cg : "";
    d.m_wholePicture = I(e, s + 8) != 0;
}

void RecordToElements(CConstructionSpriteData& d, CSubOperationArrays& e, int first) {
    const std::array<int*, 21> fields = RecordFields(d);
    for (int k = 0; k < 21; ++k)
        I(e, first + k) = *fields[static_cast<std::size_t>(k)];
    const int s = first + 21;
    const CCharSpriteProperty& style = d.m_style;
    const int values[8] = {style.m_fontType, style.m_fontSize,    style.m_color.r,     style.m_color.g,
                           style.m_color.b,  style.m_edgeColor.r, style.m_edgeColor.g, style.m_edgeColor.b};
    for (int k = 0; k < 8; ++k)
        I(e, s + k) = values[k];
    *e.m_floats[0] = style.m_boldWeight;
    *e.m_floats[1] = style.m_edgeWidth;
    if (e.m_strings[0])
        e.m_strings[0]->Set(d.m_text.c_str());
    if (e.m_strings[1])
        e.m_strings[1]->Set(d.m_cgName.c_str());
    I(e, s + 8) = d.m_wholePicture ? 1 : 0;
}

const std::vector<SPartSubOperationRow> kSubOperations = {
    {158, 3, 0, 0,
     [](CGUIComponent* p, CSubOperationArrays& e) {
         CConstructionSprite* c = Construction(p, *e.m_ints[1]);
         *e.m_ints[2] = c ? c->GetStepCount() : 0;
     }},
    // No check of the type or of the CG: a record building cannot run is skipped then.
    {159, 32, 2, 2,
     [](CGUIComponent* p, CSubOperationArrays& e) {
         if (CConstructionSprite* c = Construction(p, I(e, 1))) {
             CConstructionSpriteData step;
             RecordFromElements(step, e, 2);
             c->AddStep(step);
         }
     }},
    // An index outside the list gives the default record; no sprite leaves
    // the elements as they are.
    {160, 33, 2, 2,
     [](CGUIComponent* p, CSubOperationArrays& e) {
         if (CConstructionSprite* c = Construction(p, I(e, 2))) {
             CConstructionSpriteData step = c->GetStep(I(e, 1));
             RecordToElements(step, e, 3);
         }
     }},
    // No sprite: the rectangle elements are left as they are.
    {161, 6, 0, 0,
     [](CGUIComponent* p, CSubOperationArrays& e) {
         if (CConstructionSprite* c = Construction(p, *e.m_ints[5])) {
             const CRect& r = c->GetClipRect();
             *e.m_ints[1] = r.m_x;
             *e.m_ints[2] = r.m_y;
             *e.m_ints[3] = r.m_width;
             *e.m_ints[4] = r.m_height;
         }
     }},
    {162, 8, 0, 0,
     [](CGUIComponent* p, CSubOperationArrays& e) {
         CMovieSprite* m = Movie(p, I(e, 6));
         I(e, 7) = m && m->Create(I(e, 1), I(e, 2), I(e, 3), I(e, 4), I(e, 5)) ? 1 : 0;
     }},
    {163, 3, 0, 0,
     [](CGUIComponent* p, CSubOperationArrays& e) {
         CMovieSprite* m = Movie(p, I(e, 1));
         I(e, 2) = m ? m->GetSpriteNumber() : 0;
     }},
    {164, 3, 0, 0,
     [](CGUIComponent* p, CSubOperationArrays& e) {
         CMovieSprite* m = Movie(p, I(e, 1));
         I(e, 2) = m && m->ReleaseMovie() ? 1 : 0;
     }},
};

}  // namespace

CGUIPartsView* GetPartsViewOf(CGUIComponent* part) {
    return part ? dynamic_cast<CGUIPartsView*>(part->MakePartsView()) : nullptr;
}

const std::vector<SPartOperationRow>& GetConstructionOperations() {
    return kOperations;
}

const std::vector<SPartSubOperationRow>& GetConstructionSubOperations() {
    return kSubOperations;
}

}  // namespace partsengine
