// Frames that follow settled ones: whatever changes between two frames (a
// flagged model value, a slot's CG, a clipper, a parent, the condition
// switch, a push between frames) ends up in the sprite records exactly as in
// an engine whose first frame starts from the same state, and a frame in
// which nothing changed leaves the records alone.
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "graphics/chipmunk/sprite_engine.h"
#include "parts/sprites/cg_sprite.h"
#include "parts/sprites/construction_sprite.h"
#include "parts/gui_engine.h"
#include "parts/part_tree/ll_parts.h"
#include "parts/tests/gui_fixture.h"
#include "parts/tests/part_sprite_fixture.h"
#include "parts/sprites/text_sprite.h"

namespace partsengine::testsupport_parts {
namespace {

constexpr int kParts = 4;

class SettledFrameTest : public PartSpriteFixture {
protected:
    void TearDown() override {
        m_engines.clear();
        PartSpriteFixture::TearDown();
    }

    // Parts 1..4 with a CG in slot 1; 2 is a child of 1, 4 of 3; 3 shows
    // only under the condition switch. With `restless`, part 5 is a lone
    // part whose view never settles (as a hovered widget's does), placed
    // between the trees in draw order; `step` is how far its update moves it
    // down each frame.
    CGUIEngine& MakeEngine(bool restless = false, float step = 0) {
        auto engine = std::make_unique<CGUIEngine>();
        engine->GetSurfaceFactory().SetFactory(surfacefactory::GetSurfaceFactory());
        engine->GetGraph().SetGraph(graph::GetGraph());
        engine->GetStack().Init(&engine->GetFlatEngine(), &engine->GetSurfaceFactory(),
                                &engine->GetSpriteEngine(), &engine->GetGraph(), &engine->GetSoundManager());
        for (int number = 1; number <= kParts; ++number) {
            CGUIComponent* part = engine->GetStack().Get(number);
            EXPECT_TRUE(Cg(*engine, number)->SetCG(number % 2 ? "hgauge" : "half32", 0));
            part->GetModel().m_x = static_cast<float>(10 * number);
            part->GetModel().m_y = static_cast<float>(7 * number);
            part->GetModel().m_z = number % 3;
        }
        engine->GetStack().Get(2)->SetParent(1);
        engine->GetStack().Get(4)->SetParent(3);
        engine->GetStack().Get(3)->GetModel().m_conditionalShow = true;
        if (restless) {
            CGUIViewFactory::Register(kViewHScrollbar, [step](CGUIComponent* part, CGUIComponentList*,
                                                              CGUIController*) -> CGUIView* {
                return new CRestlessView(part, step);
            });
            CGUIComponent* part = engine->GetStack().Get(5);
            part->GetModel().m_y = 20;
            part->GetModel().m_z = 1;
            EXPECT_NE(part->MakeView(kViewHScrollbar), nullptr);
        }
        m_engines.push_back(std::move(engine));
        return *m_engines.back();
    }

    static CCGSprite* Cg(CGUIEngine& engine, int number) {
        CGUIView* view = engine.GetStack().Get(number)->MakePartsView();
        CLLParts* slots = view ? view->GetLLParts() : nullptr;
        return slots ? dynamic_cast<CCGSprite*>(slots->GetSprite(1)) : nullptr;
    }

    struct CRecord {
        float x, y;
        int depth, alpha, clipper;
        bool shown;
        int width;
        bool operator==(const CRecord&) const = default;
        friend void PrintTo(const CRecord& r, std::ostream* out) {
            *out << "{x " << r.x << " y " << r.y << " depth " << r.depth << " alpha " << r.alpha << " clipper "
                 << r.clipper << (r.shown ? " shown" : " hidden") << " width " << r.width << "}";
        }
    };
    // Slot 1's record of every part; the clipper as the clipping part's
    // number (0 for none), so that two engines compare.
    static std::vector<CRecord> Records(CGUIEngine& engine) {
        std::vector<CRecord> records;
        for (int number = 1; number <= kParts; ++number) {
            const chipmunk::CSprite* r = Cg(engine, number)->GetHandle().GetSprite();
            int clipper = 0;
            for (int other = 1; other <= kParts && r; ++other)
                if (r->m_alphaClipperNumber == Cg(engine, other)->GetSpriteNumber())
                    clipper = other;
            if (!r)
                records.push_back(CRecord{});
            else if (!r->m_shown)  // where and how deep a hidden record stands is not drawn
                records.push_back(CRecord{0, 0, 0, 0, clipper, false, 0});
            else
                records.push_back(CRecord{r->m_x, r->m_y, r->m_depth, r->m_alpha, clipper, true,
                                          Cg(engine, number)->GetWidth()});
        }
        return records;
    }

    // Never settled; its update moves its part down by `step` without
    // flagging the model, as a widget placing itself does.
    class CRestlessView : public partstest::CFakeView {
    public:
        CRestlessView(CGUIComponent* part, float step) : CFakeView(kViewHScrollbar, part), m_step(step) {}
        void Update(int elapsed, bool fast, bool conditionSwitch) override {
            CFakeView::Update(elapsed, fast, conditionSwitch);
            m_part->GetModel().m_y += m_step;
        }
        float m_step;
    };
    static partstest::CFakeView* Restless(CGUIEngine& engine) {
        return partstest::Fake(engine.GetStack().Get(5));
    }
    // Parts 1 and 3 moved right by `by`, flagged as a script's move is.
    static void MoveOneAndThree(CGUIEngine& engine, float by) {
        for (int number : {1, 3}) {
            engine.GetStack().Get(number)->GetModel().m_x += by;
            engine.GetStack().Get(number)->GetModel().m_changed = true;
        }
    }
    // Frames in each of which parts 1 and 3 move one pixel right.
    static void MovingFrames(CGUIEngine& engine, int frames) {
        for (int frame = 0; frame < frames; ++frame) {
            MoveOneAndThree(engine, 1);
            engine.Update(16, false, true);
        }
    }

    partstest::CGUIFixture m_views;
    std::vector<std::unique_ptr<CGUIEngine>> m_engines;
};

TEST_F(SettledFrameTest, ChangesBetweenSettledFramesEndInTheRecordsAsInAFirstFrame) {
    struct Case {
        std::string name;
        std::function<void(CGUIEngine&)> change;
        // The switch of the frames before the change and of the frame after.
        bool settledSwitch;
        bool conditionSwitch;
    };
    auto flagged = [](int number, auto write) {
        return [number, write](CGUIEngine& engine) {
            CGUIModel& model = engine.GetStack().Get(number)->GetModel();
            write(model);
            model.m_changed = true;
        };
    };
    const std::vector<Case> cases = {
        {"nothing", [](CGUIEngine&) {}, true, true},
        {"parent moved", flagged(1, [](CGUIModel& m) { m.m_x += 5; }), true, true},
        {"hidden", flagged(4, [](CGUIModel& m) { m.m_show = false; }), true, true},
        {"alpha and z", flagged(2, [](CGUIModel& m) { m.m_alpha = 40, m.m_z = 9; }), true, true},
        {"another CG", [](CGUIEngine& e) { ASSERT_TRUE(Cg(e, 2)->SetCG("hgauge", 0)); }, true, true},
        {"clipper", [](CGUIEngine& e) { e.GetStack().Get(4)->SetAlphaClipper(1); }, true, true},
        {"new parent", [](CGUIEngine& e) { ASSERT_TRUE(e.GetStack().Get(2)->SetParent(3)); }, true, true},
        {"condition switch off", [](CGUIEngine&) {}, true, false},
        {"condition switch on", [](CGUIEngine&) {}, false, true},
        // A view asked for its place pushes with the switch on, between
        // frames that run with it off.
        {"push between frames", [](CGUIEngine& e) { e.GetStack().Get(3)->GetView()->GetLeft(1); }, false, false},
    };
    // Beside a part that never settles, the settled trees are left out of
    // the frame's passes, and the same changes must still reach them.
    for (bool restless : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name + (restless ? " beside a restless part" : ""));
            // The settled engine: two frames, then the change, then a frame.
            CGUIEngine& settled = MakeEngine(restless);
            for (int frame = 0; frame < 3; ++frame)
                settled.Update(16, false, c.settledSwitch);
            c.change(settled);
            settled.Update(16, false, c.conditionSwitch);
            // The same state reached before any frame.
            CGUIEngine& fresh = MakeEngine(restless);
            c.change(fresh);
            fresh.Update(16, false, c.conditionSwitch);
            EXPECT_EQ(Records(settled), Records(fresh));
            if (restless) {
                EXPECT_EQ(Restless(settled)->m_z, Restless(fresh)->m_z);
            }
            m_engines.clear();
        }
}

// A text part settles like any other; whatever a script then does to its
// text sprite (text, style, highlights) reaches the sprite in the next frame.
TEST_F(SettledFrameTest, ATextChangedOnASettledPartIsPushedByTheNextFrame) {
    const struct {
        const char* name;
        std::function<void(CTextSprite&)> change;
    } cases[] = {
        {"text", [](CTextSprite& t) { t.SetText("abcdef"); }},
        {"added text", [](CTextSprite& t) { t.AddText("gh"); }},
        {"font size", [](CTextSprite& t) { t.SetFontSize(40); }},
        {"highlight", [](CTextSprite& t) { t.AddHighlight(0, 1, 255, 0, 0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CGUIEngine& engine = MakeEngine();
        CGUIView* view = engine.GetStack().Get(6)->MakePartsView();
        ASSERT_NE(view, nullptr);
        CTextSprite* text = view->GetLLParts()->GetTextSprite(1);
        ASSERT_NE(text, nullptr);
        text->SetText("ab");
        engine.Update(16, false, true);
        engine.Update(16, false, true);
        ASSERT_FALSE(text->IsDirty());
        c.change(*text);
        ASSERT_TRUE(text->IsDirty());
        engine.Update(16, false, true);
        EXPECT_FALSE(text->IsDirty());
        m_engines.clear();
    }
}

TEST_F(SettledFrameTest, AFrameWithNothingChangedWritesNoRecord) {
    // A part that never settles is updated every frame and leaves the
    // settled trees alone all the same.
    for (bool restless : {false, true}) {
        SCOPED_TRACE(restless ? "beside a restless part" : "alone");
        CGUIEngine& engine = MakeEngine(restless);
        engine.Update(16, false, true);
        engine.Update(16, false, true);
        const std::vector<CRecord> before = Records(engine);
        chipmunk::CSprite* record = Cg(engine, 4)->GetHandle().GetSprite();
        ASSERT_NE(record, nullptr);
        record->m_x = -999;
        record->m_depth = 777;
        for (int frame = 0; frame < 3; ++frame)
            engine.Update(16, false, true);
        EXPECT_EQ(record->m_x, -999);
        EXPECT_EQ(record->m_depth, 777);
        if (restless) {
            EXPECT_EQ(Restless(engine)->m_updates, 5);
        }
        // A change anywhere in the tree puts the whole tree back.
        engine.GetStack().Get(3)->GetModel().m_changed = true;
        engine.Update(16, false, true);
        EXPECT_EQ(Records(engine), before);
        m_engines.clear();
    }
}

// A part that moves itself in its update passes the settled trees one by
// one: every frame sorts it into its place and numbers the depths as an
// engine whose first frame starts there.
TEST_F(SettledFrameTest, APartMovingPastSettledTreesIsSortedIntoPlace) {
    constexpr float kStep = 9;
    constexpr int kFrames = 8;
    // The moving engine's frames first: no other engine changes anything
    // in between.
    CGUIEngine& moving = MakeEngine(true, kStep);
    struct CFrame {
        float y;
        std::vector<CRecord> records;
        std::int32_t depth;
    };
    std::vector<CFrame> frames;
    for (int frame = 0; frame < kFrames; ++frame) {
        const float y = moving.GetStack().Get(5)->GetModel().m_y;
        moving.Update(16, false, true);
        frames.push_back({y, Records(moving), Restless(moving)->m_z});
    }
    // It passes part 1's and then part 4's place.
    EXPECT_NE(frames.front().depth, frames.back().depth);
    for (int frame = 0; frame < kFrames; ++frame) {
        SCOPED_TRACE(frame);
        CGUIEngine& fresh = MakeEngine(true, kStep);
        fresh.GetStack().Get(5)->GetModel().m_y = frames[frame].y;
        fresh.Update(16, false, true);
        EXPECT_EQ(frames[frame].records, Records(fresh));
        EXPECT_EQ(frames[frame].depth, Restless(fresh)->m_z);
        m_engines.pop_back();
    }
}

// While the trees move every frame, a slot's depths are left as numbered
// unless something new comes: a picture put into an empty slot (between
// frames, or by another part's update, a case of the same count) is
// numbered with the part's other slots, and a depth written from outside
// into a record is put back.
TEST_F(SettledFrameTest, SlotsOfMovingPartsKeepTheirDepthsInStep) {
    struct Case {
        std::string name;
        int slot;
        bool outsideWrite;
        // The part pushed into its sprites between frames (a script asking
        // for its left edge), which clears the new picture's dirty flag.
        bool push;
    };
    const std::vector<Case> cases = {
        {"picture into slot 2", 2, false, false},
        {"picture into slot 3", 3, false, false},
        {"picture into slot 2, pushed between frames", 2, false, true},
        {"slot 1 depth written from outside", 1, true, false},
    };
    auto record = [](CGUIEngine& engine, int slot) -> chipmunk::CSprite* {
        CLLParts* slots = engine.GetStack().Get(4)->GetView()->GetLLParts();
        auto* cg = slots ? dynamic_cast<CCGSprite*>(slots->GetSprite(slot)) : nullptr;
        return cg ? cg->GetHandle().GetSprite() : nullptr;
    };
    auto putPicture = [](CGUIEngine& engine, int slot) {
        auto* cg = dynamic_cast<CCGSprite*>(engine.GetStack().Get(4)->GetView()->GetLLParts()->GetSprite(slot));
        return cg && cg->SetCG("half32", 0);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CGUIEngine& engine = MakeEngine();
        MovingFrames(engine, 3);
        ASSERT_NE(record(engine, 1), nullptr);
        if (c.outsideWrite) {
            record(engine, 1)->m_depth = 777;
        } else {
            ASSERT_TRUE(putPicture(engine, c.slot));
        }
        if (c.push)
            engine.GetStack().Get(4)->GetView()->GetLeft(1);
        MovingFrames(engine, 1);
        // The same state reached in a first frame.
        CGUIEngine& fresh = MakeEngine();
        MoveOneAndThree(fresh, 4);
        if (!c.outsideWrite) {
            ASSERT_TRUE(putPicture(fresh, c.slot));
        }
        fresh.Update(16, false, true);
        ASSERT_NE(record(engine, c.slot), nullptr);
        ASSERT_NE(record(fresh, c.slot), nullptr);
        EXPECT_EQ(record(engine, 1)->m_depth, record(fresh, 1)->m_depth);
        EXPECT_EQ(record(engine, c.slot)->m_depth, record(fresh, c.slot)->m_depth);
        // An empty CG sprite takes its depth too: slot s stands s - 1 past slot 1.
        EXPECT_EQ(record(engine, c.slot)->m_depth, record(engine, 1)->m_depth + c.slot - 1);
        m_engines.clear();
    }
}

// While every tree moves, each part is numbered as its update ends with
// the depths it took last time: a part that now takes more, or fewer, moves
// every part drawn after it, as a first frame numbers them.
TEST_F(SettledFrameTest, EveryPartMovingTakesTheDepthsAFirstFrameGives) {
    struct Case {
        std::string name;
        std::function<void(CGUIEngine&)> change;
    };
    auto write = [](int number, auto change) {
        return [number, change](CGUIEngine& engine) { change(engine.GetStack().Get(number)->GetModel()); };
    };
    const std::vector<Case> cases = {
        {"nothing", [](CGUIEngine&) {}},
        // Part 3 is drawn first: hidden, it takes no depths.
        {"first part hidden", write(3, [](CGUIModel& m) { m.m_show = false; })},
        {"part added", [](CGUIEngine& e) { ASSERT_TRUE(Cg(e, 6)->SetCG("half32", 0)); }},
        // Part 1 goes from before part 4 (same total z) to after it: the
        // walk numbers the new order as it goes.
        {"a part passes another", write(1, [](CGUIModel& m) { m.m_y = 100; })},
        // The same while part 3 and its child 4 stop taking depths.
        {"a part passes another as two hide",
         [](CGUIEngine& e) {
             e.GetStack().Get(1)->GetModel().m_y = 100;
             e.GetStack().Get(3)->GetModel().m_show = false;
         }},
        {"a hidden part passes another",
         [](CGUIEngine& e) {
             e.GetStack().Get(1)->GetModel().m_y = 100;
             e.GetStack().Get(1)->GetModel().m_show = false;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CGUIEngine& engine = MakeEngine();
        MovingFrames(engine, 3);
        c.change(engine);
        MovingFrames(engine, 2);
        CGUIEngine& fresh = MakeEngine();
        c.change(fresh);
        MoveOneAndThree(fresh, 5);
        fresh.Update(16, false, true);
        EXPECT_EQ(Records(engine), Records(fresh));
        m_engines.clear();
    }
}

// While every tree moves, the walk passes by the parts it found under a
// parent before it began. An update that takes a part's parent away later
// in the walk (cuts the link, or removes the parent) leaves that part a root
// of its own: it is updated there and then, its record off its old parent's
// offset as a first frame places it.
TEST_F(SettledFrameTest, APartLeftWithoutItsParentDuringTheWalkIsUpdatedAsARoot) {
    using Cut = std::function<void(CGUIComponentList&)>;
    // Part 5's view runs `m_cut` in its update when armed. The walk updates
    // part 1's tree (2 with it) before part 5, and part 2 is drawn last.
    struct CCuttingView : partstest::CFakeView {
        explicit CCuttingView(CGUIComponent* part) : CFakeView(kViewHScrollbar, part) {}
        void Update(int elapsed, bool fast, bool conditionSwitch) override {
            CFakeView::Update(elapsed, fast, conditionSwitch);
            if (m_cut)
                m_cut(*m_part->GetList());
            m_cut = nullptr;
        }
        Cut m_cut;
    };
    CGUIViewFactory::Register(kViewHScrollbar,
                              [](CGUIComponent* part, CGUIComponentList*, CGUIController*) -> CGUIView* {
                                  return new CCuttingView(part);
                              });
    auto makeEngine = [this]() -> CGUIEngine& {
        CGUIEngine& engine = MakeEngine();
        CGUIComponent* part = engine.GetStack().Get(5);
        part->GetModel().m_y = 20;
        part->GetModel().m_z = 1;
        EXPECT_NE(part->MakeView(kViewHScrollbar), nullptr);
        return engine;
    };
    // Part 2's record: where it stands.
    auto place = [](CGUIEngine& engine) {
        const chipmunk::CSprite* r = Cg(engine, 2)->GetHandle().GetSprite();
        return r ? std::pair{r->m_x, r->m_y} : std::pair{-1.0f, -1.0f};
    };
    const std::vector<std::pair<std::string, Cut>> cases = {
        {"link cut", [](CGUIComponentList& list) { list.Get(2)->SetParent(0); }},
        {"parent removed", [](CGUIComponentList& list) { list.Remove(1); }},
    };
    for (const auto& [name, cut] : cases) {
        SCOPED_TRACE(name);
        CGUIEngine& engine = makeEngine();
        MovingFrames(engine, 3);
        static_cast<CCuttingView*>(engine.GetStack().Get(5)->GetView())->m_cut = cut;
        MovingFrames(engine, 1);
        EXPECT_EQ(engine.GetStack().Get(2)->GetParent(), nullptr);
        CGUIEngine& fresh = makeEngine();
        MoveOneAndThree(fresh, 4);
        cut(*fresh.GetStack().Get(5)->GetList());
        fresh.Update(16, false, true);
        EXPECT_EQ(place(engine), place(fresh));
        m_engines.clear();
    }
}

}  // namespace
}  // namespace partsengine::testsupport_parts

namespace partsengine::testsupport_parts {
namespace {

// A construction picture is built once and then left alone; a new build
// between settled frames (a new record) is placed by the next frame.
TEST_F(SettledFrameTest, ARebuiltConstructionPictureIsPlacedByTheNextFrame) {
    CGUIEngine& engine = MakeEngine();
    CGUIComponent* part = engine.GetStack().Get(2);
    CLLParts* slots = part->GetView()->GetLLParts();
    ASSERT_NE(slots, nullptr);
    slots->SetSpriteKind(kSpriteKindConstruction, 1);
    CConstructionSprite* picture = slots->GetConstructionSprite(1);
    ASSERT_NE(picture, nullptr);
    picture->AddCreateStep(20, 10);
    ASSERT_TRUE(picture->Build());
    for (int frame = 0; frame < 3; ++frame)
        engine.Update(16, false, true);
    EXPECT_TRUE(part->IsTreeSettled(nullptr));
    const chipmunk::CSprite* first = picture->GetPicture().GetSprite();
    ASSERT_NE(first, nullptr);
    const int depth = first->m_depth;
    picture->AddCreateStep(40, 10);
    ASSERT_TRUE(picture->Build());
    engine.Update(16, false, true);
    const chipmunk::CSprite* second = picture->GetPicture().GetSprite();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->m_width, 40);
    EXPECT_TRUE(second->m_shown);
    EXPECT_EQ(second->m_depth, depth);
    EXPECT_EQ(second->m_x, part->GetTotalX());
    EXPECT_EQ(second->m_y, part->GetTotalY());
}

// A frame hands each part's totals down to its children instead of walking
// to the root for each part: what the records get must be what the getters
// answer after the frame, along a chain deeper than the walk's local room,
// through colours, alpha, an inherited clipper and a hidden part, and under
// a part whose view moves it during its own update.
TEST_F(SettledFrameTest, AFramesTotalsAlongADeepChainAreTheGettersTotals) {
    CGUIEngine& engine = MakeEngine(true, 3.0f);
    constexpr int kFirst = 11, kLast = 32;
    for (int number = kFirst; number <= kLast; ++number) {
        CGUIComponent* part = engine.GetStack().Get(number);
        ASSERT_TRUE(Cg(engine, number)->SetCG("hgauge", 0));
        CGUIModel& model = part->GetModel();
        model.m_x = 1.5f * static_cast<float>(number % 4);
        model.m_y = static_cast<float>(number % 3) - 0.25f;
        model.m_alpha = number % 5 == 0 ? 200 : 255;
        model.m_addColor[number % 3] = number % 7 == 0 ? 30 : 0;
        model.m_multiplyColor[(number + 1) % 3] = number % 6 == 0 ? 128 : 255;
        if (number > kFirst) {
            ASSERT_TRUE(part->SetParent(number == 20 ? 5 : number - 1));
        }
    }
    // Part 5 moves itself down in its update; 19 goes on above it.
    ASSERT_TRUE(engine.GetStack().Get(5)->SetParent(19));
    engine.GetStack().Get(kFirst)->SetAlphaClipper(1);
    // The second frame moves the chain's root, so that every part pushes,
    // and hides the middle of the chain.
    for (int frame = 0; frame < 2; ++frame) {
        engine.GetStack().Get(kFirst)->GetModel().m_x += static_cast<float>(frame);
        engine.GetStack().Get(kFirst)->GetModel().m_changed = true;
        engine.GetStack().Get(15)->GetModel().m_show = frame == 0;
        engine.Update(16, false, true);
        for (int number = kFirst; number <= kLast; ++number) {
            SCOPED_TRACE(number);
            CGUIComponent* part = engine.GetStack().Get(number);
            const chipmunk::CSprite* r = Cg(engine, number)->GetHandle().GetSprite();
            ASSERT_NE(r, nullptr);
            EXPECT_EQ(r->m_shown, part->IsTotalShown(true));
            EXPECT_EQ(r->m_shown, frame == 0 || number < 15);
            if (!r->m_shown)  // a hidden record keeps what it had
                continue;
            EXPECT_EQ(r->m_x, part->GetTotalX());
            EXPECT_EQ(r->m_y, part->GetTotalY());
            EXPECT_EQ(r->m_alpha, part->GetTotalAlpha());
            EXPECT_EQ(r->m_alphaClipperNumber, Cg(engine, 1)->GetSpriteNumber());
            EXPECT_EQ(r->m_addColour[0], part->GetTotalAddR());
            EXPECT_EQ(r->m_addColour[1], part->GetTotalAddG());
            EXPECT_EQ(r->m_addColour[2], part->GetTotalAddB());
            EXPECT_EQ(r->m_multiplyColour[0], part->GetTotalMultiplyR());
            EXPECT_EQ(r->m_multiplyColour[1], part->GetTotalMultiplyG());
            EXPECT_EQ(r->m_multiplyColour[2], part->GetTotalMultiplyB());
        }
    }
}

// A part changed in frame after frame keeps no settled image meanwhile: once
// it stops, it settles within two frames, and a later change that no one
// flagged is still seen.
TEST_F(SettledFrameTest, APartThatStopsMovingSettlesAndStillSeesAnUnflaggedChange) {
    for (int moving : {1, 2, 5}) {
        SCOPED_TRACE(moving);
        CGUIEngine& engine = MakeEngine();
        MovingFrames(engine, moving);
        for (int frame = 0; frame < 2; ++frame)
            engine.Update(16, false, true);
        CGUIComponent* part = engine.GetStack().Get(1);
        EXPECT_TRUE(part->IsTreeSettled(nullptr));
        chipmunk::CSprite* record = Cg(engine, 2)->GetHandle().GetSprite();
        ASSERT_NE(record, nullptr);
        record->m_x = -999;
        engine.Update(16, false, true);
        EXPECT_EQ(record->m_x, -999);
        // Moved without the changed flag: the image the part keeps sees it.
        part->GetModel().m_y += 3;
        EXPECT_FALSE(part->IsTreeSettled(nullptr));
        m_engines.clear();
    }
}

// The settled check refuses a part with a link or an alpha clipper set, and
// its image keeps only whether one was set: a link set when the image was
// kept and cleared since without the changed flag is not taken for settled.
TEST_F(SettledFrameTest, ALinkClearedWithoutTheFlagIsNotTakenForSettled) {
    const struct {
        const char* name;
        std::int32_t CGUIModel::*link;
    } cases[] = {
        {"check link", &CGUIModel::m_checkLink}, {"fade link", &CGUIModel::m_fadeLink},
        {"alpha link", &CGUIModel::m_alphaLink}, {"h scroll link", &CGUIModel::m_hScrollLink},
        {"v scroll link", &CGUIModel::m_vScrollLink}, {"alpha clipper", &CGUIModel::m_alphaClipper},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CGUIEngine& engine = MakeEngine();
        CGUIComponent* part = engine.GetStack().Get(2);
        part->GetModel().*c.link = 99;
        for (int frame = 0; frame < 3; ++frame)
            engine.Update(16, false, true);
        EXPECT_FALSE(part->IsTreeSettled(nullptr));
        part->GetModel().*c.link = 0;
        EXPECT_FALSE(part->IsTreeSettled(nullptr));
        engine.Update(16, false, true);
        EXPECT_TRUE(part->IsTreeSettled(nullptr));
        m_engines.clear();
    }
}

}  // namespace
}  // namespace partsengine::testsupport_parts

namespace partsengine::testsupport_parts {
namespace {

// A lone part whose view is settled only when told and, when given one,
// runs a change once in its next update.
class CHookView : public partstest::CFakeView {
public:
    explicit CHookView(CGUIComponent* part) : CFakeView(kViewHScrollbar, part) {}
    void Update(int elapsed, bool fast, bool conditionSwitch) override {
        CFakeView::Update(elapsed, fast, conditionSwitch);
        if (m_onUpdate)
            std::exchange(m_onUpdate, nullptr)();
    }
    bool IsSettled() override { return m_settled; }
    std::function<void()> m_onUpdate;
    bool m_settled = false;
};

// Part `number` with a hook view, drawn among parts 1 to 4 (between 1 and
// 4 at y 20).
CHookView* AddHooked(CGUIEngine& engine, int number, float y) {
    CGUIViewFactory::Register(kViewHScrollbar, [](CGUIComponent* part, CGUIComponentList*, CGUIController*) {
        return new CHookView(part);
    });
    CGUIComponent* part = engine.GetStack().Get(number);
    part->GetModel().m_y = y;
    part->GetModel().m_z = 1;
    return static_cast<CHookView*>(part->MakeView(kViewHScrollbar));
}

// A restless part whose update changes nothing is left to its view and its
// key from frame to frame: whatever moves, re-z's or hides it without a
// flag, between frames or in its view's update, and a scroll link moving
// it, end in the records and the draw order as in a first frame.
TEST_F(SettledFrameTest, AQuietRestlessPartStillShowsUnflaggedChanges) {
    struct Case {
        std::string name;
        std::function<void(CGUIEngine&)> change;
        bool byView;
        // Before any frame, in both engines.
        std::function<void(CGUIEngine&)> setup = [](CGUIEngine&) {};
    };
    auto write = [](auto change) {
        return [change](CGUIEngine& engine) { change(engine.GetStack().Get(5)->GetModel()); };
    };
    // Part 6, a vertical scroll bar, scrolls part 5 up by 40 to its place
    // between parts 1 and 4.
    auto scrollLinked = [](CGUIEngine& engine) {
        ASSERT_NE(engine.GetStack().Get(6)->MakeView(kViewVScrollbar), nullptr);
        partstest::Fake(engine.GetStack().Get(6))->m_offset = 40;
        engine.GetStack().Get(5)->GetModel().m_vScrollLink = 6;
        engine.GetStack().Get(5)->GetModel().m_y = 60;
    };
    const std::vector<Case> cases = {
        {"moved past part 4", write([](CGUIModel& m) { m.m_y = 60; }), false},
        {"moved before part 1 by its view", write([](CGUIModel& m) { m.m_y = 0; }), true},
        {"moved right onto part 1's place", write([](CGUIModel& m) { m.m_y = 7, m.m_x = 5; }), false},
        {"re-z'ed", write([](CGUIModel& m) { m.m_z = 5; }), false},
        {"re-z'ed by its view", write([](CGUIModel& m) { m.m_z = 0; }), true},
        {"shaken", write([](CGUIModel& m) { m.m_shakeY = 50; }), false},
        {"hidden", write([](CGUIModel& m) { m.m_show = false; }), false},
        {"hidden by its view", write([](CGUIModel& m) { m.m_show = false; }), true},
        // Its y now the scrolled y it had: it goes before part 1.
        {"scrolled, moved before part 1", write([](CGUIModel& m) { m.m_y = 20; }), false, scrollLinked},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CGUIEngine& engine = MakeEngine();
        CHookView* hooked = AddHooked(engine, 5, 20);
        c.setup(engine);
        for (int frame = 0; frame < 4; ++frame)
            engine.Update(16, false, true);
        if (c.byView)
            hooked->m_onUpdate = [&] { c.change(engine); };
        else
            c.change(engine);
        for (int frame = 0; frame < 2; ++frame)
            engine.Update(16, false, true);
        EXPECT_FALSE(hooked->m_onUpdate);
        // The same state reached before any frame.
        CGUIEngine& fresh = MakeEngine();
        CHookView* freshHooked = AddHooked(fresh, 5, 20);
        c.setup(fresh);
        c.change(fresh);
        for (int frame = 0; frame < 2; ++frame)
            fresh.Update(16, false, true);
        EXPECT_EQ(Records(engine), Records(fresh));
        if (fresh.GetStack().Get(5)->GetModel().m_show) {
            EXPECT_EQ(hooked->m_z, freshHooked->m_z);
        }
        m_engines.clear();
    }
}

// The restless parts are followed as they change: one whose view settles
// is updated once more when something moved it since its last update, and
// then left alone; one that stirs (flagged, as a hovered widget's part is)
// is updated from the next frame on, beside the first or alone.
TEST_F(SettledFrameTest, RestlessPartsThatSettleOrStirAreFollowed) {
    CGUIEngine& engine = MakeEngine();
    CHookView* first = AddHooked(engine, 5, 20);
    CHookView* second = AddHooked(engine, 6, 40);
    second->m_settled = true;
    auto frames = [&engine](int count) {
        for (int frame = 0; frame < count; ++frame)
            engine.Update(16, false, true);
    };
    frames(4);
    EXPECT_EQ(first->m_updates, 4);
    EXPECT_EQ(second->m_updates, 1);
    // The first settles, then stirs again.
    first->m_settled = true;
    frames(2);
    EXPECT_EQ(first->m_updates, 4);
    first->m_settled = false;
    engine.GetStack().Get(5)->GetModel().m_changed = true;
    frames(3);
    EXPECT_EQ(first->m_updates, 7);
    // It settles, moved past part 4 without a flag since its update.
    first->m_settled = true;
    engine.GetStack().Get(5)->GetModel().m_y = 60;
    frames(3);
    EXPECT_EQ(first->m_updates, 8);
    CGUIEngine& fresh = MakeEngine();
    AddHooked(fresh, 5, 60)->m_settled = true;
    AddHooked(fresh, 6, 40)->m_settled = true;
    fresh.Update(16, false, true);
    EXPECT_EQ(Records(engine), Records(fresh));
    // The second stirs, then the first again.
    second->m_settled = false;
    engine.GetStack().Get(6)->GetModel().m_changed = true;
    frames(3);
    EXPECT_EQ(second->m_updates, 4);
    EXPECT_EQ(first->m_updates, 8);
    first->m_settled = false;
    engine.GetStack().Get(5)->GetModel().m_changed = true;
    frames(3);
    EXPECT_EQ(second->m_updates, 7);
    EXPECT_EQ(first->m_updates, 11);
}

}  // namespace
}  // namespace partsengine::testsupport_parts
