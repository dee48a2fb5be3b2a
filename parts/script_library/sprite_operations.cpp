#include "parts/script_library/sprite_operations.h"

#include <algorithm>

#include "foundation/string_wrapper.h"
#include "parts/cg_detection_sprite.h"
#include "parts/cg_sprite.h"
#include "parts/char_sprite_property.h"
#include "parts/gui_component.h"
#include "parts/gui_view.h"
#include "parts/h_gauge_sprite.h"
#include "parts/ll_parts.h"
#include "parts/loop_cg_sprite.h"
#include "parts/numeral_sprite.h"
#include "parts/rectangle_detection_sprite.h"
#include "parts/script_library/hll_arguments.h"
#include "parts/text_sprite.h"
#include "parts/v_gauge_sprite.h"

namespace partsengine {

namespace {

using Args = CHLLArguments;
using Elements = CSubOperationArrays;

// ---- The slot's sprite of the wanted kind ------------------------------------------

CCGSprite* CG(CGUIComponent* p, int state) {
    CLLParts* s = GetPartsViewSlots(p);
    if (!s || state < 0 || state >= CLLParts::kStateCount)
        return nullptr;
    s->SetSpriteKind(kSpriteKindCG, state);
    return dynamic_cast<CCGSprite*>(s->GetSprite(state));
}

#define PE_SPRITE_GETTER(Name, Type, Getter)   \
    Type* Name(CGUIComponent* p, int state) {  \
        CLLParts* s = GetPartsViewSlots(p);    \
        return s ? s->Getter(state) : nullptr; \
    }
PE_SPRITE_GETTER(Loop, CLoopCGSprite, GetLoopCGSprite)
PE_SPRITE_GETTER(TextSprite, CTextSprite, GetTextSprite)
PE_SPRITE_GETTER(HGauge, CHGaugeSprite, GetHGaugeSprite)
PE_SPRITE_GETTER(VGauge, CVGaugeSprite, GetVGaugeSprite)
PE_SPRITE_GETTER(Numeral, CNumeralSprite, GetNumeralSprite)
PE_SPRITE_GETTER(RectArea, CRectangleDetectionSprite, GetRectangleDetectionSprite)
PE_SPRITE_GETTER(CGArea, CCGDetectionSprite, GetCGDetectionSprite)
#undef PE_SPRITE_GETTER

CCharSpriteProperty StyleFromSlots(const Args& a, int first) {
    return MakeTextStyle(a.Int(first), a.Int(first + 1), a.Int(first + 2), a.Int(first + 3), a.Int(first + 4),
                         a.Float(first + 5), a.Int(first + 6), a.Int(first + 7), a.Int(first + 8),
                         a.Float(first + 9));
}

// Styles in operation 0's arrays: I1 font type, I2 size, I3-I5 colour, F0
// bold weight, I6-I8 edge colour, F1 edge width.
CCharSpriteProperty StyleFromElements(const Elements& e) {
    const auto& i = e.m_ints;
    return MakeTextStyle(*i[1], *i[2], *i[3], *i[4], *i[5], *e.m_floats[0], *i[6], *i[7], *i[8],
                         *e.m_floats[1]);
}

void StyleToElements(const CCharSpriteProperty& style, Elements& e) {
    const int values[8] = {style.m_fontType, style.m_fontSize,    style.m_color.r,     style.m_color.g,
                           style.m_color.b,  style.m_edgeColor.r, style.m_edgeColor.g, style.m_edgeColor.b};
    for (int k = 0; k < 8; ++k)
        *e.m_ints[k + 1] = values[k];
    *e.m_floats[0] = style.m_boldWeight;
    *e.m_floats[1] = style.m_edgeWidth;
}

void RectToElements(const CRect& rect, Elements& e) {
    *e.m_ints[1] = rect.m_x;
    *e.m_ints[2] = rect.m_y;
    *e.m_ints[3] = rect.m_width;
    *e.m_ints[4] = rect.m_height;
}

// A numeral setter that compares, stores and rebuilds.
template <typename T, typename Get, typename Set>
void SetAndRebuild(CNumeralSprite& numeral, T value, Get get, Set set) {
    if ((numeral.*get)() == value)
        return;
    (numeral.*set)(value);
    numeral.Rebuild();
}

// Operation rows: a body given the sprite of its kind (null: no part or no
// slot) with the state in slot `state`. A bool result is true whenever the
// sprite exists, unless the row's own call says otherwise.
#define PE_OP(number, Getter, state, body)            \
    {                                                 \
        number, [](CGUIComponent* p, const Args& a) { \
            auto* s = Getter(p, a.Int(state));        \
            body;                                     \
        }                                             \
    }
#define PE_TRUE(number, Getter, state, call) \
    PE_OP(number, Getter, state, {           \
        if (s)                               \
            call;                            \
        a.SetResultBool(s != nullptr);       \
    })
#define PE_DO(number, Getter, state, call) \
    PE_OP(number, Getter, state, {         \
        if (s)                             \
            call;                          \
    })

const std::vector<SPartOperationRow> kOperations = {
    PE_OP(262, CG, 3, a.SetResultBool(s && s->SetCG(a.Text(1), a.Int(2)))),
    PE_DO(263, CG, 2, a.SetRefText(1, s->GetCGName())),
    PE_TRUE(264, CG, 5, s->SetClipRect(a.Int(1), a.Int(2), a.Int(3), a.Int(4))),
    PE_OP(265, Loop, 5, a.SetResultBool(s && s->SetLoopCG(a.Text(1), a.Int(2), a.Int(3), a.Int(4)))),
    PE_TRUE(266, Loop, 5, s->SetClipRect(a.Int(1), a.Int(2), a.Int(3), a.Int(4))),
    PE_TRUE(267, TextSprite, 2, s->SetText(a.Text(1))),
    PE_TRUE(268, TextSprite, 2, s->AddText(a.Text(1))),
    PE_TRUE(269, TextSprite, 1, s->EraseFirstLine()),
    PE_TRUE(270, TextSprite, 5, s->SetClipRect(a.Int(1), a.Int(2), a.Int(3), a.Int(4))),
    PE_DO(271, TextSprite, 6, s->SetHighlight(a.Int(1), a.Int(2), a.Int(3), a.Int(4), a.Int(5))),
    PE_DO(272, TextSprite, 6, s->AddHighlight(a.Int(1), a.Int(2), a.Int(3), a.Int(4), a.Int(5))),
    PE_DO(273, TextSprite, 1, s->ClearHighlights()),
    PE_DO(274, TextSprite, 2,
          {
              const bool on = a.Bool(1);
              if (on != s->GetSpaceAtLineBreak()) {
                  s->SetSpaceAtLineBreak(on);
                  // Line breaks are cut when text is added: lay the text out again.
                  if (!s->GetText().empty())
                      s->Relayout();
              }
          }),
    PE_OP(275, TextSprite, 1, a.SetResultBool(s && s->GetSpaceAtLineBreak())),
    PE_TRUE(276, TextSprite, 11, s->SetCharSpriteProperty(StyleFromSlots(a, 1))),
    PE_TRUE(277, TextSprite, 2, s->SetFontType(a.Int(1))),
    PE_TRUE(278, TextSprite, 2, s->SetFontSize(a.Int(1))),
    PE_TRUE(279, TextSprite, 4, s->SetTextColor(a.Int(1), a.Int(2), a.Int(3))),
    PE_TRUE(280, TextSprite, 2, s->SetBoldWeight(a.Float(1))),
    PE_TRUE(281, TextSprite, 4, s->SetEdgeColor(a.Int(1), a.Int(2), a.Int(3))),
    PE_TRUE(282, TextSprite, 2, s->SetEdgeWeight(a.Float(1))),
    PE_TRUE(283, TextSprite, 2, s->SetCharacterSpacing(a.Int(1))),
    PE_TRUE(284, TextSprite, 2, s->SetLineSpacing(a.Int(1))),
    PE_OP(285, HGauge, 2, a.SetResultBool(s && s->SetCG(a.Text(1)))),
    PE_TRUE(286, HGauge, 3, (s->SetNumerator(a.Float(1)), s->SetDenominator(a.Float(2)))),
    PE_OP(287, VGauge, 2, a.SetResultBool(s && s->SetCG(a.Text(1)))),
    PE_TRUE(288, VGauge, 3, (s->SetNumerator(a.Float(1)), s->SetDenominator(a.Float(2)))),
    PE_TRUE(289, HGauge, 5, s->SetClipRect(a.Int(1), a.Int(2), a.Int(3), a.Int(4))),
    PE_TRUE(290, VGauge, 5, s->SetClipRect(a.Int(1), a.Int(2), a.Int(3), a.Int(4))),
    PE_TRUE(291, Numeral, 2, s->SetCG(a.Text(1))),
    // The twelve widths are collected in slot order before the part is asked.
    PE_OP(292, Numeral, 14,
          {
              std::vector<int> widths;
              for (int k = 0; k < CNumeralSprite::kCellCount; ++k)
                  widths.push_back(a.Int(2 + k));
              if (s)
                  s->SetCutCG(a.Text(1), widths);
              a.SetResultBool(s != nullptr);
          }),
    // The style first (a rebuild in font mode), the full-width flag second.
    PE_TRUE(293, Numeral, 12,
            (s->SetFont(StyleFromSlots(a, 1)),
             SetAndRebuild(*s, a.Bool(11), &CNumeralSprite::GetFullWidth, &CNumeralSprite::SetFullWidth))),
    PE_TRUE(294, Numeral, 2, (s->SetValue(a.Int(1)), s->Rebuild())),
    PE_TRUE(295, Numeral, 2,
            SetAndRebuild(*s, a.Bool(1), &CNumeralSprite::GetCommaFlag, &CNumeralSprite::SetCommaFlag)),
    PE_TRUE(296, Numeral, 2,
            SetAndRebuild(*s, a.Int(1), &CNumeralSprite::GetSpacing, &CNumeralSprite::SetSpacing)),
    PE_OP(297, Numeral, 2, a.SetResultBool(s && s->SetDigitCount(a.Int(1)))),
    PE_TRUE(298, Numeral, 5, s->SetClipRect(a.Int(1), a.Int(2), a.Int(3), a.Int(4))),
    PE_TRUE(299, RectArea, 3, s->SetRectangle(static_cast<float>(a.Int(1)), static_cast<float>(a.Int(2)))),
    PE_TRUE(300, RectArea, 5, s->SetClipRect(a.Int(1), a.Int(2), a.Int(3), a.Int(4))),
    PE_OP(301, CGArea, 2, a.SetResultBool(s && s->SetCG(a.Text(1)))),
    PE_TRUE(302, CGArea, 5, s->SetClipRect(a.Int(1), a.Int(2), a.Int(3), a.Int(4))),
};

#undef PE_OP
#undef PE_TRUE
#undef PE_DO

// ---- Sub-operations ----------------------------------------------------------------

// A sub-operation row: ints, floats and strings it needs, the element of the
// state, and a body given the sprite (null: no part or no slot).
#define PE_SUB(number, ints, floats, strings, Getter, state, body)         \
    {                                                                      \
        number, ints, floats, strings, [](CGUIComponent* p, Elements& e) { \
            auto* s = Getter(p, *e.m_ints[state]);                         \
            body;                                                          \
        }                                                                  \
    }
// An int output into I2, 0 without a sprite.
#define PE_SUB_INT(number, Getter, expr) PE_SUB(number, 3, 0, 0, Getter, 1, *e.m_ints[2] = s ? (expr) : 0)
#define PE_SUB_FLOAT(number, Getter, expr) \
    PE_SUB(number, 2, 1, 0, Getter, 1, *e.m_floats[0] = s ? (expr) : 0.0f)
// A text output into S0, empty without a sprite.
#define PE_SUB_TEXT(number, Getter, expr)                            \
    PE_SUB(number, 2, 0, 1, Getter, 1, {                             \
        if (e.m_strings[0])                                          \
            e.m_strings[0]->Set(s ? std::string(expr).c_str() : ""); \
    })
// A clip rectangle into I1-I4 with the state in I5; left as it was without a sprite.
#define PE_SUB_RECT(number, Getter) \
    PE_SUB(number, 6, 0, 0, Getter, 5, if (s) RectToElements(s->GetClipRect(), e))

const std::vector<SPartSubOperationRow> kSubOperations = {
    PE_SUB_INT(102, CG, s->GetTransform()),
    PE_SUB_RECT(103, CG),
    PE_SUB_RECT(104, Loop),
    PE_SUB_TEXT(105, Loop, s->GetPattern()),
    PE_SUB_INT(106, Loop, s->GetFirst()),
    PE_SUB_INT(107, Loop, s->GetCount()),
    PE_SUB_INT(108, Loop, s->GetTimePerFrame()),
    PE_SUB_TEXT(109, TextSprite, s->GetText()),
    PE_SUB_RECT(110, TextSprite),
    PE_SUB(111, 10, 2, 0, TextSprite, 9,
           {
               if (s)
                   StyleToElements(s->GetCharSpriteProperty(), e);
               else
                   StyleToElements(CCharSpriteProperty(0, 0, 0, 0, 0, 0.0f, 0.0f, 0, 0, 0), e);
           }),
    PE_SUB_INT(112, TextSprite, s->GetCharacterSpacing()),
    PE_SUB_INT(113, TextSprite, s->GetLineSpacing()),
    PE_SUB_TEXT(114, HGauge, s->GetCGName()),
    PE_SUB_FLOAT(115, HGauge, s->GetNumerator()),
    PE_SUB_FLOAT(116, HGauge, s->GetDenominator()),
    PE_SUB_RECT(117, HGauge),
    PE_SUB_TEXT(118, VGauge, s->GetCGName()),
    PE_SUB_FLOAT(119, VGauge, s->GetNumerator()),
    PE_SUB_FLOAT(120, VGauge, s->GetDenominator()),
    PE_SUB_RECT(121, VGauge),
    PE_SUB_TEXT(122, Numeral, s->GetCGName()),
    PE_SUB(123, 14, 0, 0, Numeral, 13,
           {
               for (int k = 0; k < CNumeralSprite::kCellCount; ++k)
                   *e.m_ints[k + 1] = s ? s->GetCellWidths()[static_cast<std::size_t>(k)] : 0;
           }),
    PE_SUB(124, 10, 2, 0, Numeral, 9, if (s) s->SetFont(StyleFromElements(e))),
    PE_SUB(125, 10, 2, 0, Numeral, 9,
           {
               if (s)
                   StyleToElements(s->GetFont(), e);
               else
                   StyleToElements(CCharSpriteProperty(0, 0, 0, 0, 0, 0.0f, 0.0f, 0, 0, 0), e);
           }),
    // Only the value 1 turns the flag on.
    PE_SUB(126, 3, 0, 0, Numeral, 2,
           if (s) SetAndRebuild(*s, *e.m_ints[1] == 1, &CNumeralSprite::GetFullWidth,
                                &CNumeralSprite::SetFullWidth)),
    PE_SUB_INT(127, Numeral, s->GetFullWidth() ? 1 : 0),
    PE_SUB_INT(128, Numeral, s->GetValue()),
    PE_SUB_INT(129, Numeral, s->GetCommaFlag() ? 1 : 0),
    PE_SUB_INT(130, Numeral, s->GetSpacing()),
    PE_SUB_INT(131, Numeral, s->GetDigitCount()),
    PE_SUB_RECT(132, Numeral),
    PE_SUB(133, 3, 0, 0, Numeral, 2, if (s) s->SetMode(*e.m_ints[1])),
    PE_SUB_INT(134, Numeral, s->GetMode()),
    PE_SUB(135, 3, 0, 0, Numeral, 2, if (s) s->SetZeroDisplay(*e.m_ints[1] != 0)),
    PE_SUB_INT(136, Numeral, s->GetZeroDisplay() ? 1 : 0),
    PE_SUB_RECT(137, RectArea),
    PE_SUB(138, 10, 0, 0, RectArea, 9,
           {
               if (s) {
                   const auto& i = e.m_ints;
                   auto f = [&](int k) { return static_cast<float>(*i[k]); };
                   s->SetQuad(f(1), f(2), f(3), f(4), f(5), f(6), f(7), f(8));
               }
           }),
    PE_SUB(139, 10, 0, 0, RectArea, 9,
           {
               for (int k = 0; k < 8; ++k)
                   *e.m_ints[k + 1] = s ? static_cast<int>(s->GetCorners()[k]) : 0;
           }),
    PE_SUB_TEXT(140, CGArea, s->GetCGName()),
    PE_SUB_RECT(141, CGArea),
    // A second number for 137.
    PE_SUB_RECT(144, RectArea),
};

#undef PE_SUB
#undef PE_SUB_INT
#undef PE_SUB_FLOAT
#undef PE_SUB_TEXT
#undef PE_SUB_RECT

}  // namespace

CLLParts* GetPartsViewSlots(CGUIComponent* part) {
    CGUIView* view = part ? part->MakePartsView() : nullptr;
    return view ? view->GetLLParts() : nullptr;
}

CCharSpriteProperty MakeTextStyle(int fontType, int size, int r, int g, int b, float bold, int edgeR,
                                  int edgeG, int edgeB, float edgeWidth) {
    return CCharSpriteProperty(fontType, size, r, g, b, bold, edgeWidth, edgeR, edgeG, edgeB);
}

const std::vector<SPartOperationRow>& GetSpriteOperations() {
    return kOperations;
}

const std::vector<SPartSubOperationRow>& GetSpriteSubOperations() {
    return kSubOperations;
}

}  // namespace partsengine
