/*
 * Ties the script library's numbered rows to a part's construction, 3D layer and movie sprites and
 * to its parts-view settings. An operation reads its values from the slots of the call and answers
 * through SetBool or SetInt; a sub-operation reads and writes elements of shared arrays in place.
 * For the sprite rows the state is checked, the part's slots are fetched and the sprite is asked
 * for, and a null on the way leads to the row's fallback. Construction steps pile up in the
 * sprite's list, and building is a row of its own, so a script clears, adds and then builds.
 */
#include "parts/script_library/construction_operations.h"

#include <array>

#include "foundation/text/string_wrapper.h"

#include "parts/sprites/3d_layer_sprite.h"
#include "parts/sprites/construction_sprite.h"
#include "parts/part_tree/gui_component.h"
#include "parts/part_tree/gui_view.h"
#include "parts/part_tree/ll_parts.h"
#include "parts/sprites/movie_sprite.h"
#include "parts/script_library/part_operation.h"
#include "parts/script_library/sprite_operations.h"
#include "parts/script_library/text_style_slots.h"
#include "parts/widgets/gui_parts_view.h"

namespace partsengine {

namespace {

using kolm3vm::CLibraryCall;

// Four states exist, so 0 and 3 pass while -1 and 4 do not. The three sprite lookups below and the
// hit test rely on this check; the rows that hand a state to the model or the view pass it on
// unchecked.
bool IsState(int state) {
    return state >= 0 && state <= 3;
}

// The slot's construction sprite; null for a state outside 0..3.
CConstructionSprite* Construction(CGUIComponent* p, int state) {
    // The state is tested before the slots are fetched, so a bad state leaves the part untouched,
    // whatever fetching the slots would do to its view.
    CLLParts* slots = IsState(state) ? GetPartsViewSlots(p) : nullptr;
    return slots ? slots->GetConstructionSprite(state) : nullptr;
}

// A null can mean a bad state, no slots or no sprite from the slot; the callers treat the three
// alike.
C3DLayerSprite* Layer3D(CGUIComponent* p, int state) {
    CLLParts* slots = IsState(state) ? GetPartsViewSlots(p) : nullptr;
    return slots ? slots->Get3DLayerSprite(state) : nullptr;
}

// Serves sub-operations 162 to 164. The first takes its state from element 6, after five values,
// the other two from element 1.
CMovieSprite* Movie(CGUIComponent* p, int state) {
    CLLParts* slots = IsState(state) ? GetPartsViewSlots(p) : nullptr;
    return slots ? slots->GetMovieSprite(state) : nullptr;
}

// ---- Construction steps: the state is the last slot, `Add` the step (its
// values in the slots before); false without a sprite ----

template <bool (*Add)(CConstructionSprite&, const CLibraryCall&), int StateSlot>
void AddStep(const CLibraryCall& a) {
    // StateSlot has to be one past the last value that Add reads, and nothing checks the two
    // against each other. FillStep reads slots 1 to 7, so its row passes 8; with 7 the last fill
    // value would be taken as the state.
    CConstructionSprite* c = Construction(PartOf(a), a.Int(StateSlot));
    // The test of the sprite comes first, so the step functions get a valid reference and need no
    // null test of their own.
    a.SetBool(c && Add(*c, a));
}

// Clearing gives no result of its own, so true here just says that the slot had its sprite.
bool ClearSteps(CConstructionSprite& c, const CLibraryCall&) {
    c.ClearSteps();
    return true;
}
bool CreateStep(CConstructionSprite& c, const CLibraryCall& a) {
    return c.AddCreateStep(a.Int(1), a.Int(2));
}
bool CreatePixelOnlyStep(CConstructionSprite& c, const CLibraryCall& a) {
    return c.AddCreatePixelOnlyStep(a.Int(1), a.Int(2));
}
// The text takes one slot, which puts the state of this row in slot 2 instead of 3 as for the two
// sized creations.
bool CreateFromCGStep(CConstructionSprite& c, const CLibraryCall& a) {
    return c.AddCreateFromCGStep(a.Text(1));
}
bool FillStep(CConstructionSprite& c, const CLibraryCall& a) {
    return c.AddFillStep(a.Int(1), a.Int(2), a.Int(3), a.Int(4), a.Int(5), a.Int(6), a.Int(7));
}
// One value more than the plain fill, so the state moves from slot 8 to slot 9.
bool BlendFillStep(CConstructionSprite& c, const CLibraryCall& a) {
    return c.AddBlendFillStep(a.Int(1), a.Int(2), a.Int(3), a.Int(4), a.Int(5), a.Int(6), a.Int(7), a.Int(8));
}
bool AlphaOnlyFillStep(CConstructionSprite& c, const CLibraryCall& a) {
    return c.AddAlphaOnlyFillStep(a.Int(1), a.Int(2), a.Int(3), a.Int(4), a.Int(5));
}
bool FillWithAlphaStep(CConstructionSprite& c, const CLibraryCall& a) {
    return c.AddFillWithAlphaStep(a.Int(1), a.Int(2), a.Int(3), a.Int(4), a.Int(5), a.Int(6), a.Int(7),
                                  a.Int(8));
}
bool GradientStep(CConstructionSprite& c, const CLibraryCall& a) {
    return c.AddGradientStep(a.Int(1), a.Int(2), a.Int(3), a.Int(4), a.Int(5), a.Int(6), a.Int(7), a.Int(8),
                             a.Int(9), a.Int(10));
}
bool RectangleStep(CConstructionSprite& c, const CLibraryCall& a) {
    return c.AddRectangleStep(a.Int(1), a.Int(2), a.Int(3), a.Int(4), a.Int(5), a.Int(6), a.Int(7));
}
// Slot 1 is the CG name and slots 2 to 10 are nine numbers, so the state is in slot 11. The copy
// step below has the same layout, and a change to one row's slots does not carry over to the
// other.
bool CGPartBlendStep(CConstructionSprite& c, const CLibraryCall& a) {
    return c.AddCGPartBlendStep(a.Text(1), a.Int(2), a.Int(3), a.Int(4), a.Int(5), a.Int(6), a.Int(7),
                                a.Int(8), a.Int(9), a.Int(10));
}
bool CGPartCopyStep(CConstructionSprite& c, const CLibraryCall& a) {
    return c.AddCGPartCopyStep(a.Text(1), a.Int(2), a.Int(3), a.Int(4), a.Int(5), a.Int(6), a.Int(7),
                               a.Int(8), a.Int(9), a.Int(10));
}
// The last value is read as a flag, not as a number; it still fills a slot of its own, which
// leaves slot 6 for the state.
bool GrayscaleFilterStep(CConstructionSprite& c, const CLibraryCall& a) {
    return c.AddGrayscaleFilterStep(a.Int(1), a.Int(2), a.Int(3), a.Int(4), a.Bool(5));
}
bool AddFilterStep(CConstructionSprite& c, const CLibraryCall& a) {
    return c.AddAddFilterStep(a.Int(1), a.Int(2), a.Int(3), a.Int(4), a.Int(5), a.Int(6), a.Int(7),
                              a.Bool(8));
}
bool MultiplyFilterStep(CConstructionSprite& c, const CLibraryCall& a) {
    return c.AddMultiplyFilterStep(a.Int(1), a.Int(2), a.Int(3), a.Int(4), a.Int(5), a.Int(6), a.Int(7),
                                   a.Bool(8));
}
bool LineStep(CConstructionSprite& c, const CLibraryCall& a) {
    return c.AddLineStep(a.Int(1), a.Int(2), a.Int(3), a.Int(4), a.Int(5), a.Int(6), a.Int(7), a.Int(8));
}
// Has the form of a step function so that it can share AddStep, though it adds nothing. False
// therefore means either no sprite or a build that reported failure.
bool Build(CConstructionSprite& c, const CLibraryCall&) {
    return c.Build();
}
// The style starts at slot 4 and the next value is read from slot 14, so slots 4 to 13 belong to
// it: ten values, as many as MakeTextStyle takes below. A style with more values would shift slots
// 14 and 15 and the state in 16.
bool TextBlendStep(CConstructionSprite& c, const CLibraryCall& a) {
    return c.AddTextBlendStep(a.Int(1), a.Int(2), a.Text(3), StyleFromSlots(a, 4), a.Int(14), a.Int(15));
}
bool TextCopyStep(CConstructionSprite& c, const CLibraryCall& a) {
    return c.AddTextCopyStep(a.Int(1), a.Int(2), a.Text(3), StyleFromSlots(a, 4), a.Int(14), a.Int(15));
}
// The sprite ignores a rectangle with a negative value.
bool ClipRect(CConstructionSprite& c, const CLibraryCall& a) {
    // SetClipRect gives no result, so the row answers true for an ignored rectangle too.
    // Sub-operation 161 reads back the rectangle in force.
    c.SetClipRect(a.Int(1), a.Int(2), a.Int(3), a.Int(4));
    return true;
}

// ---- Parts-view settings: the view is made the parts view first; a setter
// without one does nothing, a getter gives false ----

template <void (CGUIPartsModel::*Set)(bool)>
void PartsSetFlag(const CLibraryCall& a) {
    // The setter is a template argument, so each flag gets a plain function that fits the table.
    // No result is set, which leaves a script unable to tell a stored flag from a part that was
    // not found.
    if (CGUIPartsView* v = GetPartsViewOf(PartOf(a)))
        (v->GetModel().*Set)(a.Bool(1));
}
// The counterpart of PartsSetFlag. It also goes through GetPartsViewOf, so merely reading a flag
// asks the part to make its parts view.
template <bool (CGUIPartsModel::*Get)() const>
void PartsGetFlag(const CLibraryCall& a) {
    // False stands both for a flag that is off and for a part without a parts view.
    CGUIPartsView* v = GetPartsViewOf(PartOf(a));
    a.SetBool(v && (v->GetModel().*Get)());
}

// The rows run from 318 to 359 without a gap, which makes 42. The size is written out, so it must
// grow with the rows; a size too large would compile and leave blank rows at the end. The number
// in each AddStep is the slot of the state.
constexpr std::array<kolm3vm::SLibraryFunction, 42> kOperations = {{
    {318, "ClearPartsConstructionProcess", &AddStep<&ClearSteps, 1>},
    {319, "AddPartsConstructionCreate", &AddStep<&CreateStep, 3>},
    {320, "AddPartsConstructionCreatePixelOnly", &AddStep<&CreatePixelOnlyStep, 3>},
    {321, "AddPartsConstructionCreateFromCG", &AddStep<&CreateFromCGStep, 2>},
    {322, "AddPartsConstructionFill", &AddStep<&FillStep, 8>},
    {323, "AddPartsConstructionBlendFill", &AddStep<&BlendFillStep, 9>},
    {324, "AddPartsConstructionAlphaFill", &AddStep<&AlphaOnlyFillStep, 6>},
    {325, "AddPartsConstructionFillWithAlpha", &AddStep<&FillWithAlphaStep, 9>},
    {326, "AddPartsConstructionGradient", &AddStep<&GradientStep, 11>},
    {327, "AddPartsConstructionRectangle", &AddStep<&RectangleStep, 8>},
    {328, "AddPartsConstructionCGPartBlend", &AddStep<&CGPartBlendStep, 11>},
    {329, "AddPartsConstructionCGPartCopy", &AddStep<&CGPartCopyStep, 11>},
    {330, "AddPartsConstructionGrayscale", &AddStep<&GrayscaleFilterStep, 6>},
    {331, "AddPartsConstructionAddFilter", &AddStep<&AddFilterStep, 9>},
    {332, "AddPartsConstructionMultiplyFilter", &AddStep<&MultiplyFilterStep, 9>},
    {333, "AddPartsConstructionLine", &AddStep<&LineStep, 9>},
    {334, "BuildPartsConstructionProcess", &AddStep<&Build, 1>},
    {335, "AddPartsConstructionTextBlend", &AddStep<&TextBlendStep, 16>},
    {336, "AddPartsConstructionTextCopy", &AddStep<&TextCopyStep, 16>},
    {337, "SetPartsConstructionClipRect", &AddStep<&ClipRect, 5>},
    {338, "CreatePartsPlugin",
     [](const CLibraryCall& a) {
         // The state follows the part directly, as these plugin rows have no other value.
         C3DLayerSprite* layer = Layer3D(PartOf(a), a.Int(1));
         a.SetBool(layer && layer->CreatePlugin());
     }},
    {339, "GetPartsPluginNumber",
     [](const CLibraryCall& a) {
         C3DLayerSprite* layer = Layer3D(PartOf(a), a.Int(1));
         a.SetInt(layer ? layer->GetPluginNumber() : 0);
     }},
    {340, "ReleasePartsPlugin",
     [](const CLibraryCall& a) {
         C3DLayerSprite* layer = Layer3D(PartOf(a), a.Int(1));
         a.SetBool(layer && layer->ReleasePlugin());
     }},
    {341, "SetPartsPassThrough", &PartsSetFlag<&CGUIPartsModel::SetPassThrough>},
    {342, "SetPartsInputOn", &PartsSetFlag<&CGUIPartsModel::SetInputOn>},
    // States outside 0..3 store nothing (the model refuses them).
    {343, "SetPartsStateRestart",
     [](const CLibraryCall& a) {
         // The script gives the flag in slot 1 and the state in slot 2, while the model wants the
         // state first. The flag is stored as exactly 1 or 0, which the reading row 352 depends
         // on.
         if (CGUIPartsView* v = GetPartsViewOf(PartOf(a)))
             v->GetModel().SetRestart(a.Int(2), a.Bool(1) ? 1 : 0);
     }},
    {344, "SetPartsDraggable", &PartsSetFlag<&CGUIPartsModel::SetDraggable>},
    {345, "SetPartsParent",
     [](const CLibraryCall& a) {
         // The parent is set through the component, whereas row 354 reads it straight from the
         // model's field.
         if (CGUIComponent* p = PartOf(a))
             p->SetParent(a.Int(1));
     }},
    {346, "SetPartsViewState",
     [](const CLibraryCall& a) {
         // Uses the view the part already has instead of GetPartsViewOf, so the row is not limited
         // to parts views.
         CGUIComponent* p = PartOf(a);
         if (CGUIView* v = p ? p->GetView() : nullptr)
             v->SetState(a.Int(1));
     }},
    {347, "SetPartsFadeLink",
     [](const CLibraryCall& a) {
         if (CGUIComponent* p = PartOf(a))
             p->SetFadeLink(a.Int(1));
     }},
    {348, "SetPartsStateSound",
     [](const CLibraryCall& a) {
         // Slot 1 is the sound and slot 2 the state, swapped for the call. Setting goes through
         // the view, while row 357 reads the sound from the model.
         if (CGUIPartsView* v = GetPartsViewOf(PartOf(a)))
             v->SetStateSound(a.Int(2), a.Int(1));
     }},
    {349, "SetPartsExactHit", &PartsSetFlag<&CGUIPartsModel::SetExactHit>},
    {350, "GetPartsPassThrough", &PartsGetFlag<&CGUIPartsModel::IsPassThrough>},
    {351, "GetPartsInputOn", &PartsGetFlag<&CGUIPartsModel::IsInputOn>},
    {352, "GetPartsStateRestart",
     [](const CLibraryCall& a) {
         CGUIPartsView* v = GetPartsViewOf(PartOf(a));
         // The comparison with 1 turns every other answer of the model into false, not just 0.
         a.SetBool(v && v->GetModel().GetRestart(a.Int(1)) == 1);
     }},
    {353, "GetPartsDraggable", &PartsGetFlag<&CGUIPartsModel::IsDraggable>},
    {354, "GetPartsParent",
     [](const CLibraryCall& a) {
         CGUIComponent* p = PartOf(a);
         // 0 is the answer without a part, so a script cannot tell that case from a stored parent
         // of 0.
         a.SetInt(p ? p->GetModel().m_parent : 0);
     }},
    {355, "GetPartsViewState",
     [](const CLibraryCall& a) {
         CGUIComponent* p = PartOf(a);
         CGUIView* v = p ? p->GetView() : nullptr;
         a.SetInt(v ? v->GetState() : 0);
     }},
    {356, "GetPartsFadeLink",
     [](const CLibraryCall& a) {
         CGUIComponent* p = PartOf(a);
         a.SetInt(p ? p->GetFadeLink() : 0);
     }},
    {357, "GetPartsStateSound",
     [](const CLibraryCall& a) {
         CGUIPartsView* v = GetPartsViewOf(PartOf(a));
         a.SetInt(v ? v->GetModel().GetSound(a.Int(1)) : 0);
     }},
    {358, "GetPartsExactHit", &PartsGetFlag<&CGUIPartsModel::IsExactHit>},
    // A state outside 0..3 would index before or past the slots: false.
    {359, "HitTestParts",
     [](const CLibraryCall& a) {
         // Works on the part's present view of whatever kind. Slots 1 and 2 go to the test as its
         // first two values, and the state comes last, in slot 3.
         CGUIComponent* p = PartOf(a);
         CGUIView* v = p ? p->GetView() : nullptr;
         a.SetBool(v && IsState(a.Int(3)) && v->HitTest(a.Int(1), a.Int(2), a.Int(3)));
     }},
}};

// Fields 1 to 21 of a step record in element order.
std::array<int*, 21> RecordFields(CConstructionSpriteData& d) {
    // The pointers lead into the record, so they must not be used after it is gone. Reading and
    // writing share this one order: exchanging two entries would still survive a round trip, but
    // would change which element means what to scripts.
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
    // Expects the caller's row to declare two float and two string elements, since both floats are
    // read without a test.
    const std::array<int*, 21> fields = RecordFields(d);
    for (int k = 0; k < 21; ++k)
        *fields[static_cast<std::size_t>(k)] = IntAt(e, first + k);
    // The 21 fields come first, so with `first` at 2 they fill elements 2 to 22 and the style
    // begins at 23. The flag at s + 8 is then element 31, the last of the 32 that row 159
    // declares.
    const int s = first + 21;
    // The two floats are woven in between the numbers: F0, the bold weight, follows the text
    // colour, and F1, the edge width, follows the edge colour.
    d.m_style =
        MakeTextStyle(IntAt(e, s), IntAt(e, s + 1), IntAt(e, s + 2), IntAt(e, s + 3), IntAt(e, s + 4),
                      *e.m_floats[0], IntAt(e, s + 5), IntAt(e, s + 6), IntAt(e, s + 7), *e.m_floats[1]);
    // Both the string element and the text in it may be null. Each case ends as an empty text,
    // because a string must not be assigned from a null pointer.
    const char* text = e.m_strings[0] ? e.m_strings[0]->Get() : nullptr;
    const char* cg = e.m_strings[1] ? e.m_strings[1]->Get() : nullptr;
    d.m_text = text ? text : "";
    d.m_cgName = cg ? cg : "";
    // A nonzero element of whatever value counts as set; reading the step back gives 1 for it.
    d.m_wholePicture = IntAt(e, s + 8) != 0;
}

// The reverse of RecordFromElements, and the two must change together. The record is not const
// because RecordFields hands out writable pointers, though nothing is written to it here.
void RecordToElements(CConstructionSpriteData& d, CSubOperationArrays& e, int first) {
    const std::array<int*, 21> fields = RecordFields(d);
    for (int k = 0; k < 21; ++k)
        IntAt(e, first + k) = *fields[static_cast<std::size_t>(k)];
    const int s = first + 21;
    const CCharSpriteProperty& style = d.m_style;
    // Same order as the whole-number elements above: font type, size, three colour parts, three
    // edge colour parts. With `first` at 3 they land in elements 24 to 31.
    const int values[8] = {style.m_fontType, style.m_fontSize,    style.m_color.r,     style.m_color.g,
                           style.m_color.b,  style.m_edgeColor.r, style.m_edgeColor.g, style.m_edgeColor.b};
    for (int k = 0; k < 8; ++k)
        IntAt(e, s + k) = values[k];
    *e.m_floats[0] = style.m_boldWeight;
    *e.m_floats[1] = style.m_edgeWidth;
    // A null string element is skipped by itself; the numbers and the other text are still handed
    // over.
    if (e.m_strings[0])
        e.m_strings[0]->Set(d.m_text.c_str());
    if (e.m_strings[1])
        e.m_strings[1]->Set(d.m_cgName.c_str());
    IntAt(e, s + 8) = d.m_wholePicture ? 1 : 0;
}

// The three numbers after a name count the int, float and string elements a row uses. Each int
// count is one above the highest index in the body: row 162 writes element 7 and declares 8.
constexpr std::array<SSubOperation, 7> kSubOperations = {{
    {158, "GetPartsConstructionStepCount", 3, 0, 0,
     [](CSubOperationArrays& e) {
         CConstructionSprite* c = Construction(PartOf(e), IntAt(e, 1));
         // 0 is given for an empty list as well as for a slot without the sprite.
         IntAt(e, 2) = c ? c->GetStepCount() : 0;
     }},
    // No check of the type or of the CG: a record building cannot run is skipped then.
    {159, "AddPartsConstructionStep", 32, 2, 2,
     [](CSubOperationArrays& e) {
         if (CConstructionSprite* c = Construction(PartOf(e), IntAt(e, 1))) {
             // The record takes elements 2 to 31: 21 fields, eight style numbers and the flag,
             // thirty in all. It is complete before the sprite sees it.
             CConstructionSpriteData step;
             RecordFromElements(step, e, 2);
             c->AddStep(step);
         }
     }},
    // An index outside the list gives the default record; no sprite leaves
    // the elements as they are.
    {160, "GetPartsConstructionStep", 33, 2, 2,
     [](CSubOperationArrays& e) {
         // The step's index takes element 1 and pushes the state to 2, so the record starts at 3,
         // one later than in row 159. A script that copies a step must shift its elements by one.
         if (CConstructionSprite* c = Construction(PartOf(e), IntAt(e, 2))) {
             // Held as a copy, which gives RecordToElements the writable record it needs and keeps
             // the sprite's list out of reach.
             CConstructionSpriteData step = c->GetStep(IntAt(e, 1));
             RecordToElements(step, e, 3);
         }
     }},
    // No sprite: the rectangle elements are left as they are.
    {161, "GetPartsConstructionClipRect", 6, 0, 0,
     [](CSubOperationArrays& e) {
         // The state comes after the four output elements, hence index 5.
         if (CConstructionSprite* c = Construction(PartOf(e), IntAt(e, 5))) {
             const CPixelRect& r = c->GetClipRect();
             IntAt(e, 1) = r.m_x;
             IntAt(e, 2) = r.m_y;
             IntAt(e, 3) = r.m_width;
             IntAt(e, 4) = r.m_height;
         }
     }},
    {162, "CreatePartsMovie", 8, 0, 0,
     [](CSubOperationArrays& e) {
         // Elements 1 to 5 are the values for the movie, 6 is the state and 7 takes the result.
         CMovieSprite* m = Movie(PartOf(e), IntAt(e, 6));
         IntAt(e, 7) =
             m && m->Create(IntAt(e, 1), IntAt(e, 2), IntAt(e, 3), IntAt(e, 4), IntAt(e, 5)) ? 1 : 0;
     }},
    {163, "GetPartsMovieSpriteNumber", 3, 0, 0,
     [](CSubOperationArrays& e) {
         CMovieSprite* m = Movie(PartOf(e), IntAt(e, 1));
         IntAt(e, 2) = m ? m->GetSpriteNumber() : 0;
     }},
    {164, "ReleasePartsMovie", 3, 0, 0,
     [](CSubOperationArrays& e) {
         CMovieSprite* m = Movie(PartOf(e), IntAt(e, 1));
         // The && binds before the ?:, so 1 needs both a sprite and a successful release.
         IntAt(e, 2) = m && m->ReleaseMovie() ? 1 : 0;
     }},
}};

}  // namespace

// The cast gives null when MakePartsView returns null or a view of another kind, so callers have
// one test to make. Calling this may change the part's view, which is why rows meant for other
// kinds of view use GetView.
CGUIPartsView* GetPartsViewOf(CGUIComponent* part) {
    return part ? dynamic_cast<CGUIPartsView*>(part->MakePartsView()) : nullptr;
}

// The span points at a table with static lifetime, so it stays valid for as long as the program
// runs.
std::span<const kolm3vm::SLibraryFunction> ConstructionOperations() {
    return kOperations;
}

std::span<const SSubOperation> ConstructionSubOperations() {
    return kSubOperations;
}

}  // namespace partsengine
