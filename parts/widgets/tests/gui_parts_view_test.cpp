#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "parts/part_tree/alpha_clipper_manager.h"
#include "parts/sprites/cg_sprite.h"
#include "parts/part_tree/gui_component.h"
#include "parts/part_tree/gui_component_list.h"
#include "parts/part_tree/gui_message_list.h"
#include "parts/part_tree/gui_view_factory.h"
#include "parts/part_tree/ll_parts.h"
#include "parts/sprites/numeral_sprite.h"
#include "parts/part_tree/parts_controller.h"
#include "parts/sprites/rectangle_detection_sprite.h"
#include "parts/tests/recording_sprite.h"
#include "parts/widgets/gui_parts_view.h"

namespace {

using namespace partsengine;
using partsengine::testsupport_parts::CRecordingSprite;

// A recording sprite whose hit answer is chosen.
class CHitSprite : public CRecordingSprite {
public:
    CHitSprite(bool content, bool hit) : CRecordingSprite(kSpriteKindCG, content), m_hit(hit) {}
    // Ignores the point and the transform, so a test's coordinates have no bearing on the result;
    // only m_hit does.
    bool HitTest(int, int, float, float, int, float, float, float, float, float, const CPartCamera&,
                 bool) override {
        return m_hit;
    }
    // Public so that a test can change the answer after the sprite has been attached.
    bool m_hit;
};

class PartsViewTest : public ::testing::Test {
protected:
    PartsViewTest() { CGUIPartsView::Register(); }
    ~PartsViewTest() override {
        // The list goes first, so its parts are destroyed while their view kind is still
        // registered.
        m_list.reset();
        // Registration outlives the fixture object, so the entry is set back to null for whatever
        // test runs next.
        CGUIViewFactory::Register(kViewParts, nullptr);
    }

    // Gives null if the part carries another kind of view.
    CGUIPartsView* View(int number) { return dynamic_cast<CGUIPartsView*>(m_list->Get(number)->GetView()); }
    // Saves the whole view and cuts off the tail: the slots are written first and the model last,
    // so the final kImageSize bytes are the model's. The slots' part may vary in length without
    // affecting this.
    static std::vector<std::uint8_t> ModelBytes(CGUIPartsView* view) {
        fileimage::CFileImageMaker writer;
        EXPECT_TRUE(view->Save(writer));
        const auto& bytes = writer.GetVector();
        return {bytes.end() - CGUIPartsModel::kImageSize, bytes.end()};
    }

    CAlphaClipperManager m_clippers;
    CGUIMessageList m_messages;
    // Declared last because it holds pointers to the two members above; members are destroyed in
    // reverse order, so the list never outlives them.
    std::unique_ptr<CGUIComponentList> m_list = std::make_unique<CGUIComponentList>(&m_messages, &m_clippers);
};

TEST_F(PartsViewTest, NewPartSavesTheDefaultModelBytes) {
    CGUIPartsView* view = View(1);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetViewKind(), kViewParts);
    EXPECT_EQ(view->GetState(), 1);
    // The model image is five one-byte flags, four sounds and four restart values, the last eight
    // as 32-bit integers: 5 + 16 + 16 = 37 bytes. By default the sounds are 0 and the restart
    // values 1.
    std::vector<std::uint8_t> expected = {0, 1, 0, 0, 0};
    expected.resize(expected.size() + 16, 0);
    for (int i = 0; i < 4; ++i)
        expected.insert(expected.end(), {1, 0, 0, 0});
    EXPECT_EQ(ModelBytes(view), expected);
}

TEST_F(PartsViewTest, PressedStateFallsBackToHoverThenNormal) {
    CGUIPartsView* view = View(1);
    CLLParts* slots = view->GetLLParts();
    slots->AttachSprite(1, new CRecordingSprite(kSpriteKindCG, true));
    slots->AttachSprite(2, new CRecordingSprite(kSpriteKindCG, true));
    // Slot 3 has a sprite, but one without content. The fallback goes by content, not by whether a
    // sprite is attached, so asking for 3 shows 2.
    slots->AttachSprite(3, new CRecordingSprite(kSpriteKindCG, false));
    view->SetState(3);
    EXPECT_EQ(view->GetState(), 2);
    slots->AttachSprite(2, new CRecordingSprite(kSpriteKindCG, false));
    view->SetState(1);
    view->SetState(3);
    EXPECT_EQ(view->GetState(), 1);
}

TEST_F(PartsViewTest, StateLockKeepsTheStateAndTurnsFallbackOff) {
    CGUIComponent* part = m_list->Get(1);
    CGUIPartsView* view = View(1);
    CLLParts* slots = view->GetLLParts();
    auto* normal = new CRecordingSprite(kSpriteKindCG, true);
    slots->AttachSprite(1, normal);
    view->SetState(2);  // empty slot 2: shows 1 under the fallback
    EXPECT_EQ(view->GetState(), 1);
    part->GetModel().m_stateLocked = true;
    // The lock is only a flag on the part's model; it is this update that carries it to the slots
    // and turns their fallback off. Unlocking below needs an update for the same reason.
    view->Update(0, false, true);
    EXPECT_FALSE(slots->GetFallback());
    view->SetState(3);
    EXPECT_EQ(slots->GetState(), 1);
    part->GetModel().m_stateLocked = false;
    view->Update(0, false, true);
    view->SetState(2);
    EXPECT_EQ(view->GetState(), 1);  // fallback again
}

TEST_F(PartsViewTest, CGAccessorReplacesAnotherKindAndRefusesNegativeClips) {
    CGUIPartsView* view = View(1);
    CLLParts* slots = view->GetLLParts();
    slots->AttachSprite(2, new CRecordingSprite(kSpriteKindText, true));
    EXPECT_EQ(view->GetStateKind(2), kSpriteKindText);
    // Reading the name is enough to replace the text sprite by a CG sprite, as the next check
    // shows.
    EXPECT_EQ(view->GetCGName(2), "");
    EXPECT_EQ(view->GetStateKind(2), kSpriteKindCG);

    EXPECT_TRUE(view->SetCGClipRect(1, 1, 2, 30, 40));
    // A negative corner still answers true, but the rectangle is dropped: the 30 by 40 clip from
    // the call before stays, not 5 by 5.
    EXPECT_TRUE(view->SetCGClipRect(1, -1, 2, 5, 5));
    auto* cg = static_cast<CCGSprite*>(slots->GetSprite(1));
    ASSERT_NE(cg, nullptr);
    EXPECT_EQ(cg->GetClipRect().m_width, 30);
    EXPECT_EQ(cg->GetClipRect().m_height, 40);
}

TEST_F(PartsViewTest, StatesOutsideTheSlotsTouchNothing) {
    CGUIPartsView* view = View(1);
    CLLParts* slots = view->GetLLParts();
    auto* text = new CRecordingSprite(kSpriteKindText, true);
    // Slots 0 and 3 are filled because they are the neighbours of -1 and 4: an accessor that
    // clamped its state would replace one of these sprites.
    slots->AttachSprite(0, text);
    slots->AttachSprite(3, new CRecordingSprite(kSpriteKindText, true));
    slots->ClearChanged();
    for (int state : {-1, 4}) {
        EXPECT_EQ(view->GetCGName(state), "") << state;
        EXPECT_FALSE(view->SetCGClipRect(state, 0, 0, 1, 1)) << state;
        EXPECT_EQ(view->GetStateKind(state), 0) << state;
        EXPECT_EQ(view->GetWidth(state), 0) << state;
        EXPECT_FALSE(view->IsRotatable(state)) << state;
    }
    EXPECT_EQ(slots->GetSprite(0), text);
    EXPECT_EQ(slots->GetSprite(3)->GetKind(), kSpriteKindText);
    EXPECT_FALSE(slots->IsChanged());
}

TEST_F(PartsViewTest, ClipperMustBeHitFirst) {
    CGUIComponent* clipper = m_list->Get(1);
    CGUIComponent* part = m_list->Get(2);
    auto* clipperSprite = new CHitSprite(true, false);
    View(1)->GetLLParts()->AttachSprite(1, clipperSprite);
    View(2)->GetLLParts()->AttachSprite(1, new CHitSprite(true, true));
    // Without a clipper the part's own sprite decides; this is the baseline for the two checks
    // below.
    EXPECT_TRUE(View(2)->HitTest(5, 5, 1));
    part->SetAlphaClipper(1);
    EXPECT_FALSE(View(2)->HitTest(5, 5, 1));
    // The clipper is asked again at each test, so its new answer counts at once.
    clipperSprite->m_hit = true;
    EXPECT_TRUE(View(2)->HitTest(5, 5, 1));
    (void)clipper;
}

// A child's sprite that nothing drives by time: frames that push the same
// totals again may pass it by, and must not miss its parent's changes.
class CSettledSprite : public CRecordingSprite {
public:
    CSettledSprite() : CRecordingSprite(kSpriteKindCG, true) {}
    bool IsTimeDriven() const override { return false; }
};

TEST_F(PartsViewTest, FramesFollowTheParentsMovesAndAlphaThroughTheTotals) {
    CGUIComponent* parent = m_list->Get(1);
    CGUIComponent* child = m_list->Get(2);
    ASSERT_TRUE(child->SetParent(1));
    child->GetModel().m_x = 5;
    auto* sprite = new CSettledSprite();
    View(2)->GetLLParts()->AttachSprite(1, sprite);
    // What a frame pushed into the sprite (its time step and clean-up aside).
    auto frame = [&] {
        sprite->m_log.clear();
        View(2)->Update(0, false, true);
        std::vector<std::string> pushed;
        // Matches at position 0 only, and the space after "Update" matters: without it the
        // "UpdateTransform" entries would be dropped too.
        for (const std::string& entry : sprite->m_log)
            if (entry.rfind("Update ", 0) != 0 && entry != "ClearDirty")
                pushed.push_back(entry);
        return pushed;
    };
    // The changed marks stay set, as for a widget's inner parts updated
    // without a list frame.
    std::vector<std::string> pushed = frame();
    ASSERT_FALSE(pushed.empty());
    EXPECT_EQ(pushed.front(), "UpdateTransform 5,0 m1 s1,1 r0,0,0");
    // The result is ignored on purpose of the check: silence is required only from the frame after
    // this one.
    frame();
    EXPECT_TRUE(frame().empty());
    parent->GetModel().m_x = 40;
    pushed = frame();
    ASSERT_EQ(pushed.size(), 6u);
    // The parent's 40 plus the child's own 5.
    EXPECT_EQ(pushed.front(), "UpdateTransform 45,0 m1 s1,1 r0,0,0");
    parent->SetAlpha(100);
    pushed = frame();
    // One changed total pushes the full set of six again, not just the alpha.
    ASSERT_EQ(pushed.size(), 6u);
    EXPECT_EQ(pushed[1], "SetAlpha 100");
    EXPECT_TRUE(frame().empty());
}

TEST_F(PartsViewTest, LoadReadsOnlyOneAsTrueAndKeepsSettersAfterAShortImage) {
    CGUIPartsView* view = View(1);
    fileimage::CFileImageMaker writer;
    // A view's image is the slots' image followed by the model's, so a saved slots image with a
    // handmade model appended makes a loadable whole.
    ASSERT_TRUE(view->GetLLParts()->Save(writer));
    auto image = writer.GetVector();
    const std::size_t slotsSize = image.size();
    image.insert(image.end(), {2, 2, 2, 2, 1});
    // Four sounds (0, 0, 7, 9), then four restart values (1, 0, 1, 1), each written low byte
    // first: 7 becomes 7, 0, 0, 0.
    for (std::int32_t value : {0, 0, 7, 9, 1, 0, 1, 1})
        for (int b = 0; b < 4; ++b)
            image.push_back(static_cast<std::uint8_t>(value >> (8 * b)));
    fileimage::CFileImageAnalyser reader(image);
    ASSERT_TRUE(view->Load(reader, false));
    CGUIPartsModel& model = view->GetModel();
    EXPECT_FALSE(model.IsInputOn());
    EXPECT_FALSE(model.IsClickReport());
    EXPECT_FALSE(model.IsPassThrough());
    EXPECT_FALSE(model.IsDraggable());
    EXPECT_TRUE(model.IsExactHit());
    EXPECT_EQ(model.GetSound(3), 9);
    // The load also hands the sounds on to the slots, so sound 2 must be found there as well.
    EXPECT_EQ(view->GetLLParts()->GetStateSound(2), 7);
    EXPECT_EQ(model.GetRestart(1), 0);

    // A model cut short: false, the values read kept, the model still the view's.
    std::vector<std::uint8_t> shortImage(image.begin(), image.begin() + static_cast<long>(slotsSize) + 9);
    // Only nine model bytes remain, the five flags and the first sound, so reading fails at the
    // second sound. The first flag, now 1, was read before that and must stick.
    shortImage[slotsSize] = 1;
    fileimage::CFileImageAnalyser shortReader(shortImage);
    EXPECT_FALSE(view->Load(shortReader, false));
    EXPECT_TRUE(model.IsInputOn());
    // A failed load must leave the view as the model's observer, or later setter calls would no
    // longer reach it.
    EXPECT_EQ(model.GetUpdateObserver(), static_cast<IUpdateEvent*>(view));
    model.ClearChanged();
    model.SetDraggable(true);
    EXPECT_TRUE(model.IsChanged());
    EXPECT_TRUE(view->IsDragEnabled());
}

TEST_F(PartsViewTest, InputSourceEventsReachThePartsObservers) {
    CGUIComponent* part = m_list->Get(1);
    part->GetModel().m_userValue = 7;
    CPartsController* source = View(1)->GetPartsController();
    ASSERT_NE(source, nullptr);
    // A click on the controller's subject comes out as a message stamped with the part's number
    // and user value.
    source->GetSubject().NotifyClick(3, 4, 1);
    ASSERT_EQ(m_messages.GetMessages().size(), 1u);
    const CGUIMessage& message = *m_messages.GetMessages().front();
    EXPECT_EQ(message.m_part, 1);
    EXPECT_EQ(message.m_userValue, 7);
    EXPECT_EQ(message.m_kind, 5);
    EXPECT_TRUE(View(1)->HasFocus() == false);
    View(1)->SetFocus();
    EXPECT_TRUE(View(1)->HasFocus());
    EXPECT_EQ(m_messages.GetMessages().back()->m_kind, 18);
}

// The slot accessors turn their slot into the kind they need and work on it;
// a state outside 0..3 touches no slot.
TEST_F(PartsViewTest, SlotAccessorsMakeTheirKindAndKeepToStatesZeroToThree) {
    CGUIPartsView* view = View(1);
    CLLParts* slots = view->GetLLParts();
    // Corner points truncated toward zero.
    slots->GetRectangleDetectionSprite(2)->SetQuad(1.9f, 2.5f, 10.2f, 0.0f, -3.7f, 8.0f, 9.0f, 9.99f);
    // Truncation differs from rounding down for negatives: -3.7 gives -3, not -4.
    EXPECT_EQ(view->GetRectangleDetectionPoints(2), (std::vector<int>{1, 2, 10, 0, -3, 8, 9, 9}));
    EXPECT_EQ(view->GetStateKind(2), kSpriteKindRectangleDetection);

    // A gauge CG that cannot be loaded answers false and keeps the old name.
    EXPECT_FALSE(view->SetHGaugeCGName(3, "missing"));
    EXPECT_EQ(view->GetHGaugeCGName(3), "");
    // The slot has become a gauge although the CG failed to load.
    EXPECT_EQ(view->GetStateKind(3), kSpriteKindHGauge);
    EXPECT_TRUE(view->SetHGaugeCGName(3, ""));
    EXPECT_FALSE(view->SetVGaugeCGName(0, "missing"));
    EXPECT_EQ(view->GetStateKind(0), kSpriteKindVGauge);

    // The stored numeral name brings a numeral in another mode back to mode 0.
    EXPECT_TRUE(view->SetNumeralCGName(1, "num%02d"));
    CNumeralSprite* numeral = slots->GetNumeralSprite(1);
    numeral->SetMode(2);
    // Giving the same name again still resets the mode, so an unchanged name must not end the call
    // early.
    EXPECT_TRUE(view->SetNumeralCGName(1, "num%02d"));
    EXPECT_EQ(numeral->GetMode(), 0);
    EXPECT_EQ(view->GetNumeralCGName(1), "num%02d");
    EXPECT_TRUE(view->SetNumeralRect(1, 1, 2, 3, 4));
    EXPECT_TRUE(numeral->GetClipRect().Equals(CPixelRect(1, 2, 3, 4)));
    // A slot already of the right kind keeps its sprite; otherwise the numeral pointer held since
    // above would be stale.
    EXPECT_EQ(slots->GetSprite(1), numeral);

    // The hit-area CG name turns the slot into a CG hit area.
    EXPECT_EQ(view->GetCGDetectionCGName(2), "");
    EXPECT_EQ(view->GetStateKind(2), kSpriteKindCGDetection);

    for (int state : {-1, 4}) {
        EXPECT_FALSE(view->SetText(state, "a"));
        view->AddTextHighlight(state, 0, 1, 1, 2, 3);
        view->ClearTextHighlights(state);
        EXPECT_FALSE(view->SetHGaugeCGName(state, ""));
        EXPECT_FALSE(view->SetNumeralCGName(state, "n"));
        EXPECT_FALSE(view->SetNumeralRect(state, 0, 0, 1, 1));
        EXPECT_TRUE(view->GetRectangleDetectionPoints(state).empty());
        EXPECT_EQ(view->GetCGDetectionCGName(state), "");
        EXPECT_FALSE(view->AddGradientStep(state, 0, 0, 1, 1, 0, 0, 0, 1, 1, 1));
    }
    // The kinds left by the calls before the loop. Had -1 or 4 been clamped to a slot, slot 0 or 3
    // would have changed its kind.
    EXPECT_EQ(view->GetStateKind(0), kSpriteKindVGauge);
    EXPECT_EQ(view->GetStateKind(1), kSpriteKindNumeral);
    EXPECT_EQ(view->GetStateKind(2), kSpriteKindCGDetection);
    EXPECT_EQ(view->GetStateKind(3), kSpriteKindHGauge);
}

}  // namespace
