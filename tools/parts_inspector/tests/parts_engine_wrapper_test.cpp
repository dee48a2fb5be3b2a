#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "main_system/main_system.h"
#include "parts/engine_state_image.h"
#include "parts/gui_component.h"
#include "parts/gui_engine.h"
#include "parts/gui_view_factory.h"
#include "parts/h_gauge_sprite.h"
#include "parts/ll_parts.h"
#include "parts/loop_cg_sprite.h"
#include "parts/numeral_sprite.h"
#include "parts/sound_manager.h"
#include "parts/tests/gui_fixture.h"
#include "parts/tests/int_array.h"
#include "parts/text_sprite.h"
#include "parts/v_gauge_sprite.h"
#include "parts/widgets/gui_parts_view.h"
#include "tools/parts_inspector/parts_engine_wrapper.h"

namespace {

using namespace partsengine;
using dpparts::CPartsEngineWrapper;
using dpparts::CTextStyleValues;

enum : int {
    kCheckBoxPart = 1,
    kLoopPart = 2,
    kTextPart = 3,
    kHGaugePart = 4,
    kVGaugePart = 5,
    kNumeralPart = 6,
    kRectanglePart = 7,
    kEmptyPart = 8,
    kMissingPart = 9,
};

// A scene on the global engine: one widget part and one part per sprite kind
// that can be filled without pictures, each kind in slot 1.
class PartsEngineWrapperTest : public ::testing::Test {
protected:
    void SetUp() override {
        CGUIViewFactory::Register(kViewCheckBox,
                                  [](CGUIComponent* part, CGUIComponentList*, CGUIController*) {
                                      return new partstest::CFakeView(kViewCheckBox, part);
                                  });
        CGUIPartsView::Register();
        ASSERT_TRUE(Create());
        Stack().Init(nullptr, nullptr, nullptr, nullptr, &m_sounds);

        Stack().Get(kCheckBoxPart)->MakeCheckBoxView();

        CLoopCGSprite* loop = Slots(kLoopPart)->GetLoopCGSprite(1);
        // Frames need pictures; an empty series still keeps its interval.
        ASSERT_TRUE(loop->SetLoopCG("frame%d", 3, 0, 40));

        CTextSprite* text = Slots(kTextPart)->GetTextSprite(1);
        text->SetCharacterSpacing(2);
        text->SetLineSpacing(4);
        // A restyle lays the whole text out again as one run, so the style
        // comes first and each piece is a run of its own.
        text->SetFontSize(20);
        text->SetFontType(1);
        text->SetTextColor(200, 100, 50);
        text->SetEdgeColor(10, 20, 30);
        text->SetEdgeWeight(1.5f);
        text->SetBoldWeight(0.5f);
        text->AddText("a");
        text->AddText("bc");
        text->AddText("def");

        CHGaugeSprite* hgauge = Slots(kHGaugePart)->GetHGaugeSprite(1);
        hgauge->SetNumerator(3.0f);
        hgauge->SetDenominator(4.0f);
        CVGaugeSprite* vgauge = Slots(kVGaugePart)->GetVGaugeSprite(1);
        vgauge->SetNumerator(1.0f);
        vgauge->SetDenominator(8.0f);

        CNumeralSprite* numeral = Slots(kNumeralPart)->GetNumeralSprite(1);
        numeral->SetValue(1234);
        numeral->SetSpacing(3);

        Slots(kRectanglePart)->GetRectangleDetectionSprite(1);
        Stack().Get(kEmptyPart);

        auto* view = static_cast<CGUIPartsView*>(Stack().Get(kTextPart)->GetView());
        view->SetStateSound(2, 17);
        view->SetStateSound(3, 18);
        view->GetModel().SetExactHit(true);
        view->GetModel().SetPassThrough(true);
        view->GetModel().SetInputOn(true);
        Stack().Get(kTextPart)->GetModel().SetAddColor(1, 2, 3);
        Stack().Get(kTextPart)->GetModel().SetMultiplyColor(4, 5, 6);
    }
    void TearDown() override {
        Destroy();
        for (int kind = 0; kind < kViewKindCount; ++kind)
            CGUIViewFactory::Register(kind, nullptr);
    }

    static CGUIControllerStack& Stack() { return GetEngine()->GetStack(); }
    static CLLParts* Slots(int part) { return Stack().Get(part)->MakePartsView()->GetLLParts(); }

    CSoundManager m_sounds;
};

TEST_F(PartsEngineWrapperTest, KindsAndPartValuesWithTheirFallbacks) {
    struct Case {
        int part;
        int state;
        int kind;
    };
    for (const Case& c : std::vector<Case>{{kCheckBoxPart, 1, 1},
                                           {kCheckBoxPart, 4, 1},
                                           {kCheckBoxPart, -1, 1},
                                           {kLoopPart, 1, 12},
                                           {kTextPart, 1, 13},
                                           {kHGaugePart, 1, 14},
                                           {kVGaugePart, 1, 15},
                                           {kNumeralPart, 1, 16},
                                           {kRectanglePart, 1, 17},
                                           {kTextPart, 4, 0},
                                           {kTextPart, -1, 0},
                                           {0, 1, 0},
                                           {-5, 1, 0},
                                           {kMissingPart, 1, 0}}) {
        SCOPED_TRACE(std::to_string(c.part) + " state " + std::to_string(c.state));
        EXPECT_EQ(CPartsEngineWrapper::GetStateKind(c.part, c.state), c.kind);
    }
    EXPECT_EQ(CPartsEngineWrapper::GetKind(kNumeralPart), 16);

    int r = 99, g = 99, b = 99;
    CPartsEngineWrapper::GetAddColor(kTextPart, r, g, b);
    EXPECT_EQ(std::vector<int>({r, g, b}), std::vector<int>({1, 2, 3}));
    CPartsEngineWrapper::GetMulColor(kTextPart, r, g, b);
    EXPECT_EQ(std::vector<int>({r, g, b}), std::vector<int>({4, 5, 6}));
    for (int part : {0, -5, static_cast<int>(kMissingPart)}) {
        r = g = b = 99;
        CPartsEngineWrapper::GetAddColor(part, r, g, b);
        CPartsEngineWrapper::GetMulColor(part, r, g, b);
        EXPECT_EQ(std::vector<int>({r, g, b}), std::vector<int>({99, 99, 99}));
    }

    EXPECT_EQ(CPartsEngineWrapper::GetOnCursorSound(kTextPart), 17);
    EXPECT_EQ(CPartsEngineWrapper::GetClickSound(kTextPart), 18);
    EXPECT_TRUE(CPartsEngineWrapper::IsHitPixel(kTextPart));
    EXPECT_TRUE(CPartsEngineWrapper::IsPassCursor(kTextPart));
    EXPECT_TRUE(CPartsEngineWrapper::IsClick(kTextPart));
    // A fresh parts view keeps the model's defaults; a widget, a missing
    // part and a number below 1 answer the fallbacks.
    for (int part : {static_cast<int>(kLoopPart), static_cast<int>(kCheckBoxPart), 0, -5,
                     static_cast<int>(kMissingPart)}) {
        SCOPED_TRACE(part);
        EXPECT_EQ(CPartsEngineWrapper::GetOnCursorSound(part), 0);
        EXPECT_EQ(CPartsEngineWrapper::GetClickSound(part), 0);
        EXPECT_FALSE(CPartsEngineWrapper::IsHitPixel(part));
        EXPECT_FALSE(CPartsEngineWrapper::IsPassCursor(part));
        EXPECT_FALSE(CPartsEngineWrapper::IsClick(part));
    }

    // A text sprite has no engine sprites of its own without glyphs drawn;
    // an empty slot list answers 0.
    EXPECT_EQ(CPartsEngineWrapper::GetSpriteNumber(kRectanglePart, 1), 0);
    EXPECT_EQ(CPartsEngineWrapper::GetSpriteNumber(kMissingPart, 1), 0);
    EXPECT_FALSE(Stack().Exists(kMissingPart));
}

TEST_F(PartsEngineWrapperTest, SpriteValuesAnswerOnlyForTheirKind) {
    using W = CPartsEngineWrapper;
    std::vector<std::string> names{"kept"};
    W::GetLoopCGNames(kLoopPart, 1, names);
    EXPECT_EQ(names, std::vector<std::string>{"kept"});
    EXPECT_EQ(W::GetLoopCGInterval(kLoopPart, 1), 40);
    EXPECT_FLOAT_EQ(W::GetHGaugeNumerator(kHGaugePart, 1), 3.0f);
    EXPECT_FLOAT_EQ(W::GetHGaugeDenominator(kHGaugePart, 1), 4.0f);
    EXPECT_FLOAT_EQ(W::GetVGaugeNumerator(kVGaugePart, 1), 1.0f);
    EXPECT_FLOAT_EQ(W::GetVGaugeDenominator(kVGaugePart, 1), 8.0f);
    EXPECT_EQ(W::GetNumeralValue(kNumeralPart, 1), 1234);
    EXPECT_EQ(W::GetNumeralSpacing(kNumeralPart, 1), 3);
    std::vector<std::int32_t> widths{7};
    EXPECT_TRUE(W::GetNumeralCGWidths(kNumeralPart, widths, 1));
    EXPECT_EQ(widths.size(), 12u);
    EXPECT_TRUE(W::IsRectangleDetectionSprite(kRectanglePart, 1));

    // Each part asked for every other kind, a widget, states 0 and 4, a
    // missing part and numbers below 1: the fallbacks, and no slot changes.
    for (int part :
         {static_cast<int>(kCheckBoxPart), static_cast<int>(kLoopPart), static_cast<int>(kTextPart),
          static_cast<int>(kHGaugePart), static_cast<int>(kVGaugePart), static_cast<int>(kNumeralPart),
          static_cast<int>(kRectanglePart), static_cast<int>(kEmptyPart), static_cast<int>(kMissingPart), 0,
          -5}) {
        for (int state : {-1, 0, 1, 4}) {
            SCOPED_TRACE(std::to_string(part) + " state " + std::to_string(state));
            const int kind = W::GetStateKind(part, state);
            EXPECT_EQ(W::IsCGSprite(part, state), kind == 11);
            EXPECT_EQ(W::IsLoopCGSprite(part, state), kind == 12);
            EXPECT_EQ(W::IsTextSprite(part, state), kind == 13);
            EXPECT_EQ(W::IsHGaugeSprite(part, state), kind == 14);
            EXPECT_EQ(W::IsVGaugeSprite(part, state), kind == 15);
            EXPECT_EQ(W::IsNumeralSprite(part, state), kind == 16);
            EXPECT_EQ(W::IsRectangleDetectionSprite(part, state), kind == 17);
            EXPECT_EQ(W::IsConstructionSprite(part, state), kind == 18);
            EXPECT_EQ(W::IsCGDetectionSprite(part, state), kind == 19);
            EXPECT_EQ(W::IsFlatSprite(part, state), kind == 20);
            if (kind != 12) {
                std::vector<std::string> none{"kept"};
                W::GetLoopCGNames(part, state, none);
                EXPECT_EQ(none, std::vector<std::string>{"kept"});
                EXPECT_EQ(W::GetLoopCGInterval(part, state), 0);
            }
            if (kind != 13) {
                CTextStyleValues values;
                values.m_size = 77;
                std::string runText = "kept";
                EXPECT_FALSE(W::GetTextProperty(part, state, values));
                EXPECT_FALSE(W::GetTextRun(part, state, 0, values, runText));
                EXPECT_EQ(values.m_size, 77);
                EXPECT_EQ(runText, "kept");
            }
            if (kind != 14) {
                EXPECT_EQ(W::GetHGaugeCGName(part, state), "");
                EXPECT_EQ(W::GetHGaugeNumerator(part, state), 0.0f);
                EXPECT_EQ(W::GetHGaugeDenominator(part, state), 0.0f);
            }
            if (kind != 15) {
                EXPECT_EQ(W::GetVGaugeCGName(part, state), "");
                EXPECT_EQ(W::GetVGaugeNumerator(part, state), 0.0f);
                EXPECT_EQ(W::GetVGaugeDenominator(part, state), 0.0f);
            }
            if (kind != 16) {
                EXPECT_EQ(W::GetNumeralValue(part, state), 0);
                EXPECT_EQ(W::GetNumeralMode(part, state), 0);
                EXPECT_EQ(W::GetNumeralSpacing(part, state), 0);
                EXPECT_EQ(W::GetNumeralCGName(part, state), "");
                std::vector<std::int32_t> kept{5};
                EXPECT_FALSE(W::GetNumeralCGWidths(part, kept, state));
                EXPECT_EQ(kept, std::vector<std::int32_t>{5});
            }
            EXPECT_EQ(W::GetCGName(part, state), "");
            EXPECT_EQ(W::GetFlatName(part, state), "");
            EXPECT_EQ(W::GetCGDetectionCGName(part, state), "");
        }
    }
    // The widget keeps its widget view and the missing part stays missing.
    EXPECT_EQ(Stack().Get(kCheckBoxPart)->GetView()->GetViewKind(), kViewCheckBox);
    EXPECT_FALSE(Stack().Exists(kMissingPart));
    EXPECT_EQ(W::GetStateKind(kEmptyPart, 1), 11);
}

TEST_F(PartsEngineWrapperTest, TextStyleAndRuns) {
    using W = CPartsEngineWrapper;
    CTextStyleValues current;
    ASSERT_TRUE(W::GetTextProperty(kTextPart, 1, current));
    EXPECT_EQ(current.m_fontType, 1);
    EXPECT_EQ(current.m_size, 20);
    EXPECT_FLOAT_EQ(current.m_boldWeight, 0.5f);
    EXPECT_EQ(current.m_characterSpacing, 2);
    EXPECT_EQ(current.m_lineSpacing, 4);

    const std::vector<std::string> runs{"a", "bc", "def"};
    for (std::size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE(i);
        CTextStyleValues values;
        std::string text;
        ASSERT_TRUE(W::GetTextRun(kTextPart, 1, static_cast<int>(i), values, text));
        EXPECT_EQ(text, runs[i]);
        EXPECT_EQ(std::vector<int>({values.m_fontType, values.m_size, values.m_colorR, values.m_colorG,
                                    values.m_colorB, values.m_edgeR, values.m_edgeG, values.m_edgeB,
                                    values.m_characterSpacing, values.m_lineSpacing}),
                  std::vector<int>({1, 20, 200, 100, 50, 10, 20, 30, 2, 4}));
        EXPECT_FLOAT_EQ(values.m_edgeWidth, 1.5f);
        EXPECT_FLOAT_EQ(values.m_boldWeight, 0.5f);
    }
    CTextStyleValues values;
    std::string text = "kept";
    EXPECT_FALSE(W::GetTextRun(kTextPart, 1, 3, values, text));
    EXPECT_FALSE(W::GetTextRun(kTextPart, 1, -1, values, text));
    EXPECT_EQ(text, "kept");
}

// Every getter over every number and state; what it answers is not checked
// here, only that nothing changed.
void ReadEverything(int part, int state) {
    using W = CPartsEngineWrapper;
    int r = 0, g = 0, b = 0;
    std::vector<std::string> names;
    std::vector<std::int32_t> widths;
    CTextStyleValues values;
    std::string text;
    W::GetStateKind(part, state);
    W::GetKind(part);
    W::GetAddColor(part, r, g, b);
    W::GetMulColor(part, r, g, b);
    W::GetOnCursorSound(part);
    W::GetClickSound(part);
    W::IsHitPixel(part);
    W::IsPassCursor(part);
    W::IsClick(part);
    W::GetSpriteNumber(part, state);
    W::IsCGSprite(part, state);
    W::IsLoopCGSprite(part, state);
    W::IsTextSprite(part, state);
    W::IsHGaugeSprite(part, state);
    W::IsVGaugeSprite(part, state);
    W::IsNumeralSprite(part, state);
    W::IsRectangleDetectionSprite(part, state);
    W::IsConstructionSprite(part, state);
    W::IsCGDetectionSprite(part, state);
    W::IsFlatSprite(part, state);
    W::GetCGName(part, state);
    W::GetLoopCGNames(part, state, names);
    W::GetLoopCGInterval(part, state);
    W::GetTextProperty(part, state, values);
    for (int run = -1; run <= 3; ++run)
        W::GetTextRun(part, state, run, values, text);
    W::GetHGaugeCGName(part, state);
    W::GetHGaugeNumerator(part, state);
    W::GetHGaugeDenominator(part, state);
    W::GetVGaugeCGName(part, state);
    W::GetVGaugeNumerator(part, state);
    W::GetVGaugeDenominator(part, state);
    W::GetNumeralValue(part, state);
    W::GetNumeralMode(part, state);
    W::GetNumeralSpacing(part, state);
    W::GetNumeralCGName(part, state);
    W::GetNumeralCGWidths(part, widths, state);
    W::GetFlatName(part, state);
    W::GetCGDetectionCGName(part, state);
}

TEST_F(PartsEngineWrapperTest, ReadingChangesNothing) {
    auto slotKinds = [] {
        std::vector<int> kinds;
        std::vector<std::int32_t> numbers;
        GetEngine()->GetAllPartNumbers(numbers);
        for (std::int32_t number : numbers) {
            CGUIView* view = Stack().Find(number)->GetView();
            kinds.push_back(view->GetViewKind());
            CLLParts* slots = view->GetLLParts();
            for (int state = 0; state < 4; ++state)
                kinds.push_back(slots && slots->GetSprite(state) ? slots->GetSprite(state)->GetKind() : -1);
        }
        return kinds;
    };
    partstest::CIntArray before;
    ASSERT_TRUE(SaveEngineState(*GetEngine(), &before));
    const std::vector<int> kindsBefore = slotKinds();
    std::vector<std::int32_t> numbersBefore;
    GetEngine()->GetAllPartNumbers(numbersBefore);

    for (int part = -2; part <= kMissingPart + 2; ++part)
        for (int state = -1; state <= 4; ++state)
            ReadEverything(part, state);

    partstest::CIntArray after;
    ASSERT_TRUE(SaveEngineState(*GetEngine(), &after));
    EXPECT_EQ(before.m_values, after.m_values);
    EXPECT_EQ(slotKinds(), kindsBefore);
    std::vector<std::int32_t> numbersAfter;
    GetEngine()->GetAllPartNumbers(numbersAfter);
    EXPECT_EQ(numbersAfter, numbersBefore);
}

}  // namespace
