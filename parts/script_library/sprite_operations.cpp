/*
 * Lets scripts fill and query the sprites in the state slots of a part. A call names a part and a
 * state; a finder turns them into the sprite of the kind the row needs, going through
 * GetPartsViewSlots, and the row's body then calls one or more members on it. Two tables share
 * these finders: operations read numbered call slots and often answer with a bool, while
 * sub-operations read and write elements of three script arrays. A null sprite covers a missing
 * part, view or slot alike, so each body tests for it before use. Numeral settings may need a
 * rebuild after the change.
 */
#include "parts/script_library/sprite_operations.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "foundation/text/string_wrapper.h"
#include "parts/sprites/cg_detection_sprite.h"
#include "parts/sprites/cg_sprite.h"
#include "parts/sprites/char_sprite_property.h"
#include "parts/part_tree/gui_component.h"
#include "parts/part_tree/gui_view.h"
#include "parts/sprites/h_gauge_sprite.h"
#include "parts/part_tree/ll_parts.h"
#include "parts/sprites/loop_cg_sprite.h"
#include "parts/sprites/numeral_sprite.h"
#include "parts/sprites/rectangle_detection_sprite.h"
#include "parts/script_library/part_operation.h"
#include "parts/script_library/text_style_slots.h"
#include "parts/sprites/text_sprite.h"
#include "parts/sprites/v_gauge_sprite.h"

namespace partsengine {

namespace {

using kolm3vm::CLibraryCall;
using Arrays = CSubOperationArrays;

// ---- The slot's sprite of the wanted kind ------------------------------------------

CCGSprite* CG(CGUIComponent* p, int state) {
    // The CG finder has its own body because it sets the slot's kind and fetches the sprite in two
    // steps, where the other kinds have a single getter on CLLParts.
    CLLParts* s = GetPartsViewSlots(p);
    // The state indexes the slots in both calls below, so it is checked before either of them.
    // With states 0 to 3, a state of 4 or -1 ends here with null.
    if (!s || state < 0 || state >= CLLParts::kStateCount)
        return nullptr;
    // The kind must be set before the fetch, otherwise the slot could still hold a sprite of
    // another kind. This happens for getters too, so reading a CG name can change what the slot
    // contains.
    s->SetSpriteKind(kSpriteKindCG, state);
    // The cast gives null both for an empty slot and for a sprite of another type, so callers need
    // just one test.
    return dynamic_cast<CCGSprite*>(s->GetSprite(state));
}

// One finder for the kinds whose getter on CLLParts takes the state and returns the sprite. The
// getter is a template argument, so every instantiation is a plain function of part and state that
// can itself be a template argument of a row body.
template <typename Sprite, Sprite* (CLLParts::*Get)(int)>
Sprite* SlotSprite(CGUIComponent* p, int state) {
    CLLParts* s = GetPartsViewSlots(p);
    // The state is passed on without a check, so the getter must answer null for a state that
    // names no slot.
    return s ? (s->*Get)(state) : nullptr;
}
// These are function pointers, so rows write Loop without an ampersand, while CG is a function and
// is written &CG.
constexpr auto Loop = &SlotSprite<CLoopCGSprite, &CLLParts::GetLoopCGSprite>;
constexpr auto TextSprite = &SlotSprite<CTextSprite, &CLLParts::GetTextSprite>;
constexpr auto HGauge = &SlotSprite<CHGaugeSprite, &CLLParts::GetHGaugeSprite>;
constexpr auto VGauge = &SlotSprite<CVGaugeSprite, &CLLParts::GetVGaugeSprite>;
constexpr auto Numeral = &SlotSprite<CNumeralSprite, &CLLParts::GetNumeralSprite>;
constexpr auto RectArea = &SlotSprite<CRectangleDetectionSprite, &CLLParts::GetRectangleDetectionSprite>;
constexpr auto CGArea = &SlotSprite<CCGDetectionSprite, &CLLParts::GetCGDetectionSprite>;

// Styles in operation 0's arrays: I1 font type, I2 size, I3-I5 colour, F0
// bold weight, I6-I8 edge colour, F1 edge width.
CCharSpriteProperty StyleFromElements(const Arrays& e) {
    // Reads up to element 8 of the integers and element 1 of the floats without checking lengths.
    // It relies on the row's counts (10 and 2 for sub-operation 124), which RunSubOperation
    // compares before it runs the body.
    const auto& i = e.m_ints;
    // The bold weight stands between the text colour and the edge colour in the argument list,
    // although it comes from the float array. Mixing up the order would still compile, since the
    // numbers convert to each other.
    return MakeTextStyle(*i[1], *i[2], *i[3], *i[4], *i[5], *e.m_floats[0], *i[6], *i[7], *i[8],
                         *e.m_floats[1]);
}

void StyleToElements(const CCharSpriteProperty& style, Arrays& e) {
    // The order has to mirror StyleFromElements, so that a style read by a script can be handed
    // back unchanged in the same elements.
    const int values[8] = {style.m_fontType, style.m_fontSize,    style.m_color.r,     style.m_color.g,
                           style.m_color.b,  style.m_edgeColor.r, style.m_edgeColor.g, style.m_edgeColor.b};
    // Element 0 holds the part, hence the shift by one: k = 2 puts red into element 3, and k = 5
    // puts the edge's red into element 6.
    for (int k = 0; k < 8; ++k)
        *e.m_ints[k + 1] = values[k];
    *e.m_floats[0] = style.m_boldWeight;
    *e.m_floats[1] = style.m_edgeWidth;
}

// Fills elements 1 to 4 and leaves 0 (the part) and 5 (the state) as the script set them, so the
// same array can be used for another call.
void RectToElements(const CPixelRect& rect, Arrays& e) {
    *e.m_ints[1] = rect.m_x;
    *e.m_ints[2] = rect.m_y;
    *e.m_ints[3] = rect.m_width;
    *e.m_ints[4] = rect.m_height;
}

// A numeral setter that compares, stores and rebuilds.
template <typename T, typename Get, typename Set>
void SetAndRebuild(CNumeralSprite& numeral, T value, Get get, Set set) {
    // An unchanged value ends here and saves the rebuild, so a script may set the same value
    // repeatedly at little cost.
    if ((numeral.*get)() == value)
        return;
    (numeral.*set)(value);
    // Rebuild comes after the store, so that it works with the new value.
    numeral.Rebuild();
}

// ---- Operation rows: the part's slot sprite of one kind (null: no part or
// no slot), the state in the slot after the values. A bool result is true
// whenever the sprite exists, unless the row's own call says otherwise ----

template <auto Slot, auto Set>
void SpriteSetInt(const CLibraryCall& a) {
    // With one value in slot 1, the state follows in slot 2. The sprite is looked up first, so the
    // slot takes on the wanted kind whatever the value is.
    auto* s = Slot(PartOf(a), a.Int(2));
    if (s)
        (s->*Set)(a.Int(1));
    a.SetBool(s != nullptr);
}
template <auto Slot, auto Set>
void SpriteSetFloat(const CLibraryCall& a) {
    auto* s = Slot(PartOf(a), a.Int(2));
    if (s)
        (s->*Set)(a.Float(1));
    a.SetBool(s != nullptr);
}
// Row 291 sets the numeral CG through this body, so its true says only that the numeral sprite
// exists. SpriteLoadCG, in contrast, reports what SetCG returned.
template <auto Slot, auto Set>
void SpriteSetText(const CLibraryCall& a) {
    auto* s = Slot(PartOf(a), a.Int(2));
    if (s)
        (s->*Set)(a.Text(1));
    a.SetBool(s != nullptr);
}
// Red, green and blue in slots 1 to 3.
template <auto Slot, auto Set>
void SpriteSetColor(const CLibraryCall& a) {
    // Three colour values push the state to slot 4.
    auto* s = Slot(PartOf(a), a.Int(4));
    if (s)
        (s->*Set)(a.Int(1), a.Int(2), a.Int(3));
    a.SetBool(s != nullptr);
}
// x, y, width and height in slots 1 to 4; true also when the sprite ignores
// the rectangle.
template <auto Slot>
void SpriteSetClipRect(const CLibraryCall& a) {
    // Four rectangle values push the state to slot 5. The sprite type needs no common base here:
    // any type with a SetClipRect that takes four integers fits.
    auto* s = Slot(PartOf(a), a.Int(5));
    if (s)
        s->SetClipRect(a.Int(1), a.Int(2), a.Int(3), a.Int(4));
    a.SetBool(s != nullptr);
}
// A CG name whose loading gives the result (false without the sprite).
template <auto Slot>
void SpriteLoadCG(const CLibraryCall& a) {
    auto* s = Slot(PartOf(a), a.Int(2));
    // The test for null comes first, so SetCG is not called without a sprite. False can thus mean
    // a missing sprite or a false from SetCG.
    a.SetBool(s && s->SetCG(a.Text(1)));
}
// Numerator and denominator in slots 1 and 2.
template <auto Slot>
void SpriteSetRate(const CLibraryCall& a) {
    auto* s = Slot(PartOf(a), a.Int(3));
    if (s) {
        // The two numbers are handed over separately rather than as a quotient: 3 of 10 arrives as
        // 3.0 and 10.0. Sub-operations 115 and 116 (119 and 120 for the vertical gauge) read them
        // separately too.
        s->SetNumerator(a.Float(1));
        s->SetDenominator(a.Float(2));
    }
    a.SetBool(s != nullptr);
}

// 41 rows for 262 to 302. The lambdas capture nothing and so convert to plain function pointers,
// which lets the table be a constant; a capture would break that.
constexpr std::array<kolm3vm::SLibraryFunction, 41> kOperations = {{
    {262, "SetPartsCG",
     [](const CLibraryCall& a) {
         // SetCG takes an extra integer from slot 2 here, so the state moves to slot 3 and
         // SpriteLoadCG does not fit.
         CCGSprite* s = CG(PartOf(a), a.Int(3));
         a.SetBool(s && s->SetCG(a.Text(1), a.Int(2)));
     }},
    {263, "GetPartsCGName",
     [](const CLibraryCall& a) {
         // Without the sprite this row does not write slot 1, unlike the text sub-operations,
         // which then give an empty text.
         if (CCGSprite* s = CG(PartOf(a), a.Int(2)))
             a.SetRefText(1, s->GetCGName());
     }},
    {264, "SetPartsCGClipRect", &SpriteSetClipRect<&CG>},
    {265, "SetPartsLoopCG",
     [](const CLibraryCall& a) {
         // The name and three integers fill slots 1 to 4, so the state is in slot 5. The result is
         // that of SetLoopCG, or false without a sprite.
         CLoopCGSprite* s = Loop(PartOf(a), a.Int(5));
         a.SetBool(s && s->SetLoopCG(a.Text(1), a.Int(2), a.Int(3), a.Int(4)));
     }},
    {266, "SetPartsLoopCGClipRect", &SpriteSetClipRect<Loop>},
    {267, "SetPartsText", &SpriteSetText<TextSprite, &CTextSprite::SetText>},
    {268, "AddPartsText", &SpriteSetText<TextSprite, &CTextSprite::AddText>},
    {269, "ErasePartsTextFirstLine",
     [](const CLibraryCall& a) {
         // There is no value to pass, so the state is already in slot 1.
         CTextSprite* s = TextSprite(PartOf(a), a.Int(1));
         if (s)
             s->EraseFirstLine();
         a.SetBool(s != nullptr);
     }},
    {270, "SetPartsTextClipRect", &SpriteSetClipRect<TextSprite>},
    {271, "SetPartsTextHighlight",
     [](const CLibraryCall& a) {
         // Five values come before the state in slot 6. The three highlight rows set no result, so
         // a script learns nothing from them about a missing sprite.
         if (CTextSprite* s = TextSprite(PartOf(a), a.Int(6)))
             s->SetHighlight(a.Int(1), a.Int(2), a.Int(3), a.Int(4), a.Int(5));
     }},
    {272, "AddPartsTextHighlight",
     [](const CLibraryCall& a) {
         if (CTextSprite* s = TextSprite(PartOf(a), a.Int(6)))
             s->AddHighlight(a.Int(1), a.Int(2), a.Int(3), a.Int(4), a.Int(5));
     }},
    {273, "ClearPartsTextHighlight",
     [](const CLibraryCall& a) {
         if (CTextSprite* s = TextSprite(PartOf(a), a.Int(1)))
             s->ClearHighlights();
     }},
    {274, "SetPartsTextSpaceAtLineBreak",
     [](const CLibraryCall& a) {
         CTextSprite* s = TextSprite(PartOf(a), a.Int(2));
         if (!s)
             return;
         const bool on = a.Bool(1);
         // Only a real change goes further, which spares a new layout when the flag is set to what
         // it already is.
         if (on != s->GetSpaceAtLineBreak()) {
             // The flag is stored before Relayout, so that the new layout follows it. An empty
             // text has no lines to break and is left alone.
             s->SetSpaceAtLineBreak(on);
             // Line breaks are cut when text is added: lay the text out again.
             if (!s->GetText().empty())
                 s->Relayout();
         }
     }},
    {275, "GetPartsTextSpaceAtLineBreak",
     [](const CLibraryCall& a) {
         // False stands both for the flag being off and for a missing sprite.
         CTextSprite* s = TextSprite(PartOf(a), a.Int(1));
         a.SetBool(s && s->GetSpaceAtLineBreak());
     }},
    {276, "SetPartsTextProperty",
     [](const CLibraryCall& a) {
         // A style takes ten values, slots 1 to 10, so the state is in slot 11.
         CTextSprite* s = TextSprite(PartOf(a), a.Int(11));
         if (s)
             s->SetCharSpriteProperty(StyleFromSlots(a, 1));
         a.SetBool(s != nullptr);
     }},
    {277, "SetPartsFontType", &SpriteSetInt<TextSprite, &CTextSprite::SetFontType>},
    {278, "SetPartsFontSize", &SpriteSetInt<TextSprite, &CTextSprite::SetFontSize>},
    {279, "SetPartsTextColor", &SpriteSetColor<TextSprite, &CTextSprite::SetTextColor>},
    {280, "SetPartsBoldWeight", &SpriteSetFloat<TextSprite, &CTextSprite::SetBoldWeight>},
    {281, "SetPartsEdgeColor", &SpriteSetColor<TextSprite, &CTextSprite::SetEdgeColor>},
    {282, "SetPartsEdgeWeight", &SpriteSetFloat<TextSprite, &CTextSprite::SetEdgeWeight>},
    {283, "SetPartsCharSpace", &SpriteSetInt<TextSprite, &CTextSprite::SetCharacterSpacing>},
    {284, "SetPartsLineSpace", &SpriteSetInt<TextSprite, &CTextSprite::SetLineSpacing>},
    {285, "SetPartsHGaugeCG", &SpriteLoadCG<HGauge>},
    {286, "SetPartsHGaugeRate", &SpriteSetRate<HGauge>},
    {287, "SetPartsVGaugeCG", &SpriteLoadCG<VGauge>},
    {288, "SetPartsVGaugeRate", &SpriteSetRate<VGauge>},
    {289, "SetPartsHGaugeClipRect", &SpriteSetClipRect<HGauge>},
    {290, "SetPartsVGaugeClipRect", &SpriteSetClipRect<VGauge>},
    {291, "SetPartsNumeralCG", &SpriteSetText<Numeral, &CNumeralSprite::SetCG>},
    // The twelve widths are collected in slot order before the part is asked.
    {292, "SetPartsNumeralCutCG",
     [](const CLibraryCall& a) {
         CNumeralSprite* s = Numeral(PartOf(a), a.Int(14));
         std::vector<int> widths;
         // Width k is in slot 2 + k: the first in slot 2, the twelfth in slot 13. The state in
         // slot 14 depends on this count, so a different kCellCount would need another state slot.
         for (int k = 0; k < CNumeralSprite::kCellCount; ++k)
             widths.push_back(a.Int(2 + k));
         if (s)
             s->SetCutCG(a.Text(1), widths);
         a.SetBool(s != nullptr);
     }},
    // The style first (a rebuild in font mode), the full-width flag second.
    {293, "SetPartsNumeralFont",
     [](const CLibraryCall& a) {
         // The style fills slots 1 to 10 and the full-width flag slot 11, which leaves slot 12 for
         // the state.
         CNumeralSprite* s = Numeral(PartOf(a), a.Int(12));
         if (s) {
             s->SetFont(StyleFromSlots(a, 1));
             // This adds a rebuild of its own only when the flag differs from the stored one.
             SetAndRebuild(*s, a.Bool(11), &CNumeralSprite::GetFullWidth, &CNumeralSprite::SetFullWidth);
         }
         a.SetBool(s != nullptr);
     }},
    {294, "SetPartsNumeralValue",
     [](const CLibraryCall& a) {
         CNumeralSprite* s = Numeral(PartOf(a), a.Int(2));
         if (s) {
             // The value is stored and rebuilt without a comparison, so setting the same number
             // again also rebuilds, unlike the comma and spacing rows.
             s->SetValue(a.Int(1));
             s->Rebuild();
         }
         a.SetBool(s != nullptr);
     }},
    {295, "SetPartsNumeralShowComma",
     [](const CLibraryCall& a) {
         CNumeralSprite* s = Numeral(PartOf(a), a.Int(2));
         if (s)
             SetAndRebuild(*s, a.Bool(1), &CNumeralSprite::GetCommaFlag, &CNumeralSprite::SetCommaFlag);
         a.SetBool(s != nullptr);
     }},
    {296, "SetPartsNumeralSpace",
     [](const CLibraryCall& a) {
         CNumeralSprite* s = Numeral(PartOf(a), a.Int(2));
         if (s)
             SetAndRebuild(*s, a.Int(1), &CNumeralSprite::GetSpacing, &CNumeralSprite::SetSpacing);
         a.SetBool(s != nullptr);
     }},
    {297, "SetPartsNumeralLength",
     [](const CLibraryCall& a) {
         CNumeralSprite* s = Numeral(PartOf(a), a.Int(2));
         // The answer comes from SetDigitCount itself, and this row calls no Rebuild of its own.
         a.SetBool(s && s->SetDigitCount(a.Int(1)));
     }},
    {298, "SetPartsNumeralClipRect", &SpriteSetClipRect<Numeral>},
    {299, "SetPartsRectangleDetectionSize",
     [](const CLibraryCall& a) {
         // The script passes two integers and the sprite takes floats, hence the casts. The state
         // follows in slot 3.
         CRectangleDetectionSprite* s = RectArea(PartOf(a), a.Int(3));
         if (s)
             s->SetRectangle(static_cast<float>(a.Int(1)), static_cast<float>(a.Int(2)));
         a.SetBool(s != nullptr);
     }},
    {300, "SetPartsRectangleDetectionClipRect", &SpriteSetClipRect<RectArea>},
    {301, "SetPartsCGDetection", &SpriteLoadCG<CGArea>},
    {302, "SetPartsCGDetectionClipRect", &SpriteSetClipRect<CGArea>},
}};

// ---- Sub-operation rows: the sprite of the state in I1 (I5 for a clip
// rectangle), an output into I2, F0 or S0 (I1 to I4 for a rectangle) that
// gets 0 or an empty text without the sprite; a rectangle is then left as
// it was ----

template <auto Slot, auto Get>
void SpriteIntOut(Arrays& e) {
    auto* s = Slot(PartOf(e), IntAt(e, 1));
    // Also serves getters that return a bool, such as GetFullWidth: the script then receives 1 or
    // 0.
    IntAt(e, 2) = s ? (s->*Get)() : 0;
}
template <auto Slot, auto Get>
void SpriteFloatOut(Arrays& e) {
    auto* s = Slot(PartOf(e), IntAt(e, 1));
    *e.m_floats[0] = s ? (s->*Get)() : 0.0f;
}
template <auto Slot, auto Get>
void SpriteTextOut(Arrays& e) {
    auto* s = Slot(PartOf(e), IntAt(e, 1));
    // A null string element is skipped. The temporary std::string lives until the end of the whole
    // statement, so the pointer from c_str() is still valid while Set runs.
    if (IString* out = e.m_strings[0])
        out->Set(s ? std::string((s->*Get)()).c_str() : "");
}
template <auto Slot>
void SpriteClipRectOut(Arrays& e) {
    if (auto* s = Slot(PartOf(e), IntAt(e, 5)))
        RectToElements(s->GetClipRect(), e);
}
// The style into I1 to I8, F0 and F1; all zero without the sprite.
template <auto Slot, auto Get>
void SpriteStyleOut(Arrays& e) {
    // The eight style integers occupy elements 1 to 8, so the state is in element 9 and the rows
    // name 10 integers and 2 floats.
    if (auto* s = Slot(PartOf(e), IntAt(e, 9)))
        StyleToElements((s->*Get)(), e);
    else
        StyleToElements(CCharSpriteProperty(0, 0, 0, 0, 0, 0.0f, 0.0f, 0, 0, 0), e);
}

// The three counts after each name are the least lengths of the integer, float and string arrays.
// They must cover the highest element the body touches, because the bodies do not check: a clip
// rectangle needs 6 integers, for the part, four values and the state in element 5. The 41 rows
// are 102 to 141 plus 144.
constexpr std::array<SSubOperation, 41> kSubOperations = {{
    {102, "GetPartsCGTransformType", 3, 0, 0, &SpriteIntOut<&CG, &CCGSprite::GetTransform>},
    {103, "GetPartsCGClipRect", 6, 0, 0, &SpriteClipRectOut<&CG>},
    {104, "GetPartsLoopCGClipRect", 6, 0, 0, &SpriteClipRectOut<Loop>},
    {105, "GetPartsLoopCGPattern", 2, 0, 1, &SpriteTextOut<Loop, &CLoopCGSprite::GetPattern>},
    {106, "GetPartsLoopCGFirst", 3, 0, 0, &SpriteIntOut<Loop, &CLoopCGSprite::GetFirst>},
    {107, "GetPartsLoopCGCount", 3, 0, 0, &SpriteIntOut<Loop, &CLoopCGSprite::GetCount>},
    {108, "GetPartsLoopCGFrameTime", 3, 0, 0, &SpriteIntOut<Loop, &CLoopCGSprite::GetTimePerFrame>},
    {109, "GetPartsText", 2, 0, 1, &SpriteTextOut<TextSprite, &CTextSprite::GetText>},
    {110, "GetPartsTextClipRect", 6, 0, 0, &SpriteClipRectOut<TextSprite>},
    {111, "GetPartsTextStyle", 10, 2, 0, &SpriteStyleOut<TextSprite, &CTextSprite::GetCharSpriteProperty>},
    {112, "GetPartsCharSpace", 3, 0, 0, &SpriteIntOut<TextSprite, &CTextSprite::GetCharacterSpacing>},
    {113, "GetPartsLineSpace", 3, 0, 0, &SpriteIntOut<TextSprite, &CTextSprite::GetLineSpacing>},
    {114, "GetPartsHGaugeCGName", 2, 0, 1, &SpriteTextOut<HGauge, &CHGaugeSprite::GetCGName>},
    {115, "GetPartsHGaugeNumerator", 2, 1, 0, &SpriteFloatOut<HGauge, &CHGaugeSprite::GetNumerator>},
    {116, "GetPartsHGaugeDenominator", 2, 1, 0, &SpriteFloatOut<HGauge, &CHGaugeSprite::GetDenominator>},
    {117, "GetPartsHGaugeClipRect", 6, 0, 0, &SpriteClipRectOut<HGauge>},
    {118, "GetPartsVGaugeCGName", 2, 0, 1, &SpriteTextOut<VGauge, &CVGaugeSprite::GetCGName>},
    {119, "GetPartsVGaugeNumerator", 2, 1, 0, &SpriteFloatOut<VGauge, &CVGaugeSprite::GetNumerator>},
    {120, "GetPartsVGaugeDenominator", 2, 1, 0, &SpriteFloatOut<VGauge, &CVGaugeSprite::GetDenominator>},
    {121, "GetPartsVGaugeClipRect", 6, 0, 0, &SpriteClipRectOut<VGauge>},
    {122, "GetPartsNumeralCGName", 2, 0, 1, &SpriteTextOut<Numeral, &CNumeralSprite::GetCGName>},
    {123, "GetPartsNumeralCellWidths", 14, 0, 0,
     [](Arrays& e) {
         // Twelve widths go to elements 1 to 12, so the state is in element 13 and the row asks
         // for 14 integers.
         CNumeralSprite* s = Numeral(PartOf(e), IntAt(e, 13));
         for (int k = 0; k < CNumeralSprite::kCellCount; ++k)
             IntAt(e, k + 1) = s ? s->GetCellWidths()[static_cast<std::size_t>(k)] : 0;
     }},
    {124, "SetPartsNumeralFontStyle", 10, 2, 0,
     [](Arrays& e) {
         // Sets the style alone; the full-width flag, which operation 293 sets in the same call,
         // has its own sub-operation 126.
         if (CNumeralSprite* s = Numeral(PartOf(e), IntAt(e, 9)))
             s->SetFont(StyleFromElements(e));
     }},
    {125, "GetPartsNumeralFont", 10, 2, 0, &SpriteStyleOut<Numeral, &CNumeralSprite::GetFont>},
    // Only the value 1 turns the flag on.
    {126, "SetPartsNumeralFullWidth", 3, 0, 0,
     [](Arrays& e) {
         // In the numeral setters with one value, the value is in element 1 and the state in
         // element 2. The matching getters have it the other way round: state in 1, output in 2.
         if (CNumeralSprite* s = Numeral(PartOf(e), IntAt(e, 2)))
             SetAndRebuild(*s, IntAt(e, 1) == 1, &CNumeralSprite::GetFullWidth, &CNumeralSprite::SetFullWidth);
     }},
    {127, "GetPartsNumeralFullWidth", 3, 0, 0, &SpriteIntOut<Numeral, &CNumeralSprite::GetFullWidth>},
    {128, "GetPartsNumeralValue", 3, 0, 0, &SpriteIntOut<Numeral, &CNumeralSprite::GetValue>},
    {129, "GetPartsNumeralShowComma", 3, 0, 0, &SpriteIntOut<Numeral, &CNumeralSprite::GetCommaFlag>},
    {130, "GetPartsNumeralSpace", 3, 0, 0, &SpriteIntOut<Numeral, &CNumeralSprite::GetSpacing>},
    {131, "GetPartsNumeralLength", 3, 0, 0, &SpriteIntOut<Numeral, &CNumeralSprite::GetDigitCount>},
    {132, "GetPartsNumeralClipRect", 6, 0, 0, &SpriteClipRectOut<Numeral>},
    {133, "SetPartsNumeralMode", 3, 0, 0,
     [](Arrays& e) {
         if (CNumeralSprite* s = Numeral(PartOf(e), IntAt(e, 2)))
             s->SetMode(IntAt(e, 1));
     }},
    {134, "GetPartsNumeralMode", 3, 0, 0, &SpriteIntOut<Numeral, &CNumeralSprite::GetMode>},
    {135, "SetPartsNumeralShowZero", 3, 0, 0,
     [](Arrays& e) {
         // Any value but 0 turns this flag on, so 2 means on here, while 2 turns the full-width
         // flag of 126 off.
         if (CNumeralSprite* s = Numeral(PartOf(e), IntAt(e, 2)))
             s->SetZeroDisplay(IntAt(e, 1) != 0);
     }},
    {136, "GetPartsNumeralShowZero", 3, 0, 0, &SpriteIntOut<Numeral, &CNumeralSprite::GetZeroDisplay>},
    {137, "GetPartsRectangleDetectionClipRect", 6, 0, 0, &SpriteClipRectOut<RectArea>},
    {138, "SetPartsRectangleDetectionPoints", 10, 0, 0,
     [](Arrays& e) {
         // Eight coordinates in elements 1 to 8 put the state in element 9.
         if (CRectangleDetectionSprite* s = RectArea(PartOf(e), IntAt(e, 9))) {
             auto f = [&](int k) { return static_cast<float>(IntAt(e, k)); };
             s->SetQuad(f(1), f(2), f(3), f(4), f(5), f(6), f(7), f(8));
         }
     }},
    {139, "GetPartsRectangleDetectionPoints", 10, 0, 0,
     [](Arrays& e) {
         CRectangleDetectionSprite* s = RectArea(PartOf(e), IntAt(e, 9));
         // The corners are floats, and the cast drops the fraction towards zero: 12.7 becomes 12
         // and -0.5 becomes 0. Without the sprite all eight elements become 0 instead of keeping
         // their old contents.
         for (int k = 0; k < 8; ++k)
             IntAt(e, k + 1) = s ? static_cast<int>(s->GetCorners()[k]) : 0;
     }},
    {140, "GetPartsCGDetectionCGName", 2, 0, 1, &SpriteTextOut<CGArea, &CCGDetectionSprite::GetCGName>},
    {141, "GetPartsCGDetectionClipRect", 6, 0, 0, &SpriteClipRectOut<CGArea>},
    // A second number for 137.
    {144, "GetPartsRectangleDetectionClipRect", 6, 0, 0, &SpriteClipRectOut<RectArea>},
}};

}  // namespace

// Every finder above starts here, so this is where a part gets its parts view, for getters as well
// as setters. It stands outside the unnamed namespace because the header offers it to other code.
CLLParts* GetPartsViewSlots(CGUIComponent* part) {
    CGUIView* view = part ? part->MakePartsView() : nullptr;
    return view ? view->GetLLParts() : nullptr;
}

std::span<const kolm3vm::SLibraryFunction> SpriteOperations() {
    return kOperations;
}

// RunSubOperation looks a number up in a table of such rows; one that the table lacks, such as 142
// or 143 among these rows, runs nothing and still returns 1.
std::span<const SSubOperation> SpriteSubOperations() {
    return kSubOperations;
}

}  // namespace partsengine
