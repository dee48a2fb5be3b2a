#include <gtest/gtest.h>

#include "parts/sprites/h_gauge_sprite.h"
#include "parts/sprites/numeral_sprite.h"
#include "parts/tests/gui_fixture.h"
#include "parts/tests/recording_sprite.h"
#include "parts/sprites/v_gauge_sprite.h"

namespace {

using namespace partstest;
using partsengine::testsupport_parts::CRecordingSprite;

// Gauge and numeral motions reach the sprites of the part's current state.
TEST(PartMotionSpritesTest, GaugesAndNumeralsFollowTheMotionTime) {
    CGUIFixture fixture;
    CGUIComponent* part = fixture.m_list->Get(3);
    CGUIModel& model = part->GetModel();
    model.AddHGaugeMotion(0, 100, 50, 200, 0, 100, "");
    model.AddVGaugeMotion(10, 10, 30, 10, 0, 200, "");
    model.m_numeralList.Add(CMotionDataInt(0, 1000, 0, 100, ""));
    model.BeginMotion();

    part->UpdateMotion(50, false);
    CLLParts* slots = part->GetView()->GetLLParts();
    ASSERT_NE(slots, nullptr);
    // The last kind asked for holds the shown slot: the numeral.
    CNumeralSprite* numeral = slots->GetNumeralSprite(1);
    EXPECT_EQ(numeral->GetValue(), 500);
    EXPECT_FALSE(numeral->GetCharacterCodes().empty());

    // Each kind alone in its own part.
    CGUIComponent* gauges = fixture.m_list->Get(4);
    gauges->GetModel().AddHGaugeMotion(0, 100, 50, 200, 0, 100, "");
    gauges->GetModel().BeginMotion();
    gauges->UpdateMotion(50, false);
    CHGaugeSprite* h = gauges->GetView()->GetLLParts()->GetHGaugeSprite(1);
    EXPECT_FLOAT_EQ(h->GetNumerator(), 25.0f);
    EXPECT_FLOAT_EQ(h->GetDenominator(), 150.0f);
    // Equal values leave the sprite clean; the model is marked changed all the same.
    h->ClearDirty();
    gauges->GetModel().m_changed = false;
    gauges->UpdateMotion(0, false);
    EXPECT_FALSE(h->IsDirty());
    EXPECT_TRUE(gauges->GetModel().m_changed);

    CGUIComponent* vertical = fixture.m_list->Get(5);
    vertical->GetModel().AddVGaugeMotion(10, 10, 30, 10, 0, 200, "");
    vertical->GetModel().BeginMotion();
    vertical->UpdateMotion(100, false);
    CVGaugeSprite* v = vertical->GetView()->GetLLParts()->GetVGaugeSprite(1);
    EXPECT_FLOAT_EQ(v->GetNumerator(), 20.0f);
    EXPECT_FLOAT_EQ(v->GetDenominator(), 10.0f);

    // One gauge list without its partner drives nothing; the CG slot stays.
    CGUIComponent* half = fixture.m_list->Get(6);
    half->GetModel().m_hGaugeAList.Add(CMotionDataFloat(0, 1, 0, 10, ""));
    half->GetModel().BeginMotion();
    half->MakePartsView();
    auto* kept = new CRecordingSprite(kSpriteKindCG, true);
    half->GetView()->GetLLParts()->AttachSprite(1, kept);
    half->UpdateMotion(5, false);
    EXPECT_EQ(half->GetView()->GetLLParts()->GetSprite(1), kept);
}

}  // namespace
