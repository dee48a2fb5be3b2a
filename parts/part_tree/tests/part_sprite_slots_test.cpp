// Text, gauge and numeral sprites in the state slots of a parts view.
#include "parts/sprites/h_gauge_sprite.h"
#include "parts/part_tree/ll_parts.h"
#include "parts/sprites/numeral_sprite.h"
#include "parts/tests/part_sprite_fixture.h"
#include "parts/sprites/text_sprite.h"
#include "parts/sprites/v_gauge_sprite.h"

namespace partsengine::testsupport_parts {
namespace {

// Checks a parts view's state slots directly, with no frame update in between: the typed getters
// create or replace the sprite in a slot, and Save and Load carry the slots to a second view. Each
// test builds its views with Make on the fixture's shared engine, factory and graph, and ends them
// with Release.
class PartSpriteSlotsTest : public PartSpriteFixture {
protected:
    CLLParts* Make() { return new CLLParts(&m_engine, &m_factory, &m_graph, nullptr, nullptr); }
};

TEST_F(PartSpriteSlotsTest, AccessorsMakeAndKeepTheKind) {
    CLLParts* parts = Make();
    CTextSprite* text = parts->GetTextSprite(1);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetKind(), kSpriteKindText);
    text->AddText("A");
    EXPECT_EQ(parts->GetTextSprite(1), text);
    EXPECT_EQ(parts->GetTextSprite(1)->GetText(), "A");
    // Another kind discards the text with its glyphs.
    std::vector<int> numbers;
    // The numbers are copied out while the text still exists; after the gauge takes slot 1, `text`
    // must not be used, and only these numbers can show that the engine's sprites went too.
    text->GetSpriteNumbers(numbers);
    ASSERT_TRUE(EngineHas(numbers[0]));
    CHGaugeSprite* gauge = parts->GetHGaugeSprite(1);
    ASSERT_NE(gauge, nullptr);
    EXPECT_EQ(parts->GetSprite(1)->GetKind(), kSpriteKindHGauge);
    EXPECT_FALSE(EngineHas(numbers[0]));
    ASSERT_NE(parts->GetVGaugeSprite(2), nullptr);
    EXPECT_EQ(parts->GetSprite(2)->GetKind(), kSpriteKindVGauge);
    ASSERT_NE(parts->GetNumeralSprite(3), nullptr);
    EXPECT_EQ(parts->GetSprite(3)->GetKind(), kSpriteKindNumeral);
    // An index outside the slots, past the end or negative, gives null instead of a new sprite.
    EXPECT_EQ(parts->GetNumeralSprite(4), nullptr);
    EXPECT_EQ(parts->GetTextSprite(-1), nullptr);
    parts->Release();
}

TEST_F(PartSpriteSlotsTest, SlotImageWithEveryKindSavesAgainUnchanged) {
    CLLParts* parts = Make();
    CTextSprite* text = parts->GetTextSprite(0);
    text->SetFontSize(20);
    text->AddText("AB\nC");
    text->SetHighlight(1, 1, 255, 0, 0);
    CHGaugeSprite* h = parts->GetHGaugeSprite(1);
    ASSERT_TRUE(h->SetCG("hgauge"));
    h->SetNumerator(40.0f);
    CVGaugeSprite* v = parts->GetVGaugeSprite(2);
    ASSERT_TRUE(v->SetCG("vgauge"));
    v->SetClipRect(0, 10, 20, 100);
    CNumeralSprite* numeral = parts->GetNumeralSprite(3);
    numeral->SetValue(-1234);
    numeral->SetCommaFlag(true);
    numeral->SetCG("num%02d");

    fileimage::CFileImageMaker first;
    ASSERT_TRUE(parts->Save(first));
    CLLParts* copy = Make();
    fileimage::CFileImageAnalyser reader(first.GetVector());
    ASSERT_TRUE(copy->Load(reader));
    // Load must consume exactly what Save wrote; leftover bytes would mean the two disagree on the
    // layout.
    EXPECT_EQ(reader.GetRemaining(), 0u);
    EXPECT_EQ(copy->GetTextSprite(0)->GetText(), "AB\nC");
    // -1234 with the comma flag reads -1,234: a minus, four digits and a comma make six.
    EXPECT_EQ(copy->GetNumeralSprite(3)->GetCharacters().GetCount(), 6u);
    fileimage::CFileImageMaker second;
    ASSERT_TRUE(copy->Save(second));
    // Comparing whole images also covers values not checked one by one, such as the highlight and
    // the clip rectangle.
    EXPECT_EQ(first.GetVector(), second.GetVector());
    copy->Release();
    parts->Release();
}

}  // namespace
}  // namespace partsengine::testsupport_parts
