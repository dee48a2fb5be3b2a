// The read-only slot getters: values from slots of their kind, defaults from
// anything else, and no view or slot ever made or replaced.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "parts/sprites/char_sprite_property.h"
#include "parts/sprites/construction_sprite.h"
#include "parts/part_tree/gui_component.h"
#include "parts/part_tree/gui_controller_stack.h"
#include "parts/part_tree/gui_message_list.h"
#include "parts/part_tree/gui_view_factory.h"
#include "parts/part_tree/ll_parts.h"
#include "parts/sprites/numeral_sprite.h"
#include "parts/script_library/part_sprite_readers.h"
#include "parts/sounds/sound_manager.h"
#include "parts/tests/gui_fixture.h"
#include "parts/sprites/text_sprite.h"
#include "parts/widgets/gui_parts_view.h"

namespace {

using namespace partsengine;

// Parts are built directly in m_stack and the reader functions are called on them without the
// dispatcher. Part 1 has the sprite slots and part 2 a widget of another kind.
class PartSpriteReadersTest : public ::testing::Test {
protected:
    PartSpriteReadersTest() {
        CGUIPartsView::Register();
        // A fake view is enough for the check box: the readers only need to meet a view that is
        // not the parts view.
        CGUIViewFactory::Register(kViewCheckBox,
                                  [](CGUIComponent* part, CGUIComponentList*, CGUIController*) {
                                      return new partstest::CFakeView(kViewCheckBox, part);
                                  });
        m_stack.Init(nullptr, nullptr, nullptr, nullptr, &m_sounds);
    }
    ~PartSpriteReadersTest() override {
        // m_sounds is declared after m_stack and so is destroyed before it. Clearing here lets the
        // parts go while the sound manager given to the stack still exists.
        m_stack.Clear();
        CGUIViewFactory::Register(kViewParts, nullptr);
        CGUIViewFactory::Register(kViewCheckBox, nullptr);
    }

    // Lists the view's kind and then the sprite kind of each state, with -1 for an empty slot or a
    // view without slots. Two equal lists mean that no view or slot changed its kind between them.
    std::vector<int> SlotKinds(int part) {
        std::vector<int> kinds{m_stack.Get(part)->GetView()->GetViewKind()};
        CLLParts* slots = m_stack.Get(part)->GetView()->GetLLParts();
        for (int state = 0; state < CLLParts::kStateCount; ++state)
            kinds.push_back(slots && slots->GetSprite(state) ? slots->GetSprite(state)->GetKind() : -1);
        return kinds;
    }

    CGUIMessageList m_messages;
    CGUIControllerStack m_stack{&m_messages};
    CSoundManager m_sounds;
};

TEST_F(PartSpriteReadersTest, AnswerOnlyForTheirKindAndChangeNothing) {
    // State 1 becomes a text slot, state 2 a numeral slot and state 3 a construction slot; state 0
    // is left as it was made.
    CLLParts* slots = m_stack.Get(1)->MakePartsView()->GetLLParts();
    slots->GetTextSprite(1)->SetFontSize(24);
    CNumeralSprite* numeral = slots->GetNumeralSprite(2);
    numeral->SetCutCG("digits", {5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
    slots->SetSpriteKind(kSpriteKindConstruction, 3);
    auto* construction = static_cast<CConstructionSprite*>(slots->GetSprite(3));
    ASSERT_TRUE(construction->AddCreateStep(8, 8));
    ASSERT_TRUE(construction->AddFillStep(0, 0, 4, 4, 1, 2, 3));
    m_stack.Get(2)->MakeCheckBoxView();
    // Taken after the setup and before the first read, so any difference at the end comes from the
    // readers.
    const std::vector<int> kindsBefore = SlotKinds(1);
    const std::vector<int> widgetBefore = SlotKinds(2);

    // The -9 values are ones no reader is expected to return, so a default of 0 must really have
    // come from the call.
    struct Read {
        std::string cg, hgauge, vgauge, numeral, detection;
        int transform = -9, steps = -9, fontSize = -9;
        bool text = false, widths = false;
        std::size_t widthCount = 0;
    };
    auto read = [](CGUIComponent* part, int state) {
        Read r;
        r.cg = GetPartsCGName(part, state);
        r.transform = GetPartsCGTransformType(part, state);
        CCharSpriteProperty style;
        // A reader that returns false must leave the caller's style alone; the -9 then survives
        // into r.fontSize.
        style.m_fontSize = -9;
        r.text = GetPartsTextProperty(part, state, style);
        r.fontSize = style.m_fontSize;
        r.hgauge = GetPartsHGaugeCGName(part, state);
        r.vgauge = GetPartsVGaugeCGName(part, state);
        r.numeral = GetPartsNumeralCGName(part, state);
        r.detection = GetPartsCGDetectionCGName(part, state);
        std::vector<std::int32_t> widths;
        r.widths = GetPartsNumeralCGWidths(part, state, widths);
        r.widthCount = widths.size();
        r.steps = GetPartsConstructionStepCount(part, state);
        return r;
    };

    // The text and numeral slots give their values; everything else (another
    // kind, states 4 and -1, a widget, no part) the defaults.
    const Read text = read(m_stack.Get(1), 1);
    EXPECT_TRUE(text.text);
    EXPECT_EQ(text.fontSize, 24);
    // The slot exists but holds text, so the numeral readers answer as they would for an empty
    // one.
    EXPECT_EQ(text.numeral, "");
    EXPECT_FALSE(text.widths);
    const Read digits = read(m_stack.Get(1), 2);
    EXPECT_EQ(digits.numeral, "digits");
    EXPECT_TRUE(digits.widths);
    // One width for each of the twelve entries given to SetCutCG.
    EXPECT_EQ(digits.widthCount, 12u);
    EXPECT_FALSE(digits.text);
    EXPECT_EQ(digits.fontSize, -9);
    // The create step and the fill step added above.
    EXPECT_EQ(read(m_stack.Get(1), 3).steps, 2);
    // In order: a slot that was never given a sprite kind, a state past the last, a negative
    // state, a part whose view is a widget, and no part.
    for (auto [part, state] : std::vector<std::pair<CGUIComponent*, int>>{{m_stack.Get(1), 0},
                                                                          {m_stack.Get(1), 4},
                                                                          {m_stack.Get(1), -1},
                                                                          {m_stack.Get(2), 1},
                                                                          {nullptr, 1}}) {
        SCOPED_TRACE(state);
        const Read r = read(part, state);
        // The joined string is empty only when all five names are.
        EXPECT_EQ(r.cg + r.hgauge + r.vgauge + r.numeral + r.detection, "");
        // Zero is the reader's own answer here, whereas the font size below keeps its -9 because
        // nothing was written to it.
        EXPECT_EQ(r.transform, 0);
        EXPECT_FALSE(r.text);
        EXPECT_EQ(r.fontSize, -9);
        EXPECT_FALSE(r.widths);
        EXPECT_EQ(r.widthCount, 0u);
        EXPECT_EQ(r.steps, 0);
    }
    // Reading with a mismatched kind or state must not have turned a slot into the requested kind,
    // nor the check box into a parts view.
    EXPECT_EQ(SlotKinds(1), kindsBefore);
    EXPECT_EQ(SlotKinds(2), widgetBefore);
}

}  // namespace
