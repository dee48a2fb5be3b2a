/*
 * Checks what CPartsEngineWrapper answers and what CPartReport writes for a small scene on the
 * global engine, and that reading leaves the scene as it was. The fixture builds the scene before
 * each test and destroys the engine afterwards. Wrapper calls take a part number, often with a
 * state, and give fallbacks where the part, state or sprite kind does not fit. Report tests
 * compare whole lists of lines, written in UTF-8 and converted by Sjis. The expected report lines
 * carry a trailing 1, so a value of 20 reads as 201.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "foundation/text/sjis_literal.h"
#include "main_system/main_system.h"
#include "parts/sprites/construction_sprite.h"
#include "parts/sprites/construction_sprite_data.h"
#include "parts/engine_state_image.h"
#include "parts/part_tree/gui_component.h"
#include "parts/gui_engine.h"
#include "parts/part_tree/gui_view_factory.h"
#include "parts/sprites/h_gauge_sprite.h"
#include "parts/part_tree/ll_parts.h"
#include "parts/sprites/loop_cg_sprite.h"
#include "parts/sprites/numeral_sprite.h"
#include "parts/sounds/sound_manager.h"
#include "parts/tests/gui_fixture.h"
#include "parts/sprites/text_sprite.h"
#include "parts/sprites/v_gauge_sprite.h"
#include "parts/widgets/gui_parts_view.h"
#include "testing/script_int_array.h"
#include "tools/parts_inspector/part_report.h"
#include "tools/parts_inspector/parts_engine_wrapper.h"
#include "tools/parts_inspector/parts_list.h"

namespace {

using namespace partsengine;
using dpparts::CPartsEngineWrapper;
using dpparts::CTextStyleValues;

// Part numbers of the scene. SetUp must not create kMissingPart, because tests use 10 to see that
// reading does not bring a part into being. Number 12, kMissingPart + 2, is free as well and
// serves as a scratch part in the last test.
enum : int {
    kCheckBoxPart = 1,
    kLoopPart = 2,
    kTextPart = 3,
    kHGaugePart = 4,
    kVGaugePart = 5,
    kNumeralPart = 6,
    kRectanglePart = 7,
    kEmptyPart = 8,
    kFontNumeralPart = 9,
    kMissingPart = 10,
    kConstructionPart = 11,
};

// A scene on the global engine: one widget part and one part per sprite kind
// that can be filled without pictures, each kind in slot 1.
class PartsEngineWrapperTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The factories are registered before any view is made. The check box gets a fake view,
        // while the parts view is the real class, because the tests read its slots and settings.
        CGUIViewFactory::Register(kViewCheckBox,
                                  [](CGUIComponent* part, CGUIComponentList*, CGUIController*) {
                                      return new partstest::CFakeView(kViewCheckBox, part);
                                  });
        CGUIPartsView::Register();
        ASSERT_TRUE(Create());
        Stack().Init(nullptr, nullptr, nullptr, nullptr, &m_sounds);

        Stack().Get(kCheckBoxPart)->MakeCheckBoxView();

        // Asking for a sprite by kind makes the slot hold that kind: slot 1 now reads as 12, while
        // an untouched slot reads as 11. Code that only reads must therefore not go through such
        // calls.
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
        // These pieces become runs 0, 1 and 2 for GetTextRun, while the report heads them 1, 2 and
        // 3.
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
        // In the report, widths 5 to 14 belong to the digits 0 to 9, 15 to the minus sign and 16
        // to the comma.
        numeral->SetCutCG("digits", {5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
        numeral->SetValue(1234);
        numeral->SetSpacing(3);
        // No picture is set for this numeral, and its report ends at the name line, without a
        // width table.
        Slots(kFontNumeralPart)->GetNumeralSprite(1)->SetMode(2);

        Slots(kRectanglePart)->GetRectangleDetectionSprite(1);
        // The report cuts fractions toward zero: 12.75 is listed as 12 and -3.5 as -3, where
        // rounding down would give -4.
        Stack().Get(kRectanglePart)->GetModel().m_x = 12.75f;
        Stack().Get(kRectanglePart)->GetModel().m_y = -3.5f;
        // Get creates the part when the number is new. Nothing more is done to it, so slot 1 keeps
        // the starting kind 11.
        Stack().Get(kEmptyPart);
        Slots(kConstructionPart)->SetSpriteKind(18, 1);

        // The cast holds because the Slots call for the text part above has already given it a
        // parts view.
        auto* view = static_cast<CGUIPartsView*>(Stack().Get(kTextPart)->GetView());
        // GetOnCursorSound reads the sound of state 2 and GetClickSound that of state 3, so they
        // answer 17 and 18.
        view->SetStateSound(2, 17);
        view->SetStateSound(3, 18);
        view->GetModel().SetExactHit(true);
        view->GetModel().SetPassThrough(true);
        view->GetModel().SetInputOn(true);
        Stack().Get(kTextPart)->GetModel().SetAddColor(1, 2, 3);
        Stack().Get(kTextPart)->GetModel().SetMultiplyColor(4, 5, 6);
    }
    void TearDown() override {
        // The engine was given the address of m_sounds, so it is destroyed first, while that
        // member still exists. The loop then clears the view registrations, which are global and
        // would otherwise reach the next test.
        Destroy();
        for (int kind = 0; kind < kViewKindCount; ++kind)
            CGUIViewFactory::Register(kind, nullptr);
    }

    static CGUIControllerStack& Stack() { return GetEngine()->GetStack(); }
    // Creates the part if needed and gives it a parts view. A part that already has one keeps its
    // slots: the construction test calls this again and still finds the kind 18 from SetUp. Do not
    // use it on the check box, which must keep its widget view, or on a number that must stay
    // missing.
    static CLLParts* Slots(int part) { return Stack().Get(part)->MakePartsView()->GetLLParts(); }

    CSoundManager m_sounds;
};

TEST_F(PartsEngineWrapperTest, KindsAndPartValuesWithTheirFallbacks) {
    struct Case {
        int part;
        int state;
        int kind;
    };
    // The widget answers kind 1 even for states 4 and -1. A sprite part answers the kind in its
    // slot, and 0 for a state without one, the same 0 that a missing part or a number below 1
    // gives.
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
    // Without a state the answer is that of the filled slot 1, not the CG kind 11 that states 2
    // and 3 hold.
    EXPECT_EQ(CPartsEngineWrapper::GetKind(kNumeralPart), 16);

    // The 99s are markers. A part that exists overwrites all three; for one that does not, the
    // call must leave them alone, which the loop below checks after setting them again.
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

// The parts list reads each row from the part it looked up once; every
// value must be what the calls by number answer, fallbacks included.
TEST_F(PartsEngineWrapperTest, ListRowsAnswerAsTheCallsByNumber) {
    using W = CPartsEngineWrapper;
    // The text part stands first because the checks after the loop read m_rows[0] as its row. The
    // last three numbers name no part, yet each still gets a row.
    const std::vector<std::int32_t> numbers = {kTextPart,    kLoopPart, kCheckBoxPart, kNumeralPart,
                                               kMissingPart, 0,         -5};
    dpparts::CDPPartsListWindow list;
    list.Rebuild(numbers);
    ASSERT_EQ(list.m_rows.size(), numbers.size());
    for (const dpparts::CPartsListRow& row : list.m_rows) {
        SCOPED_TRACE(row.m_number);
        EXPECT_EQ(row.m_kind, W::GetKind(row.m_number));
        EXPECT_EQ(row.m_onCursorSound, W::GetOnCursorSound(row.m_number));
        EXPECT_EQ(row.m_clickSound, W::GetClickSound(row.m_number));
        EXPECT_EQ(row.m_hitPixel, W::IsHitPixel(row.m_number));
        EXPECT_EQ(row.m_passCursor, W::IsPassCursor(row.m_number));
        EXPECT_EQ(row.m_click, W::IsClick(row.m_number));
        // A missing part leaves the row's own fallbacks.
        const dpparts::CPartsListRow fresh;
        // For a missing part the colour calls leave their arguments untouched, so these start from
        // a new row's defaults. Starting from other values would make the rows of missing parts
        // differ.
        int r = fresh.m_addR, g = fresh.m_addG, b = fresh.m_addB;
        W::GetAddColor(row.m_number, r, g, b);
        EXPECT_EQ(std::vector<int>({row.m_addR, row.m_addG, row.m_addB}), std::vector<int>({r, g, b}));
        r = fresh.m_mulR, g = fresh.m_mulG, b = fresh.m_mulB;
        W::GetMulColor(row.m_number, r, g, b);
        EXPECT_EQ(std::vector<int>({row.m_mulR, row.m_mulG, row.m_mulB}), std::vector<int>({r, g, b}));
    }
    // The text part's values are set by the fixture, so the rows are not all
    // fallbacks.
    EXPECT_EQ(list.m_rows[0].m_onCursorSound, 17);
    EXPECT_TRUE(list.m_rows[0].m_click);
    EXPECT_EQ(list.m_rows[0].m_mulB, 6);
}

TEST_F(PartsEngineWrapperTest, SpriteValuesAnswerOnlyForTheirKind) {
    using W = CPartsEngineWrapper;
    // The loop sprite has no frames, so even the right kind has no names to give and the old entry
    // stays.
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
    // One entry goes in and twelve come out: a successful read replaces the content, while
    // appending would give 13.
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
            // At most one of the ten questions below may be true. For the widget's kind 1 and the
            // fallback 0, all ten must be false.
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
                // A call that returns false must leave 77 and the text in place, so a caller can
                // preset its own defaults.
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
            // These need no guard by kind: no part in the list has a slot of kind 19 or 20, and no
            // CG slot was given a picture.
            EXPECT_EQ(W::GetCGName(part, state), "");
            EXPECT_EQ(W::GetFlatName(part, state), "");
            EXPECT_FALSE(W::IsFlatPlaybackEnd(part, state));
            EXPECT_FALSE(W::IsFlatStopped(part, state));
            EXPECT_EQ(W::GetFlatEndFrame(part, state), 0);
            EXPECT_EQ(W::GetFlatCurrentFrame(part, state), 0);
            EXPECT_EQ(W::GetCGDetectionCGName(part, state), "");
        }
    }
    // The widget keeps its widget view and the missing part stays missing.
    EXPECT_EQ(Stack().Get(kCheckBoxPart)->GetView()->GetViewKind(), kViewCheckBox);
    EXPECT_FALSE(Stack().Exists(kMissingPart));
    // The empty part was asked for every kind. Had a getter fetched its sprite through a call like
    // GetLoopCGSprite, slot 1 would have changed kind and no longer answer 11.
    EXPECT_EQ(W::GetStateKind(kEmptyPart, 1), 11);
}

TEST_F(PartsEngineWrapperTest, TextStyleAndRuns) {
    using W = CPartsEngineWrapper;
    // The sprite's current style and the style kept with each run come from separate calls. They
    // agree here because SetUp sets the style before the first AddText and does not change it
    // afterwards.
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
        // Comparing the ten whole numbers as one list makes swapped fields show up by position.
        // The two floats are compared separately with a tolerance.
        EXPECT_EQ(std::vector<int>({values.m_fontType, values.m_size, values.m_colorR, values.m_colorG,
                                    values.m_colorB, values.m_edgeR, values.m_edgeG, values.m_edgeB,
                                    values.m_characterSpacing, values.m_lineSpacing}),
                  std::vector<int>({1, 20, 200, 100, 50, 10, 20, 30, 2, 4}));
        EXPECT_FLOAT_EQ(values.m_edgeWidth, 1.5f);
        EXPECT_FLOAT_EQ(values.m_boldWeight, 0.5f);
    }
    CTextStyleValues values;
    std::string text = "kept";
    // Valid runs are 0 to 2, so this tries the first index past the end and then one below the
    // start.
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
    // The range reaches one index past each end of the fixture's three runs.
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
    W::IsFlatPlaybackEnd(part, state);
    W::IsFlatStopped(part, state);
    W::GetFlatEndFrame(part, state);
    W::GetFlatCurrentFrame(part, state);
    W::GetCGDetectionCGName(part, state);
}

TEST_F(PartsEngineWrapperTest, ReadingChangesNothing) {
    // Lists five numbers for each part: the view's kind, then the kinds in slots 0 to 3, with -1
    // where there are no slots or no sprite. A changed slot alters one number and a new part adds
    // five, so comparing two lists finds either.
    auto slotKinds = [] {
        std::vector<int> kinds;
        std::vector<std::int32_t> numbers;
        GetEngine()->GetAllPartNumbers(numbers);
        for (std::int32_t number : numbers) {
            // Find is used because Get can create a part, and this helper must not disturb what it
            // measures. The numbers come from the engine's own list, so each one is expected to be
            // found.
            CGUIView* view = Stack().Find(number)->GetView();
            kinds.push_back(view->GetViewKind());
            CLLParts* slots = view->GetLLParts();
            for (int state = 0; state < 4; ++state)
                kinds.push_back(slots && slots->GetSprite(state) ? slots->GetSprite(state)->GetKind() : -1);
        }
        return kinds;
    };
    testsupport::CScriptIntArray before;
    ASSERT_TRUE(SaveEngineState(*GetEngine(), &before));
    const std::vector<int> kindsBefore = slotKinds();
    std::vector<std::int32_t> numbersBefore;
    GetEngine()->GetAllPartNumbers(numbersBefore);

    // Fifteen numbers, -2 to 12, with six states each give 90 pairs. Among them are the missing 10
    // and the unused 12, where a careless read would create a part.
    for (int part = -2; part <= kMissingPart + 2; ++part)
        for (int state = -1; state <= 4; ++state) {
            ReadEverything(part, state);
            // Every section, whatever the part shows.
            dpparts::CPartReport report;
            report.ReportState(part, state);
            // The kind is passed in and need not match the part, so sprite parts and missing parts
            // are asked for widget sections too.
            for (int kind = 0; kind <= 9; ++kind)
                report.ReportWidget(part, state, kind);
            report.ReportCG(part, state);
            report.ReportLoopCG(part, state);
            report.ReportText(part, state);
            report.ReportHGauge(part, state);
            report.ReportVGauge(part, state);
            report.ReportNumeral(part, state);
            report.ReportRectangleDetection(part, state);
            report.ReportCGDetection(part, state);
            report.ReportConstruction(part, state);
            report.ReportFlat(part, state);
        }

    testsupport::CScriptIntArray after;
    ASSERT_TRUE(SaveEngineState(*GetEngine(), &after));
    EXPECT_EQ(before.m_values, after.m_values);
    EXPECT_EQ(slotKinds(), kindsBefore);
    std::vector<std::int32_t> numbersAfter;
    GetEngine()->GetAllPartNumbers(numbersAfter);
    EXPECT_EQ(numbersAfter, numbersBefore);
}

// The report's lines are compared in the encoding that common::SJ produces, so each readable UTF-8
// line is converted first. A line must not contain a zero byte, because c_str() would end it
// there.
std::vector<std::string> Sjis(const std::vector<std::string>& utf8) {
    std::vector<std::string> out;
    for (const std::string& line : utf8)
        out.push_back(common::SJ(line.c_str()));
    return out;
}

// Builds the twelve style lines that appear for a text sprite's current style, for each of its
// runs and in the text steps of a construction. The two weights are passed as text because the
// report shows six decimals: 1.5 must read 1.500000. Label padding has to match the report
// exactly.
std::vector<std::string> TextStyleBlock(const std::string& font, int size, int r, int g, int b,
                                        const char* bold, const char* edge, int er, int eg, int eb,
                                        int spacing, int lineSpacing) {
    auto n = [](int v) { return std::to_string(v); };
    return {"フォント   : " + font + "1",
            "サイズ     : " + n(size) + "1",
            "文字色  赤 : " + n(r) + "1",
            "文字色  緑 : " + n(g) + "1",
            "文字色  青 : " + n(b) + "1",
            std::string("文字幅     : ") + bold + "1",
            std::string("縁取り幅   : ") + edge + "1",
            "縁取り色赤 : " + n(er) + "1",
            "縁取り色緑 : " + n(eg) + "1",
            "縁取り色青 : " + n(eb) + "1",
            "文字間     : " + n(spacing) + "1",
            "行間       : " + n(lineSpacing) + "1"};
}

TEST_F(PartsEngineWrapperTest, ReportSectionsOfEachKind) {
    const std::vector<std::string> style =
        TextStyleBlock("明朝", 20, 200, 100, 50, "0.500000", "1.500000", 10, 20, 30, 2, 4);
    // Title, separator, heading, twelve style lines and another separator make 16 lines. Each run
    // adds 15: its heading, its text, the style again and a separator. That gives 16 + 3 * 15 = 61
    // lines before the sprite blocks.
    std::vector<std::string> text{"種類       : テキスト1", "1", "----- フォント情報 -----1"};
    text.insert(text.end(), style.begin(), style.end());
    text.push_back("1");
    const char* runs[3] = {"a", "bc", "def"};
    for (int r = 0; r < 3; ++r) {
        text.push_back("----- テキスト" + std::to_string(r + 1) + "情報 -----1");
        text.push_back(std::string("テキスト　 : ") + runs[r] + "1");
        text.insert(text.end(), style.begin(), style.end());
        text.push_back("1");
    }
    // One block per engine sprite number of the state (pictures without an
    // engine read as -1).
    auto blocks = [](std::vector<std::string>& lines, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            char head[32];
            // The number is padded to three places, so 1 gets two extra spaces. In UTF-8 this
            // heading needs 23 bytes and a terminator, which leaves room in the buffer for longer
            // numbers.
            std::snprintf(head, sizeof(head), "----- %3d 枚目 -----1", static_cast<int>(i + 1));
            lines.insert(lines.end(), {"1", head, "スプライト番号   : -11"});
        }
    };
    std::vector<int> textNumbers;
    CPartsEngineWrapper::GetSpriteNumbers(kTextPart, 1, textNumbers);
    // The number of engine sprites is taken from the wrapper, not written down, and the expected
    // report gets one block for each.
    ASSERT_GE(textNumbers.size(), 3u);
    blocks(text, textNumbers.size());
    std::vector<std::string> numeral{
        "種類             : 数字1",  "数値             : 12341",  "コンマ           : 表示1",
        "文字間隔         : 31",     "トータルサイズ   : 0 x 01", "ＣＧ名           : digits1",
        "ＣＧタイプ       : 一枚1",  "===== 各ＣＧ幅 =====1",     "0                : 5 px1",
        "1                : 6 px1",  "2                : 7 px1",  "3                : 8 px1",
        "4                : 9 px1",  "5                : 10 px1", "6                : 11 px1",
        "7                : 12 px1", "8                : 13 px1", "9                : 14 px1",
        "-                : 15 px1", ",                : 16 px1"};
    blocks(numeral, 1);
    // SetUp changed only the mode of this numeral, so value and spacing are listed as 0.
    std::vector<std::string> fontNumeral{"種類             : 数字1",  "数値             : 01",
                                         "コンマ           : 表示1",  "文字間隔         : 01",
                                         "トータルサイズ   : 0 x 01", "ＣＧ名           : 1"};
    blocks(fontNumeral, 1);
    struct Case {
        int part;
        std::vector<std::string> lines;
    };
    // The empty part has to stay last, because the loop below uses cases.back() as the expected
    // text for every CG slot. The construction part is left out, since its steps have a test of
    // their own.
    const std::vector<Case> cases{
        {kCheckBoxPart, {"種類             : チェックボックス1"}},
        {kLoopPart,
         {"種類             : ループＣＧ1", "切り替わり間隔   : 40 CG/秒1", "ＣＧ枚数         : 01"}},
        {kTextPart, text},
        {kHGaugePart,
         {"種類             : 水平ゲージ1", "ＣＧ名           : 1", "スプライト番号   : -11",
          "分子             : 3.0000001", "分母             : 4.0000001", "1"}},
        {kVGaugePart,
         {"種類             : 垂直ゲージ1", "ＣＧ名           : 1", "スプライト番号   : -11",
          "分子             : 1.0000001", "分母             : 8.0000001", "1"}},
        {kNumeralPart, numeral},
        {kFontNumeralPart, fontNumeral},
        {kRectanglePart,
         {"種類        : 矩形判定1", "Ｘ          : 121", "Ｙ          : -31", "幅          : 01",
          "高さ        : 01"}},
        {kEmptyPart,
         {"種類             : ＣＧ1", "ＣＧ名           : 1", "スプライト番号   : -11",
          "変形タイプ       : 通常1"}},
    };
    for (const Case& c : cases) {
        for (int state = 1; state <= 3; ++state) {
            SCOPED_TRACE(std::to_string(c.part) + " state " + std::to_string(state));
            dpparts::CPartReport report;
            report.m_spriteCount = 9;
            report.m_firstSprite = 9;
            report.ReportState(c.part, state);
            // Only state 1 of the sprite parts holds a sprite; the others
            // show a CG slot.
            if (state == 1 || c.part == kCheckBoxPart)
                EXPECT_EQ(report.m_lines, Sjis(c.lines));
            else
                EXPECT_EQ(report.m_lines, Sjis(cases.back().lines));
        }
    }
    // Sprite counts: a widget with no inner sprites, a CG slot without a
    // picture (count 1, number 0), sections without sprite blocks.
    dpparts::CPartReport widget;
    widget.ReportState(kCheckBoxPart, 2);
    EXPECT_EQ(widget.m_spriteCount, 1);
    EXPECT_EQ(widget.m_firstSprite, 0);
    dpparts::CPartReport textReport;
    textReport.ReportState(kTextPart, 1);
    EXPECT_EQ(textReport.m_spriteCount, static_cast<int>(textNumbers.size()));
    EXPECT_EQ(textReport.m_firstSprite, -1);
    dpparts::CPartReport loop;
    loop.ReportState(kLoopPart, 1);
    EXPECT_EQ(loop.m_spriteCount, 0);

    dpparts::CPartReport layout;
    // The kind argument alone picks the title: the part is a check box, yet kind 8 writes the
    // layout box line. Called directly, ReportWidget leaves the sprite count at 0, where
    // ReportState gave 1 for this part.
    layout.ReportWidget(kCheckBoxPart, 1, 8);
    EXPECT_EQ(layout.m_lines, Sjis({"種類             : レイアウトボックス1"}));
    EXPECT_EQ(layout.m_spriteCount, 0);
    // Missing parts and states outside 1..3 read as kind 0 of nothing.
    dpparts::CPartReport missing;
    // Kind 0 is also the number of the button title, so a part that does not exist is reported
    // with that line and not with an empty list.
    missing.ReportState(kMissingPart, 1);
    EXPECT_EQ(missing.m_lines, Sjis({"種類             : ボタン1"}));

    // The values sit at the edges: 255 is still unknown and 256 already counts as an external
    // font. Type 1 is covered by the style blocks, where it reads 明朝.
    EXPECT_EQ(dpparts::CPartReport::GetFontTypeName(2), common::SJ("不明"));
    EXPECT_EQ(dpparts::CPartReport::GetFontTypeName(-1), common::SJ("不明"));
    EXPECT_EQ(dpparts::CPartReport::GetFontTypeName(255), common::SJ("不明"));
    EXPECT_EQ(dpparts::CPartReport::GetFontTypeName(256), common::SJ("外部フォント"));
    EXPECT_EQ(dpparts::CPartReport::GetFontTypeName(0), common::SJ("ゴシック"));
}

// A step of the type with every field distinct.
CConstructionSpriteData Step(int type, bool whole = false) {
    CConstructionSpriteData s;
    s.m_type = type;
    // A line that prints the wrong field gives itself away by its number: x is 1, width 5, cut
    // width 9, end red 15. Style fields not set here keep their defaults, which the expected text
    // block lists as size 16, white text and weights of 0.
    s.m_x = 1, s.m_y = 2, s.m_x2 = 3, s.m_y2 = 4, s.m_width = 5, s.m_height = 6;
    s.m_cutX = 7, s.m_cutY = 8, s.m_cutWidth = 9, s.m_cutHeight = 10;
    s.m_r = 11, s.m_g = 12, s.m_b = 13, s.m_a = 14, s.m_endR = 15, s.m_endG = 16, s.m_endB = 17;
    s.m_characterSpacing = 18, s.m_lineSpacing = 19;
    s.m_style.m_fontType = 1;
    s.m_style.m_edgeColor = {10, 20, 30, 255};
    s.m_text = "txt";
    s.m_cgName = "pic";
    // This matters for the filter types 15 to 17: their title gains 全, and the lines below it stay
    // the same.
    s.m_wholePicture = whole;
    return s;
}

TEST_F(PartsEngineWrapperTest, ConstructionStepBlocks) {
    // The region shows x, y, width and height, here 1, 2, 5 and 6. The second point, 3 and 4,
    // appears only in the line step, type 18.
    const std::vector<std::string> region{"Ｘ        ：11", "Ｙ        ：21", "幅        ：51",
                                          "高さ      ：61"};
    const std::vector<std::string> colour{"赤        ：111", "緑        ：121", "青        ：131"};
    // These are the region's values again, but filter steps pad their labels two columns wider, so
    // the lists cannot be shared.
    const std::vector<std::string> filter{"Ｘ          ：11", "Ｙ          ：21", "幅          ：51",
                                          "高さ        ：61"};
    const std::vector<std::string> filterColour{"赤          ：111", "緑          ：121",
                                                "青          ：131"};
    // The target rectangle comes first, 1, 2, 5, 6, then the source from the cut fields, 7, 8, 9,
    // 10.
    const std::vector<std::string> scaled{"貼り付け先Ｘ  ：11", "貼り付け先Ｙ  ：21", "貼り付け先幅  ：51",
                                          "貼り付け先高さ：61", "切り取り元Ｘ  ：71", "切り取り元Ｙ  ：81",
                                          "切り取り元幅  ：91", "切り取り元高さ：101"};
    auto join = [](std::vector<std::string> head, std::initializer_list<std::vector<std::string>> parts) {
        for (const auto& part : parts)
            head.insert(head.end(), part.begin(), part.end());
        return head;
    };
    std::vector<std::string> textStyle =
        TextStyleBlock("明朝", 16, 255, 255, 255, "0.000000", "0.000000", 10, 20, 30, 18, 19);
    struct Case {
        CConstructionSpriteData step;
        std::vector<std::string> lines;
    };
    // Some types need care. Type 0 expects colour 0, 0, 0 and alpha 255 although the step holds 11
    // to 14. Type 9 has the same title as type 6 but lists start and end colours. Types 11 and 12
    // take width and height from the cut fields, 9 and 10, not 5 and 6. Types 19 and -1 write no
    // lines at all.
    const std::vector<Case> cases{
        {Step(0),
         {"工程名    ：作成1", "幅        ：51", "高さ      ：61", "赤        ：01", "緑        ：01",
          "青        ：01", "α        ：2551"}},
        {Step(1), {"工程名    ：ピクセル作成1", "幅        ：51", "高さ      ：61"}},
        {Step(2), {"工程名    ：ＣＧ設定1", "ＣＧ名     ：pic1"}},
        {Step(3), join({"工程名    ：色塗り1"}, {region, colour})},
        {Step(4), join({"工程名    ：アルファ塗り1"}, {region, colour, {"α        ：141"}})},
        {Step(5), join({"工程名    ：アルファマップ塗り1"}, {region, {"α        ：141"}})},
        {Step(6), join({"工程名    ：ブレンド塗り1"}, {region, colour, {"α        ：141"}})},
        {Step(7),
         join({"工程名    ：テキストブレンド1", "Ｘ        ：11", "Ｙ        ：21", "テキスト  ：txt1"},
              {textStyle})},
        {Step(8),
         join({"工程名    ：テキストコピー1", "Ｘ        ：11", "Ｙ        ：21", "テキスト  ：txt1"},
              {textStyle})},
        {Step(9),
         join({"工程名    ：ブレンド塗り1"}, {region,
                                              {"開始赤    ：111", "開始緑    ：121", "開始青    ：131",
                                               "終了赤    ：151", "終了緑    ：161", "終了青    ：171"}})},
        {Step(10), join({"工程名    ：矩形1"}, {region, colour})},
        {Step(11),
         {"工程名    ：ＣＧ部分ブレンド1", "ＣＧ名      ：pic1", "貼り付け先Ｘ：11", "貼り付け先Ｙ：21",
          "切り取り元Ｘ：71", "切り取り元Ｙ：81", "幅          ：91", "高さ        ：101"}},
        {Step(12),
         {"工程名    ：ＣＧ部分コピー1", "ＣＧ名      ：pic1", "貼り付け先Ｘ：11", "貼り付け先Ｙ：21",
          "切り取り元Ｘ：71", "切り取り元Ｙ：81", "幅          ：91", "高さ        ：101"}},
        {Step(13), join({"工程名    ：ＣＧ部分拡大縮小ブレンド1", "ＣＧ名        ：pic1"}, {scaled})},
        {Step(14), join({"工程名    ：ＣＧ部分拡大縮小コピー1", "ＣＧ名      ：pic1"}, {scaled})},
        {Step(15), join({"工程名    ：白黒フィルタ1"}, {filter})},
        {Step(15, true), join({"工程名    ：白黒フィルタ全1"}, {filter})},
        {Step(16), join({"工程名    ：加算フィルタ1"}, {filter, filterColour})},
        {Step(16, true), join({"工程名    ：加算フィルタ全1"}, {filter, filterColour})},
        {Step(17), join({"工程名    ：乗算フィルタ1"}, {filter, filterColour})},
        {Step(17, true), join({"工程名    ：乗算フィルタ全1"}, {filter, filterColour})},
        {Step(18), join({"工程名    ：線1", "開始Ｘ      ：11", "開始Ｙ      ：21", "終了Ｘ      ：31",
                         "終了Ｙ      ：41"},
                        {filterColour, {"α          ：141"}})},
        {Step(19), {}},
        {Step(-1), {}},
    };
    // The cast relies on SetUp having put kind 18 in this slot. Steps added through the pointer
    // reach the same sprite that ReportState reads.
    auto* sprite = static_cast<CConstructionSprite*>(Slots(kConstructionPart)->GetSprite(1));
    ASSERT_EQ(sprite->GetKind(), 18);

    // This has to run before the loop below adds steps, because it expects a count of 0.
    dpparts::CPartReport empty;
    empty.ReportState(kConstructionPart, 1);
    EXPECT_EQ(empty.m_lines, Sjis({"種類           : 構築1", "スプライト番号 : -11", "工程数         : 01"}));
    EXPECT_EQ(empty.m_spriteCount, 1);
    EXPECT_EQ(empty.m_firstSprite, -1);

    // The header names the final count, 24, before the sprite has any steps, so this list is
    // compared only after the loop has added them all.
    std::vector<std::string> all{"種類           : 構築1", "スプライト番号 : -11",
                                 "工程数         : " + std::to_string(cases.size()) + "1"};
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        dpparts::CPartReport block;
        // ReportConstructionStep writes the step's own lines only. The separator and the numbered
        // heading come from the report of the whole part, so they are added to the full list
        // below.
        block.ReportConstructionStep(cases[i].step);
        EXPECT_EQ(block.m_lines, Sjis(cases[i].lines));
        sprite->AddStep(cases[i].step);
        all.push_back("1");
        // Headings count from 1. The last two steps, of types without lines, still add their
        // separator and heading.
        all.push_back("===== 工程：" + std::to_string(i + 1) + "1");
        all.insert(all.end(), cases[i].lines.begin(), cases[i].lines.end());
    }
    dpparts::CPartReport whole;
    whole.ReportState(kConstructionPart, 1);
    EXPECT_EQ(whole.m_lines, Sjis(all));

    // Another part asked for the section: no steps, and nothing changes.
    dpparts::CPartReport other;
    other.ReportConstruction(kTextPart, 1);
    // The third line holds the step count, as in the empty report above.
    EXPECT_EQ(other.m_lines[2], common::SJ("工程数         : 01"));
    EXPECT_EQ(CPartsEngineWrapper::GetStateKind(kTextPart, 1), 13);
}

// A movie writes nothing; a 3D layer whose plug-in was never made writes
// its section with no plug-in, no area and no engine sprite.
TEST_F(PartsEngineWrapperTest, MovieWritesNothingAndALayerWithoutPluginItsSection) {
    // The fixture leaves number 12 free, so Slots creates the part here.
    Slots(kMissingPart + 2)->SetSpriteKind(22, 1);
    ASSERT_EQ(CPartsEngineWrapper::GetStateKind(kMissingPart + 2, 1), 22);
    dpparts::CPartReport movie;
    movie.ReportState(kMissingPart + 2, 1);
    EXPECT_TRUE(movie.m_lines.empty());
    EXPECT_EQ(movie.m_spriteCount, 0);

    // The same slot changes from kind 22 to 21, so no second part is needed.
    Slots(kMissingPart + 2)->SetSpriteKind(21, 1);
    ASSERT_EQ(CPartsEngineWrapper::GetStateKind(kMissingPart + 2, 1), 21);
    dpparts::CPartReport layer;
    layer.ReportState(kMissingPart + 2, 1);
    EXPECT_EQ(layer.m_lines, Sjis({"種類             : ３Ｄレイヤ1", "プラグイン番号   : -11",
                                   "表示位置         : 0, 01", "表示サイズ       : 0 x 01",
                                   "スプライト番号   : -11"}));
    // The count stays 0 although the section lists a sprite number, unlike the construction
    // report, which counts 1 for its -1.
    EXPECT_EQ(layer.m_spriteCount, 0);
    EXPECT_EQ(CPartsEngineWrapper::GetWidth(kMissingPart + 2, 1), 0);
    // Another kind's slot answers no plug-in.
    EXPECT_EQ(CPartsEngineWrapper::GetLayerPluginNumber(kTextPart, 1), -1);
}

}  // namespace
