// The whole engine and single parts saved into script arrays and loaded back.
#include <climits>
#include <memory>
#include <random>

#include "parts/sprites/3d_layer_sprite.h"
#include "parts/sprites/cg_detection_sprite.h"
#include "parts/sprites/cg_sprite.h"
#include "parts/sprites/construction_sprite.h"
#include "parts/engine_state_image.h"
#include "parts/sprites/flat_sprite.h"
#include "parts/gui_engine.h"
#include "parts/sprites/h_gauge_sprite.h"
#include "parts/part_tree/ll_parts.h"
#include "parts/sprites/loop_cg_sprite.h"
#include "parts/sprites/movie_sprite.h"
#include "parts/sprites/numeral_sprite.h"
#include "parts/sprites/rectangle_detection_sprite.h"
#include "parts/tests/gui_fixture.h"
#include "parts/tests/part_sprite_fixture.h"
#include "parts/sprites/text_sprite.h"
#include "parts/sprites/v_gauge_sprite.h"
#include "testing/script_int_array.h"

namespace partsengine::testsupport_parts {
namespace {

using CIntArray = testsupport::CScriptIntArray;

class EngineStateImageTest : public PartSpriteFixture {
protected:
    void SetUp() override {
        PartSpriteFixture::SetUp();
        if (HasFatalFailure())
            return;
        m_gui = MakeEngine();
    }
    void TearDown() override {
        // Parts let go of their sprites while the sprite engine still exists.
        m_gui.reset();
        m_other.reset();
        PartSpriteFixture::TearDown();
    }

    std::unique_ptr<CGUIEngine> MakeEngine() {
        auto engine = std::make_unique<CGUIEngine>();
        engine->GetSurfaceFactory().SetFactory(surfacefactory::GetSurfaceFactory());
        engine->GetGraph().SetGraph(graph::GetGraph());
        // The engine's own Flat engine: Flat sprites need one, though the
        // stand-in never loads an animation from it.
        engine->GetStack().Init(&engine->GetFlatEngine(), &engine->GetSurfaceFactory(),
                                &engine->GetSpriteEngine(), &engine->GetGraph(), &engine->GetSoundManager());
        return engine;
    }

    CLLParts* Slots(CGUIEngine& engine, std::int32_t number) {
        CGUIComponent* part = engine.GetStack().Get(number);
        CGUIView* view = part ? part->MakePartsView() : nullptr;
        return view ? view->GetLLParts() : nullptr;
    }

    // Parts in the base controller and two pushed ones, sprites of several
    // kinds, a hidden part, queued messages, engine and part motions with one
    // stashed level, and two activity names. Without construction steps the
    // image loads quickly whatever its bytes say (a damaged step may ask for
    // a surface of any size up to the surface cap).
    void Populate(CGUIEngine& engine, bool withConstruction = true) {
        CGUIControllerStack& stack = engine.GetStack();
        CLLParts* first = Slots(engine, 1);
        ASSERT_NE(first, nullptr);
        first->SetSpriteKind(kSpriteKindCG, 0);
        auto* cg = static_cast<CCGSprite*>(first->GetSprite(0));
        ASSERT_NE(cg, nullptr);
        ASSERT_TRUE(cg->SetCG("hgauge", 0));
        first->GetTextSprite(1)->AddText("AB");
        ASSERT_TRUE(first->GetCGDetectionSprite(2)->SetCG("half32"));
        // A Flat sprite without an animation keeps its clip and speed.
        CFlatSprite* flat = first->GetFlatSprite(3);
        ASSERT_NE(flat, nullptr);
        ASSERT_TRUE(flat->SetFlatName(""));
        flat->SetClipRect(2, 3, 40, 30);
        flat->SetSpeed(0.75f);
        stack.Get(1)->GetModel().m_shakeXList.Add(CMotionDataInt(4, 0, 0, 90, ""));

        stack.PushController(stack.AllocateNumber(), 0);
        CLLParts* second = Slots(engine, 2);
        ASSERT_NE(second, nullptr);
        CNumeralSprite* numeral = second->GetNumeralSprite(0);
        numeral->SetValue(-1234);
        numeral->SetCG("num%02d");
        ASSERT_TRUE(second->GetHGaugeSprite(1)->SetCG("hgauge"));
        ASSERT_TRUE(second->GetVGaugeSprite(2)->SetCG("vgauge"));
        second->GetRectangleDetectionSprite(3)->SetRectangle(30.0f, 20.0f);
        stack.Get(2)->GetModel().m_cgList.Add(CMotionDataInt(1, 3, 10, 50, ""));

        stack.PushController(stack.AllocateNumber(), 1);
        CLLParts* third = Slots(engine, 3);
        ASSERT_NE(third, nullptr);
        ASSERT_TRUE(third->GetMovieSprite(0)->Create(32, 16, 10, 20, 30));
        if (withConstruction) {
            CConstructionSprite* built = third->GetConstructionSprite(1);
            ASSERT_TRUE(built->AddCreateStep(8, 8));
            ASSERT_TRUE(built->AddFillStep(0, 0, 4, 4, 200, 100, 50));
        }
        // The layer without a 3D service: its place and state only.
        ASSERT_NE(third->Get3DLayerSprite(2), nullptr);
        ASSERT_TRUE(third->GetLoopCGSprite(3)->SetLoopCG("num%02d", 0, 3, 100));
        CLLParts* hidden = Slots(engine, 4);
        ASSERT_NE(hidden, nullptr);
        hidden->GetTextSprite(0)->AddText("hidden");
        stack.Get(4)->GetModel().m_show = false;

        stack.Get(1)->OnClick(nullptr, 8, 9, 1);
        stack.Get(3)->OnKeyDown(nullptr, 32);
        stack.Get(2)->OnFocusIn(nullptr);

        engine.AddScreenShake(10, 4, 0, 200);
        engine.AddSoundCue(7, 40);
        engine.BeginEngineMotion();
        engine.AdvanceMotion(30, false);
        engine.StashEngineMotion(true);
        engine.AddScreenShake(6, 2, 5, 120);
        engine.BeginEngineMotion();
        engine.AdvanceMotion(12, false);

        ASSERT_TRUE(engine.GetActivityList().GetOrCreate("title").RegisterPart(1, "button"));
        engine.GetActivityList().GetOrCreate("menu");
    }

    std::vector<std::int32_t> Numbers(CGUIEngine& engine) {
        std::vector<std::int32_t> numbers;
        engine.GetAllPartNumbers(numbers);
        std::sort(numbers.begin(), numbers.end());
        return numbers;
    }

    std::unique_ptr<CGUIEngine> m_gui;
    std::unique_ptr<CGUIEngine> m_other;
    partstest::CGUIFixture m_views;
};

TEST_F(EngineStateImageTest, SaveLoadSaveIsByteIdentical) {
    Populate(*m_gui);
    ASSERT_FALSE(HasFatalFailure());
    CIntArray first;
    ASSERT_TRUE(SaveEngineState(*m_gui, &first));
    ASSERT_GE(first.m_values.size(), 2u);

    // Into a fresh engine, and back into the engine that saved it.
    m_other = MakeEngine();
    m_other->SetEngineMotionStep(3, true);
    ASSERT_TRUE(LoadEngineState(*m_other, &first));
    CIntArray second;
    ASSERT_TRUE(SaveEngineState(*m_other, &second));
    EXPECT_EQ(first.m_values, second.m_values);
    ASSERT_TRUE(LoadEngineState(*m_gui, &second));
    CIntArray third;
    ASSERT_TRUE(SaveEngineState(*m_gui, &third));
    EXPECT_EQ(first.m_values, third.m_values);

    EXPECT_EQ(Numbers(*m_other), (std::vector<std::int32_t>{1, 2, 3, 4}));
    // The stack always holds one pushed controller; the script pushed two more.
    EXPECT_EQ(m_other->GetStack().GetPushed().size(), 3u);
    EXPECT_EQ(m_other->GetMessages().GetMessages().size(), 3u);
    EXPECT_TRUE(m_other->IsMotionOn());
    EXPECT_EQ(m_other->GetMotionTime(), 12);
    EXPECT_EQ(m_other->GetMotionEndTime(), 120);
    // The activities come back by name only, empty.
    ASSERT_EQ(m_other->GetActivityList().GetCount(), 2u);
    ASSERT_NE(m_other->GetActivityList().Find("title"), nullptr);
    EXPECT_FALSE(m_other->GetActivityList().Find("title")->HasPartName("button"));
    // The stashed level comes back with its times.
    m_other->StashEngineMotion(false);
    EXPECT_EQ(m_other->GetMotionTime(), 12);  // restore while playing does nothing
    m_other->EndEngineMotion();
    m_other->StashEngineMotion(false);
    EXPECT_TRUE(m_other->IsMotionOn());
    EXPECT_EQ(m_other->GetMotionTime(), 30);
    EXPECT_EQ(m_other->GetMotionEndTime(), 200);
    // The loaded parts draw through their own sprites again.
    CLLParts* movie = Slots(*m_other, 3);
    ASSERT_NE(movie, nullptr);
    ASSERT_NE(movie->GetSprite(0), nullptr);
    EXPECT_EQ(movie->GetSprite(0)->GetKind(), kSpriteKindMovie);
    EXPECT_EQ(Slots(*m_other, 1)->GetTextSprite(1)->GetText(), "AB");
    const CSprite* flatSlot = Slots(*m_other, 1)->GetSprite(3);
    ASSERT_NE(flatSlot, nullptr);
    ASSERT_EQ(flatSlot->GetKind(), kSpriteKindFlat);
    const auto* flat = static_cast<const CFlatSprite*>(flatSlot);
    EXPECT_TRUE(flat->GetClipRect().Equals(CPixelRect(2, 3, 40, 30)));
    EXPECT_EQ(flat->GetSpeed(), 0.75f);
}

TEST_F(EngineStateImageTest, WithoutHiddenPartsLeavesThemOut) {
    Populate(*m_gui);
    ASSERT_FALSE(HasFatalFailure());
    CIntArray all;
    CIntArray shown;
    ASSERT_TRUE(SaveEngineState(*m_gui, &all));
    ASSERT_TRUE(SaveEngineStateWithoutHiddenParts(*m_gui, &shown));
    EXPECT_NE(all.m_values, shown.m_values);
    ASSERT_TRUE(LoadEngineState(*m_gui, &shown));
    EXPECT_EQ(Numbers(*m_gui), (std::vector<std::int32_t>{1, 2, 3}));
    EXPECT_EQ(m_gui->GetMessages().GetMessages().size(), 3u);
}

// A refused array changes nothing: the parts, messages and motion stay.
TEST_F(EngineStateImageTest, DamagedArraysAreRefusedBeforeClearing) {
    Populate(*m_gui);
    ASSERT_FALSE(HasFatalFailure());
    CIntArray good;
    ASSERT_TRUE(SaveEngineState(*m_gui, &good));
    CIntArray before;
    ASSERT_TRUE(SaveEngineState(*m_gui, &before));

    std::vector<std::pair<const char*, std::vector<int>>> cases = {
        {"empty", {}},
        {"one element", {good.m_values[0]}},
        {"negative size", good.m_values},
        {"size 2^31-1", good.m_values},
        {"size one short", good.m_values},
        {"short stream", std::vector<int>(good.m_values.begin(), good.m_values.end() - 2)},
    };
    cases[2].second[0] = -1;
    cases[3].second[0] = INT_MAX;
    cases[4].second[0] -= 1;
    for (auto& [name, values] : cases) {
        CIntArray array;
        array.m_values = values;
        EXPECT_FALSE(LoadEngineState(*m_gui, &array)) << name;
        CIntArray after;
        ASSERT_TRUE(SaveEngineState(*m_gui, &after));
        EXPECT_EQ(after.m_values, before.m_values) << name;
    }
    EXPECT_FALSE(LoadEngineState(*m_gui, nullptr));
    EXPECT_EQ(Numbers(*m_gui).size(), 4u);
}

// An image that unpacks but breaks off in the parts: the engine was already
// cleared and keeps what was read before the break.
TEST_F(EngineStateImageTest, BrokenImageLeavesAClearedEngine) {
    Populate(*m_gui);
    ASSERT_FALSE(HasFatalFailure());
    fileimage::CFileImageMaker writer;
    ASSERT_TRUE(m_gui->SaveStateImage(writer, false));
    std::vector<std::uint8_t> image = writer.GetVector();
    image.resize(image.size() / 2);
    EXPECT_FALSE(LoadEngineStateImage(*m_gui, image));
    EXPECT_TRUE(m_gui->GetMessages().GetMessages().empty());
    EXPECT_LT(Numbers(*m_gui).size(), 4u);
    EXPECT_TRUE(LoadEngineStateImage(*m_gui, {}) == false);
}

// Counts of 0 or below in the saved times and the activity names read as
// empty lists.
TEST_F(EngineStateImageTest, NegativeCountsReadAsEmptyLists) {
    m_other = MakeEngine();
    // A stack image holds at least one pushed controller.
    m_other->GetStack().GetTop();
    fileimage::CFileImageMaker stackImage;
    ASSERT_TRUE(m_other->GetStack().Save(stackImage));
    fileimage::CFileImageMaker writer;
    writer.GetVector().push_back(0);
    writer.WriteInt(0);
    writer.WriteInt(0);
    CMotionDataIntList empty;
    for (int i = 0; i < 3; ++i)
        empty.Save(writer);
    writer.WriteInt(-1);
    writer.WriteInt(INT_MIN);
    writer.GetVector().insert(writer.GetVector().end(), stackImage.GetVector().begin(),
                              stackImage.GetVector().end());
    writer.WriteInt(0);   // no messages
    writer.WriteInt(-5);  // no activity names
    Populate(*m_gui);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(LoadEngineStateImage(*m_gui, writer.GetVector()));
    EXPECT_TRUE(Numbers(*m_gui).empty());
    EXPECT_FALSE(m_gui->IsMotionOn());
    // Nothing is stashed: restoring finds no saved times.
    m_gui->StashEngineMotion(false);
    EXPECT_EQ(m_gui->GetMotionTime(), 0);
    EXPECT_EQ(m_gui->GetMotionEndTime(), 0);
    // The names already there stay: the image only adds its own.
    EXPECT_EQ(m_gui->GetActivityList().GetCount(), 2u);
}

// Damaged images either load or fail without harm: the good image loads
// again afterwards and saves unchanged.
TEST_F(EngineStateImageTest, MutatedImagesFailCleanly) {
    Populate(*m_gui, false);
    ASSERT_FALSE(HasFatalFailure());
    fileimage::CFileImageMaker writer;
    ASSERT_TRUE(m_gui->SaveStateImage(writer, false));
    const std::vector<std::uint8_t> image = writer.GetVector();
    std::mt19937 random(39);
    m_other = MakeEngine();
    for (int round = 0; round < 300; ++round) {
        std::vector<std::uint8_t> mutated = image;
        const int edits = 1 + static_cast<int>(random() % 4);
        for (int e = 0; e < edits; ++e)
            mutated[random() % mutated.size()] = static_cast<std::uint8_t>(random());
        LoadEngineStateImage(*m_other, mutated);
        // A load adds the image's activity names to those already there.
        m_other->GetActivityList().Clear();
        ASSERT_TRUE(LoadEngineStateImage(*m_other, image)) << round;
        fileimage::CFileImageMaker again;
        ASSERT_TRUE(m_other->SaveStateImage(again, false)) << round;
        const auto& out = again.GetVector();
        const auto diff = std::mismatch(out.begin(), out.end(), image.begin(), image.end());
        ASSERT_EQ(out, image) << round << " sizes " << out.size() << " " << image.size()
                              << " first difference at " << (diff.first - out.begin());
    }
}

TEST_F(EngineStateImageTest, PartStateRoundTrip) {
    Populate(*m_gui);
    ASSERT_FALSE(HasFatalFailure());
    CIntArray second;
    ASSERT_TRUE(SavePartState(*m_gui, 2, &second));
    ASSERT_TRUE(LoadPartState(*m_gui, 20, &second));
    CIntArray copy;
    ASSERT_TRUE(SavePartState(*m_gui, 20, &copy));
    EXPECT_EQ(copy.m_values, second.m_values);
    EXPECT_EQ(Slots(*m_gui, 20)->GetSprite(0)->GetKind(), kSpriteKindNumeral);

    // A number not yet used makes the part in the current controller.
    EXPECT_FALSE(m_gui->GetStack().Exists(77));
    CIntArray fresh;
    ASSERT_TRUE(SavePartState(*m_gui, 77, &fresh));
    EXPECT_TRUE(m_gui->GetStack().Exists(77));
    EXPECT_GE(fresh.m_values.size(), 2u);

    CIntArray shortArray;
    shortArray.m_values = {second.m_values[0]};
    EXPECT_FALSE(LoadPartState(*m_gui, 20, &shortArray));
    EXPECT_FALSE(LoadPartState(*m_gui, 20, nullptr));
    CIntArray after;
    ASSERT_TRUE(SavePartState(*m_gui, 20, &after));
    EXPECT_EQ(after.m_values, second.m_values);
}

// A part image names its parent by number: loaded into that parent's own
// parent it would close a cycle, so the part is left without a parent.
TEST_F(EngineStateImageTest, PartStateClosingAParentCycleLosesTheParent) {
    CGUIControllerStack& stack = m_gui->GetStack();
    ASSERT_TRUE(stack.Get(2)->SetParent(1));
    ASSERT_TRUE(stack.Get(3)->SetParent(2));
    CIntArray childOfTwo;
    ASSERT_TRUE(SavePartState(*m_gui, 3, &childOfTwo));
    EXPECT_TRUE(LoadPartState(*m_gui, 1, &childOfTwo));
    EXPECT_EQ(stack.Get(1)->GetModel().m_parent, 0);
    EXPECT_EQ(stack.Get(3)->GetTotalZ(), 0);
    m_gui->GetStack().Update(10, false, true);
}

}  // namespace
}  // namespace partsengine::testsupport_parts
