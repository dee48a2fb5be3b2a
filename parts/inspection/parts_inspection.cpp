/*
 * Reads parts, their models and the sprites in their state slots out of the running engine and
 * hands them over as plain values. A query resolves the part number through HasPart and FindPart.
 * It then goes through PartsViewOf and SpriteOf to a typed sprite, or tests the slot with IsKind
 * and passes the component to a reader of the script library. No lookup is kept between calls, so
 * each query sees the engine as it stands at that moment. The helpers that take a component
 * instead of a number let GetPartValues share a single lookup among them.
 */
#include "parts/inspection/parts_inspection.h"

#include "parts/gui_engine.h"
#include "parts/part_tree/gui_component.h"
#include "parts/part_tree/gui_model.h"
#include "parts/part_tree/gui_view.h"
#include "parts/part_tree/ll_parts.h"
#include "parts/script_library/flat_operations.h"
#include "parts/script_library/part_sprite_readers.h"
#include "parts/sprites/3d_layer_sprite.h"
#include "parts/sprites/3d_plugin_host.h"
#include "parts/sprites/cg_detection_sprite.h"
#include "parts/sprites/cg_sprite.h"
#include "parts/sprites/construction_sprite.h"
#include "parts/sprites/construction_sprite_data.h"
#include "parts/sprites/flat_sprite.h"
#include "parts/sprites/h_gauge_sprite.h"
#include "parts/sprites/loop_cg_sprite.h"
#include "parts/sprites/numeral_sprite.h"
#include "parts/sprites/sprite.h"
#include "parts/sprites/text_sprite.h"
#include "parts/sprites/v_gauge_sprite.h"
#include "parts/widgets/gui_parts_view.h"

namespace partsengine {

namespace {

// Numbers below 1 never reach the engine.
bool HasPart(std::int32_t part) {
    // The order of the tests matters: the number first, then the engine pointer, so that GetStack
    // is never called through a null engine. Part 0 or -5 is answered false without asking for the
    // engine at all.
    return part >= 1 && GetEngine() && GetEngine()->GetStack().Exists(part);
}

// The part, or null (no such part, or a number below 1); nothing is made:
// Get is asked only for a number that exists.
CGUIComponent* FindPart(std::int32_t part) {
    // HasPart has already found the engine to be there, so the pointer needs no second null test
    // here.
    return HasPart(part) ? GetEngine()->GetStack().Get(part) : nullptr;
}

// The parts view of a part already looked up, without making one.
CGUIPartsView* PartsViewOf(CGUIComponent* component) {
    // The view kind is tested before the cast because static_cast checks nothing; a view of
    // another kind would be read as a CGUIPartsView. A null component is accepted, so the result
    // of FindPart can be passed straight in.
    if (!component || !component->GetView() || component->GetView()->GetViewKind() != kViewParts)
        return nullptr;
    return static_cast<CGUIPartsView*>(component->GetView());
}

// GetStateKind of a part already looked up.
std::int32_t StateKindOf(const CGUIComponent& component, std::int32_t state) {
    CGUIView* view = component.GetView();
    // A part without a view reports 0, the same value GetStateKind gives for a part that does not
    // exist.
    return view ? view->GetStateKind(state) : 0;
}

// The parts view of the part, without making one.
CGUIPartsView* FindPartsView(std::int32_t part) {
    return PartsViewOf(FindPart(part));
}

// The state's sprite of a part already looked up, when it is of the kind;
// the slot is only read.
template <typename T>
T* SpriteOf(CGUIComponent* component, std::int32_t state, int kind) {
    CGUIPartsView* view = PartsViewOf(component);
    if (!view || !view->GetLLParts())
        return nullptr;
    CSprite* sprite = view->GetLLParts()->GetSprite(state);
    // T and kind must be passed as a matching pair, because this comparison is all that guards the
    // static_cast below. The compiler would accept CNumeralSprite together with kSpriteKindText,
    // and the sprite would then be read as the wrong class.
    if (!sprite || sprite->GetKind() != kind)
        return nullptr;
    return static_cast<T*>(sprite);
}

// The same of the part numbered `part`.
template <typename T>
T* FindSprite(std::int32_t part, std::int32_t state, int kind) {
    return SpriteOf<T>(FindPart(part), state, kind);
}

bool IsKind(std::int32_t part, std::int32_t state, int kind) {
    // GetStateKind answers 0 for a missing part, so the HasPart test keeps a missing part from
    // matching if a kind of value 0 is asked for.
    return HasPart(part) && CPartsInspection::GetStateKind(part, state) == kind;
}

// The screen area of the 3D layer the state shows, asked of the 3D engine
// by the layer's plug-in; zeros and false without a layer, a plug-in or a
// scene the engine knows.
bool LayerViewportOf(CGUIComponent& component, std::int32_t state, std::int32_t viewport[4]) {
    // Cleared before any test, so that each false return below leaves four zeros and not the
    // caller's old numbers.
    for (int i = 0; i < 4; ++i)
        viewport[i] = 0;
    const C3DLayerSprite* sprite = SpriteOf<C3DLayerSprite>(&component, state, kSpriteKind3DLayer);
    if (!sprite)
        return false;
    const int plugin = sprite->GetPluginNumber();
    // The host writes into this local array, so whatever it may leave there on a failed call does
    // not get into viewport. A negative plug-in number ends the query before the host is asked.
    int area[4] = {0, 0, 0, 0};
    if (plugin < 0 || !Get3DPluginHost()->GetViewport(plugin, area))
        return false;
    for (int i = 0; i < 4; ++i)
        viewport[i] = area[i];
    return true;
}

// Leaves the character and line spacing of out untouched. The callers set them afterwards:
// GetTextProperty and GetTextRun from the text sprite, the CConstructionStepValues constructor
// from the step.
void FillStyle(const CCharSpriteProperty& style, CTextStyleValues& out) {
    out.m_fontType = style.m_fontType;
    out.m_size = style.m_fontSize;
    out.m_colorR = style.m_color.r;
    out.m_colorG = style.m_color.g;
    out.m_colorB = style.m_color.b;
    out.m_boldWeight = style.m_boldWeight;
    out.m_edgeWidth = style.m_edgeWidth;
    out.m_edgeR = style.m_edgeColor.r;
    out.m_edgeG = style.m_edgeColor.g;
    out.m_edgeB = style.m_edgeColor.b;
}

// GetKind of a part already looked up (null: none, kind 0).
std::int32_t GetKindOf(CGUIComponent* part) {
    // State 1 speaks for the whole part: the kind of its sprite is taken as the part's kind, as in
    // CPartsInspection::GetKind.
    return part ? StateKindOf(*part, 1) : 0;
}

// The widget answers of a part already looked up (null: none) whose kind
// is `kind`.
CWidgetValues GetWidgetValues(CGUIComponent* part, std::int32_t kind) {
    // A parts widget (kind above 10) has a parts view.
    CWidgetValues values;
    // Kind 10 and below gives no view and so the defaults, while 11 and above goes on to
    // PartsViewOf. The kind is passed in because callers already have it or get it from GetKind;
    // it must belong to the same part.
    CGUIPartsView* view = kind > 10 ? PartsViewOf(part) : nullptr;
    if (!view)
        return values;
    // The model keeps its sounds by index: 2 is reported as the on-cursor sound and 3 as the click
    // sound. These indices must stay in step with the ones the sounds are stored under.
    values.m_onCursorSound = view->GetModel().GetSound(2);
    values.m_clickSound = view->GetModel().GetSound(3);
    values.m_hitPixel = view->GetModel().IsExactHit();
    values.m_passCursor = view->GetModel().IsPassThrough();
    values.m_click = view->GetModel().IsInputOn();
    return values;
}

// The size of a part already looked up (null: none, 0 x 0).
void GetSizeOf(CGUIComponent* part, std::int32_t state, std::int32_t& width, std::int32_t& height) {
    // Both outputs are set first, so the early returns below leave 0 x 0.
    width = 0;
    height = 0;
    CGUIView* view = part ? part->GetView() : nullptr;
    if (!view)
        return;
    // A 3D layer never falls through to the view's own width and height: when no viewport is known
    // the size stays 0 x 0.
    if (view->GetStateKind(state) == kSpriteKind3DLayer) {
        std::int32_t viewport[4] = {0, 0, 0, 0};
        if (LayerViewportOf(*part, state, viewport)) {
            // Elements 2 and 3 hold the width and height; the position in 0 and 1 is not needed. A
            // viewport of 40, 30, 640, 480 gives 640 x 480.
            width = viewport[2];
            height = viewport[3];
        }
        return;
    }
    width = view->GetWidth(state);
    height = view->GetHeight(state);
}

}  // namespace

// Copies the step field by field, strings included, so the values stay usable after the sprite
// changes or goes away. A field added to the step has to be added here too, or readers will see
// its default.
CConstructionStepValues::CConstructionStepValues(const CConstructionSpriteData& step) {
    m_type = step.m_type;
    m_cutX = step.m_cutX;
    m_cutY = step.m_cutY;
    m_cutWidth = step.m_cutWidth;
    m_cutHeight = step.m_cutHeight;
    m_x = step.m_x;
    m_y = step.m_y;
    m_x2 = step.m_x2;
    m_y2 = step.m_y2;
    m_width = step.m_width;
    m_height = step.m_height;
    m_r = step.m_r;
    m_g = step.m_g;
    m_b = step.m_b;
    m_a = step.m_a;
    m_endR = step.m_endR;
    m_endG = step.m_endG;
    m_endB = step.m_endB;
    // FillStyle covers the character style only; the two spacings are fields of the step itself
    // and are copied separately after it.
    FillStyle(step.m_style, m_style);
    m_style.m_characterSpacing = step.m_characterSpacing;
    m_style.m_lineSpacing = step.m_lineSpacing;
    m_text = step.m_text;
    m_cgName = step.m_cgName;
    m_wholePicture = step.m_wholePicture;
}

void CPartsInspection::GetPartNumbers(std::vector<std::int32_t>& numbers) {
    numbers.clear();
    if (CGUIEngine* engine = GetEngine())
        engine->GetAllPartNumbers(numbers);
}

bool CPartsInspection::Exists(std::int32_t part) {
    return HasPart(part);
}

// Since 0 serves both for a part without a parent and for a missing part, a caller that must tell
// them apart asks Exists.
std::int32_t CPartsInspection::GetParent(std::int32_t part) {
    CGUIComponent* component = FindPart(part);
    return component ? component->GetModel().m_parent : 0;
}

CPartValues CPartsInspection::GetPartValues(std::int32_t part) {
    CPartValues values;
    CGUIComponent* component = FindPart(part);
    // Kind and widget answers are filled in before the null test, which works because both helpers
    // accept a null component and then give kind 0 and the defaults.
    values.m_kind = GetKindOf(component);
    values.m_widget = GetWidgetValues(component, values.m_kind);
    if (!component)
        return values;
    const CGUIModel& model = component->GetModel();
    // Set only past the null test, so m_found separates an existing part whose values happen to
    // equal the defaults from a missing one.
    values.m_found = true;
    values.m_shown = model.m_show;
    // The cast drops the fraction: 12.9 becomes 12 and -3.7 becomes -3. GetX and GetY cast the
    // same way, so both routes give the same position.
    values.m_x = static_cast<std::int32_t>(model.m_x);
    values.m_y = static_cast<std::int32_t>(model.m_y);
    // The size is that of state 1, like the kind; for another state call GetWidth and GetHeight
    // with its number.
    GetSizeOf(component, 1, values.m_width, values.m_height);
    values.m_z = model.m_z;
    values.m_alpha = model.m_alpha;
    values.m_filter = model.m_drawFilter;
    values.m_origin = model.m_originMode;
    values.m_alphaClip = model.m_alphaClipper;
    values.m_scaleX = model.m_scaleX;
    values.m_scaleY = model.m_scaleY;
    values.m_rotateX = model.m_rotationX;
    values.m_rotateY = model.m_rotationY;
    values.m_rotateZ = model.m_rotationZ;
    values.m_speedFactor = model.m_speedFactor;
    // The elements are red, green and blue in this order, as GetAddColor and GetMulColor hand them
    // out.
    for (int i = 0; i < 3; ++i) {
        values.m_addColor[i] = model.m_addColor[i];
        values.m_multiplyColor[i] = model.m_multiplyColor[i];
    }
    return values;
}

// Gives 0 for a number that does not exist, and -1 when the stack reports the number as existing
// but hands back no component. A part without a view also gives 0, through StateKindOf.
std::int32_t CPartsInspection::GetStateKind(std::int32_t part, std::int32_t state) {
    if (!HasPart(part))
        return 0;
    CGUIComponent* component = FindPart(part);
    if (!component)
        return -1;
    return StateKindOf(*component, state);
}

std::int32_t CPartsInspection::GetKind(std::int32_t part) {
    return GetStateKind(part, 1);
}

// For a missing part the three outputs are not written and keep the caller's values. Zeros are
// written only when the number exists but no component comes back.
void CPartsInspection::GetAddColor(std::int32_t part, std::int32_t& r, std::int32_t& g, std::int32_t& b) {
    if (!HasPart(part))
        return;
    CGUIComponent* component = FindPart(part);
    const std::int32_t* rgb = component ? component->GetModel().m_addColor : nullptr;
    r = rgb ? rgb[0] : 0;
    g = rgb ? rgb[1] : 0;
    b = rgb ? rgb[2] : 0;
}

// Treats its outputs as GetAddColor does: a missing part leaves them as the caller set them.
void CPartsInspection::GetMulColor(std::int32_t part, std::int32_t& r, std::int32_t& g, std::int32_t& b) {
    if (!HasPart(part))
        return;
    CGUIComponent* component = FindPart(part);
    const std::int32_t* rgb = component ? component->GetModel().m_multiplyColor : nullptr;
    r = rgb ? rgb[0] : 0;
    g = rgb ? rgb[1] : 0;
    b = rgb ? rgb[2] : 0;
}

// FindPart and GetKind each look the part up, so one call costs several lookups; GetPartValues is
// cheaper when more than one value is wanted. A missing part arrives as a null component with kind
// 0 and gets the default. The four getters below work the same way.
std::int32_t CPartsInspection::GetOnCursorSound(std::int32_t part) {
    return GetWidgetValues(FindPart(part), GetKind(part)).m_onCursorSound;
}

std::int32_t CPartsInspection::GetClickSound(std::int32_t part) {
    return GetWidgetValues(FindPart(part), GetKind(part)).m_clickSound;
}

bool CPartsInspection::IsHitPixel(std::int32_t part) {
    return GetWidgetValues(FindPart(part), GetKind(part)).m_hitPixel;
}

bool CPartsInspection::IsPassCursor(std::int32_t part) {
    return GetWidgetValues(FindPart(part), GetKind(part)).m_passCursor;
}

bool CPartsInspection::IsClick(std::int32_t part) {
    return GetWidgetValues(FindPart(part), GetKind(part)).m_click;
}

// A state can have a list of engine sprites, of which only the first is returned: 7 and 9 give 7,
// and an empty list gives 0. GetSpriteNumbers hands out the whole list.
std::int32_t CPartsInspection::GetSpriteNumber(std::int32_t part, std::int32_t state) {
    CGUIComponent* component = FindPart(part);
    if (!component)
        return 0;
    std::vector<int> numbers;
    component->GetSpriteNumbers(state, numbers);
    return numbers.empty() ? 0 : numbers.front();
}

// This test and the nine after it go through IsKind, so a missing part or a slot of another kind
// is simply false.
bool CPartsInspection::IsCGSprite(std::int32_t part, std::int32_t state) {
    return IsKind(part, state, kSpriteKindCG);
}
bool CPartsInspection::IsLoopCGSprite(std::int32_t part, std::int32_t state) {
    return IsKind(part, state, kSpriteKindLoopCG);
}
bool CPartsInspection::IsTextSprite(std::int32_t part, std::int32_t state) {
    return IsKind(part, state, kSpriteKindText);
}
bool CPartsInspection::IsHGaugeSprite(std::int32_t part, std::int32_t state) {
    return IsKind(part, state, kSpriteKindHGauge);
}
bool CPartsInspection::IsVGaugeSprite(std::int32_t part, std::int32_t state) {
    return IsKind(part, state, kSpriteKindVGauge);
}
bool CPartsInspection::IsNumeralSprite(std::int32_t part, std::int32_t state) {
    return IsKind(part, state, kSpriteKindNumeral);
}
bool CPartsInspection::IsRectangleDetectionSprite(std::int32_t part, std::int32_t state) {
    return IsKind(part, state, kSpriteKindRectangleDetection);
}
bool CPartsInspection::IsConstructionSprite(std::int32_t part, std::int32_t state) {
    return IsKind(part, state, kSpriteKindConstruction);
}
bool CPartsInspection::IsCGDetectionSprite(std::int32_t part, std::int32_t state) {
    return IsKind(part, state, kSpriteKindCGDetection);
}
bool CPartsInspection::IsFlatSprite(std::int32_t part, std::int32_t state) {
    return IsKind(part, state, kSpriteKindFlat);
}

// The library reader is called only when the kind matches, so a slot of another kind never reaches
// it. The other name getters that test IsKind follow the same pattern.
std::string CPartsInspection::GetCGName(std::int32_t part, std::int32_t state) {
    return IsKind(part, state, kSpriteKindCG) ? GetPartsCGName(FindPart(part), state) : std::string();
}

// Nothing is cleared here: without a loop CG sprite the vector stays as it was passed in.
void CPartsInspection::GetLoopCGNames(std::int32_t part, std::int32_t state,
                                      std::vector<std::string>& names) {
    if (const CLoopCGSprite* sprite = FindSprite<CLoopCGSprite>(part, state, kSpriteKindLoopCG))
        sprite->GetCGNames(names);
}

// The fallback is 0, so a caller that divides by the interval has to test it first.
std::int32_t CPartsInspection::GetLoopCGInterval(std::int32_t part, std::int32_t state) {
    const CLoopCGSprite* sprite = FindSprite<CLoopCGSprite>(part, state, kSpriteKindLoopCG);
    return sprite ? sprite->GetTimePerFrame() : 0;
}

bool CPartsInspection::GetTextProperty(std::int32_t part, std::int32_t state, CTextStyleValues& out) {
    const CTextSprite* sprite = FindSprite<CTextSprite>(part, state, kSpriteKindText);
    CCharSpriteProperty style;
    // The style is read into a local, so out is written only when both the sprite and its style
    // were obtained; on false it keeps the caller's values. The || also keeps the library reader
    // away from a slot that holds no text.
    if (!sprite || !GetPartsTextProperty(FindPart(part), state, style))
        return false;
    FillStyle(style, out);
    out.m_characterSpacing = sprite->GetCharacterSpacing();
    out.m_lineSpacing = sprite->GetLineSpacing();
    return true;
}

bool CPartsInspection::GetTextRun(std::int32_t part, std::int32_t state, std::int32_t run,
                                  CTextStyleValues& out, std::string& text) {
    const CTextSprite* sprite = FindSprite<CTextSprite>(part, state, kSpriteKindText);
    // A negative index is past the front of the runs, not a run.
    if (!sprite || run < 0 || static_cast<std::size_t>(run) >= sprite->GetRuns().size())
        return false;
    // The range test above makes this index valid: with three runs, 0 to 2 get here and 3 has
    // already returned false. The reference points into the sprite, so style and text are copied
    // out before returning.
    const CDecoratedText& decorated = *sprite->GetRuns()[static_cast<std::size_t>(run)];
    FillStyle(decorated.m_decoration.m_style, out);
    // The spacing belongs to the sprite as a whole and not to a run, so each run of a sprite
    // reports the same two values.
    out.m_characterSpacing = sprite->GetCharacterSpacing();
    out.m_lineSpacing = sprite->GetLineSpacing();
    text = decorated.m_text;
    return true;
}

std::string CPartsInspection::GetHGaugeCGName(std::int32_t part, std::int32_t state) {
    return IsKind(part, state, kSpriteKindHGauge) ? GetPartsHGaugeCGName(FindPart(part), state)
                                                  : std::string();
}
float CPartsInspection::GetHGaugeNumerator(std::int32_t part, std::int32_t state) {
    const CHGaugeSprite* sprite = FindSprite<CHGaugeSprite>(part, state, kSpriteKindHGauge);
    return sprite ? sprite->GetNumerator() : 0.0f;
}
// Numerator and denominator are handed out undivided. The denominator is 0.0 when the state shows
// no such gauge, so a caller that forms the ratio has to test it first.
float CPartsInspection::GetHGaugeDenominator(std::int32_t part, std::int32_t state) {
    const CHGaugeSprite* sprite = FindSprite<CHGaugeSprite>(part, state, kSpriteKindHGauge);
    return sprite ? sprite->GetDenominator() : 0.0f;
}
std::string CPartsInspection::GetVGaugeCGName(std::int32_t part, std::int32_t state) {
    return IsKind(part, state, kSpriteKindVGauge) ? GetPartsVGaugeCGName(FindPart(part), state)
                                                  : std::string();
}
// The vertical gauge has a sprite class and a kind of its own; both change together here, as
// SpriteOf requires.
float CPartsInspection::GetVGaugeNumerator(std::int32_t part, std::int32_t state) {
    const CVGaugeSprite* sprite = FindSprite<CVGaugeSprite>(part, state, kSpriteKindVGauge);
    return sprite ? sprite->GetNumerator() : 0.0f;
}
float CPartsInspection::GetVGaugeDenominator(std::int32_t part, std::int32_t state) {
    const CVGaugeSprite* sprite = FindSprite<CVGaugeSprite>(part, state, kSpriteKindVGauge);
    return sprite ? sprite->GetDenominator() : 0.0f;
}

// A result of 0 can be the sprite's value or mean that there is no numeral sprite; IsNumeralSprite
// tells the two apart. The same goes for the mode and the spacing below.
std::int32_t CPartsInspection::GetNumeralValue(std::int32_t part, std::int32_t state) {
    const CNumeralSprite* sprite = FindSprite<CNumeralSprite>(part, state, kSpriteKindNumeral);
    return sprite ? sprite->GetValue() : 0;
}
std::int32_t CPartsInspection::GetNumeralMode(std::int32_t part, std::int32_t state) {
    const CNumeralSprite* sprite = FindSprite<CNumeralSprite>(part, state, kSpriteKindNumeral);
    return sprite ? sprite->GetMode() : 0;
}
std::int32_t CPartsInspection::GetNumeralSpacing(std::int32_t part, std::int32_t state) {
    const CNumeralSprite* sprite = FindSprite<CNumeralSprite>(part, state, kSpriteKindNumeral);
    return sprite ? sprite->GetSpacing() : 0;
}
std::string CPartsInspection::GetNumeralCGName(std::int32_t part, std::int32_t state) {
    return IsKind(part, state, kSpriteKindNumeral) ? GetPartsNumeralCGName(FindPart(part), state)
                                                   : std::string();
}
// The state comes last here, after the output vector, unlike in the other getters. When the kind
// does not match, the && skips the reader and widths is not touched.
bool CPartsInspection::GetNumeralCGWidths(std::int32_t part, std::vector<std::int32_t>& widths,
                                          std::int32_t state) {
    return IsKind(part, state, kSpriteKindNumeral) && GetPartsNumeralCGWidths(FindPart(part), state, widths);
}

std::string CPartsInspection::GetFlatName(std::int32_t part, std::int32_t state) {
    const CFlatSprite* sprite = FindSprite<CFlatSprite>(part, state, kSpriteKindFlat);
    return sprite ? sprite->GetFlatName() : std::string();
}

bool CPartsInspection::IsFlatPlaybackEnd(std::int32_t part, std::int32_t state) {
    // The view's own query makes the slot a Flat slot; the kind test keeps
    // it from ever meeting another kind.
    CGUIPartsView* view = IsKind(part, state, kSpriteKindFlat) ? FindPartsView(part) : nullptr;
    // A missing part or another kind gives false as well, so false alone does not show that an
    // animation is still running.
    return view && view->IsFlatPlaybackEnd(state);
}

bool CPartsInspection::IsFlatStopped(std::int32_t part, std::int32_t state) {
    return IsKind(part, state, kSpriteKindFlat) && IsPartsFlatStopped(FindPart(part), state);
}

// The 0 for a part or kind that does not fit is chosen here; the reader's own answer, a -1
// included, is passed on unchanged.
std::int32_t CPartsInspection::GetFlatEndFrame(std::int32_t part, std::int32_t state) {
    return IsKind(part, state, kSpriteKindFlat) ? GetPartsFlatEndFrame(FindPart(part), state) : 0;
}

std::int32_t CPartsInspection::GetFlatCurrentFrame(std::int32_t part, std::int32_t state) {
    return IsKind(part, state, kSpriteKindFlat) ? GetPartsFlatCurrentFrame(FindPart(part), state) : 0;
}

std::string CPartsInspection::GetCGDetectionCGName(std::int32_t part, std::int32_t state) {
    return IsKind(part, state, kSpriteKindCGDetection) ? GetPartsCGDetectionCGName(FindPart(part), state)
                                                       : std::string();
}

std::int32_t CPartsInspection::GetCGTransformType(std::int32_t part, std::int32_t state) {
    return IsKind(part, state, kSpriteKindCG) ? GetPartsCGTransformType(FindPart(part), state) : 0;
}

// Reads the position stored in the part's own model. Nothing of a parent is added, so for a part
// with a parent this need not be its place on the screen.
std::int32_t CPartsInspection::GetX(std::int32_t part) {
    CGUIComponent* component = FindPart(part);
    return component ? static_cast<std::int32_t>(component->GetModel().m_x) : 0;
}

std::int32_t CPartsInspection::GetY(std::int32_t part) {
    CGUIComponent* component = FindPart(part);
    return component ? static_cast<std::int32_t>(component->GetModel().m_y) : 0;
}

// GetSizeOf works out both sizes and the height is dropped here. Asking for width and height
// separately therefore does the work twice, which for a 3D layer includes the viewport query.
std::int32_t CPartsInspection::GetWidth(std::int32_t part, std::int32_t state) {
    std::int32_t width = 0, height = 0;
    GetSizeOf(FindPart(part), state, width, height);
    return width;
}

std::int32_t CPartsInspection::GetHeight(std::int32_t part, std::int32_t state) {
    std::int32_t width = 0, height = 0;
    GetSizeOf(FindPart(part), state, width, height);
    return height;
}

// The fallback is -1 and not 0 because 0 passes as a plug-in number: LayerViewportOf turns away
// only negative ones.
std::int32_t CPartsInspection::GetLayerPluginNumber(std::int32_t part, std::int32_t state) {
    const C3DLayerSprite* sprite = FindSprite<C3DLayerSprite>(part, state, kSpriteKind3DLayer);
    return sprite ? sprite->GetPluginNumber() : -1;
}

// The zeros are written inside LayerViewportOf, which is entered only with a component; for a
// missing part viewport keeps the caller's values.
bool CPartsInspection::GetLayerViewport(std::int32_t part, std::int32_t state, std::int32_t viewport[4]) {
    CGUIComponent* component = FindPart(part);
    return component && LayerViewportOf(*component, state, viewport);
}

std::int32_t CPartsInspection::GetConstructionStepCount(std::int32_t part, std::int32_t state) {
    return IsKind(part, state, kSpriteKindConstruction) ? GetPartsConstructionStepCount(FindPart(part), state)
                                                        : 0;
}

bool CPartsInspection::GetConstructionStep(std::int32_t part, std::int32_t state, std::int32_t index,
                                           CConstructionStepValues& step) {
    const CConstructionSprite* sprite = FindSprite<CConstructionSprite>(part, state, kSpriteKindConstruction);
    // The index is checked against the sprite's own count: with four steps, 0 to 3 pass, while -1
    // and 4 return false and leave step untouched.
    if (!sprite || index < 0 || index >= sprite->GetStepCount())
        return false;
    step = CConstructionStepValues(sprite->GetStep(index));
    return true;
}

// The vector is not cleared here, so for a missing part it stays as passed in; GetSpriteNumber
// starts from a new, empty one.
void CPartsInspection::GetSpriteNumbers(std::int32_t part, std::int32_t state, std::vector<int>& numbers) {
    if (CGUIComponent* component = FindPart(part))
        component->GetSpriteNumbers(state, numbers);
}

}  // namespace partsengine
