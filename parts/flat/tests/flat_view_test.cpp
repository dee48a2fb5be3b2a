/*
 * Plays small animations, written and parsed in memory, through CFlatView and its tree of layer
 * views, and checks them by short text traces: the root's current frame followed by the sounds
 * just played. Time goes in through AddTime and is used by Update, which steps the root layer
 * view; Step can also be called directly, without the clock. Seeks are requested by setting two
 * fields of the view that the next Update uses up. Jumps, stops, nested timelines, clock limits,
 * depth numbers, hit tests and sound substitutes are covered on the same fixture.
 */
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "graphics/chipmunk/sprite.h"
#include "parts/flat/flat_data.h"
#include "parts/flat/flat_layer_graphic_view.h"
#include "parts/flat/flat_layer_view.h"
#include "parts/flat/flat_proxy_data.h"
#include "parts/flat/flat_sprite_view.h"
#include "parts/flat/flat_view.h"
#include "parts/flat/tests/flat_fixture.h"
#include "parts/drawing/ll_sprite.h"
#include "parts/tests/recording_sound_manager.h"
#include "parts/tests/sprite_fixture.h"
#include "testing/flat_writer.h"
#include "testing/image_writers.h"

namespace partsengine {
namespace {

using namespace testsupport;
using testsupport_parts::SpriteFixture;

using flattest::Releaser;
using DataPtr = std::unique_ptr<CFlatData, Releaser<CFlatData>>;
using ViewPtr = std::unique_ptr<CFlatView, Releaser<CFlatView>>;

using flattest::Square;

// A sound's data is simply its name, so the bytes recorded by the sound manager can be read
// directly as the trace.
FlatBytes Bytes(const std::string& text) {
    return FlatBytes(text.begin(), text.end());
}

// Builds a layer of kind 4, which plays the resource at the listed frames. The span of one frame
// does not limit them: the cases below hear keys at 6, 9 and 10.
FlatLayer SoundLayer(const std::string& resource, std::vector<std::int32_t> frames) {
    FlatLayer layer;
    layer.name = "sound " + resource;
    layer.resource = resource;
    layer.kind = 4;
    layer.start = 0;
    layer.count = 1;
    layer.soundFrames = std::move(frames);
    return layer;
}

// Level(3) gives "n3". The letter keeps these names apart from the "t1" that Make puts in each
// library.
std::string Level(int level) {
    std::string name = std::to_string(level);
    name.insert(name.begin(), 'n');
    return name;
}

// Command 1 with its target: on arriving at the frame, playback goes on at the target instead.
FlatScriptKey Jump(int frame, int target) {
    return FlatScriptKey{frame, {1, target, 0}};
}
// Command 2 stops playback on the frame.
FlatScriptKey Stop(int frame) {
    return FlatScriptKey{frame, {2, 0}};
}

// Builds a layer of kind 5, which draws nothing and carries the script keys.
FlatLayer ScriptLayer(std::vector<FlatScriptKey> keys) {
    FlatLayer layer;
    layer.name = "script";
    layer.kind = 5;
    layer.start = 0;
    layer.count = 1;
    layer.scriptKeys = std::move(keys);
    return layer;
}

class FlatViewTest : public SpriteFixture {
public:
    // Images "a" (2 x 2) and "b" (3 x 3), sounds "se" and "se2", a nested
    // timeline "t1" showing "b" over 20 frames, and the main timeline given.
    DataPtr Make(const std::vector<FlatLayer>& layers, int frameRate = 30,
                 std::vector<FlatEntry> extra = {}) {
        CFlatWriter w(6);
        FlatHeader header;
        header.version = 6;
        header.frameRate = frameRate;
        w.AddHeader(header);
        std::vector<FlatEntry> entries{
            w.Image("a", Square(2)), w.Image("b", Square(3)), CFlatWriter::Sound("se", Bytes("se")),
            CFlatWriter::Sound("se2", Bytes("se2")), w.TimeLineEntry("t1", {{FlatGraphicLayer("b", 0, 20)}})};
        // Extra entries go into the library before the main timeline is added, so its layers can
        // name them.
        for (FlatEntry& entry : extra)
            entries.push_back(std::move(entry));
        w.AddLibrary(entries);
        w.AddTimeLine(FlatTimeLine(layers));
        const FlatBytes file = w.Build();
        DataPtr data(new CFlatData());
        // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a
        // value.
        EXPECT_TRUE(data->Parse(file.data(), static_cast<std::int64_t>(file.size()))) << data->GetError();
        const std::string own = "own";
        // Gives each animation a sound of its own next to those in the library. It shows up in the
        // traces as "own" when playback starts at frame 0.
        data->AddSound("", reinterpret_cast<const std::uint8_t*>(own.data()), own.size());
        return data;
    }

    // Wires the view to the fixture's sound manager and proxy, so that a test can watch the sounds
    // and change the substitutes while the view runs.
    ViewPtr View(CFlatData* data) {
        CFlatViewServices services;
        services.m_engine = &m_engine;
        services.m_factory = &m_factory;
        services.m_graph = &m_graph;
        services.m_soundManager = &m_sounds;
        services.m_proxy = &m_proxy;
        ViewPtr view(new CFlatView(services));
        view->SetFlatData(data);
        return view;
    }

    // One parts-engine update of `ms`: the frame shown and the sounds played.
    std::string Tick(CFlatView& view, int ms) {
        m_sounds.ClearPlayed();
        view.AddTime(ms, m_proxy.m_speed);
        view.Update();
        std::string out = std::to_string(view.GetRootLayerView()->GetCurrentFrame());
        for (const std::string& sound : m_sounds.GetPlayedMemory())
            out += " " + (sound.empty() ? std::string("?") : sound);
        return out;
    }

    // One step of the root layer view without drawing, as Tick reports it.
    std::string Step(CFlatView& view, bool shown = true) {
        m_sounds.ClearPlayed();
        view.GetRootLayerView()->Step(shown, -1, true, &view, nullptr);
        std::string out = std::to_string(view.GetRootLayerView()->GetCurrentFrame());
        for (const std::string& sound : m_sounds.GetPlayedMemory())
            out += " " + sound;
        return out;
    }

    partstest::CRecordingSoundManager m_sounds;
    // Takes the address of m_sounds, which therefore has to be declared before it.
    CFlatProxyData m_proxy{&m_sounds};
};

TEST_F(FlatViewTest, PlaybackTraces) {
    struct Case {
        const char* what;
        std::vector<FlatLayer> layers;
        // Each entry runs an action and expects the trace it gives.
        std::vector<std::pair<std::function<std::string(FlatViewTest&, CFlatView&)>, std::string>> script;
    };
    auto tick = [](int ms) { return [ms](FlatViewTest& t, CFlatView& v) { return t.Tick(v, ms); }; };
    auto step = [](bool shown) {
        return [shown](FlatViewTest& t, CFlatView& v) { return t.Step(v, shown); };
    };
    // A set frame can be held by the step that follows. Before the view's first update, Tick(0)
    // itself takes that step, so the next Step moves on. Later no time is due, so the first Step
    // still shows the set frame and the second one moves on. This is why the second round of the
    // jump case reads 19, 19, 10.
    auto setFrame = [](int frame) {
        return [frame](FlatViewTest& t, CFlatView& v) {
            v.GetRootLayerView()->SetFrame(frame);
            return t.Tick(v, 0);
        };
    };
    auto seek = [](int count) {
        return [count](FlatViewTest& t, CFlatView& v) {
            v.m_seekPending = true;
            v.m_seekCount = count;
            return t.Tick(v, 0);
        };
    };
    auto restart = [](FlatViewTest& t, CFlatView& v) {
        v.Restart();
        return t.Tick(v, 0);
    };
    // The first case follows the clock at 30 frames a second: 50, 100, 150, 200 and 250 ms give
    // the indices 1, 3, 4, 6 and 7. The first update shows frame 0 whatever the index, and the
    // differences 2, 1, 2, 1 lead to frames 2, 3, 5 and 6. The sounds at 1 and 4 lie on frames
    // passed over and are still heard. In the last case, 5 jumps to 7 and 7 back to 5, which was
    // already visited, so the step ends on 7.
    const std::vector<Case> cases = {
        {"30 fps at 50 ms updates: 1, 2, 1, 2 frames; skipped frames' sounds still play; own sound at 0",
         {FlatGraphicLayer("a", 0, 60), SoundLayer("se", {1, 4, 6})},
         {{tick(50), "0 own"},
          {tick(50), "2 se"},
          {tick(50), "3"},
          {tick(50), "5 se"},
          {tick(50), "6 se"},
          {restart, "0 own"},
          {tick(34), "1 se"}}},
        {"a jump from 20 to 10 shows 10 and fires again on the next arrival",
         {FlatGraphicLayer("a", 0, 30), ScriptLayer({Jump(20, 10)}), SoundLayer("se", {10})},
         {{setFrame(19), "19"},
          {step(true), "10 se"},
          {step(true), "11"},
          {setFrame(19), "19"},
          {step(true), "19"},
          {step(true), "10 se"}}},
        {"a stop key holds its frame and silences it until a new frame is set",
         {FlatGraphicLayer("a", 0, 30), ScriptLayer({Stop(5)}), SoundLayer("se", {5, 6})},
         {{setFrame(4), "4"},
          {step(true), "5"},
          {step(true), "5"},
          {tick(1000), "5"},
          {setFrame(6), "6 se"},
          {step(true), "6"},
          {step(true), "7"}}},
        {"SetFrame past the end shows the end frame, which then holds",
         {FlatGraphicLayer("a", 0, 10), SoundLayer("se", {9})},
         {{setFrame(999), "9 se"}, {step(true), "9"}, {tick(500), "9"}}},
        {"seeks: back restarts at the frame; forward runs the missing frames and their sounds",
         {FlatGraphicLayer("a", 0, 30), SoundLayer("se", {2, 6})},
         {{setFrame(8), "8"}, {setFrame(1), "1"}, {seek(6), "6 se se"}, {seek(0), "6"}}},
        {"a hidden sprite passes sound keys without playing them",
         {FlatGraphicLayer("a", 0, 30), SoundLayer("se", {2, 3})},
         {{step(true), "0 own"}, {step(true), "1"}, {step(false), "2"}, {step(true), "3 se"}}},
        {"a cycle of jumps ends at the first repeated frame",
         {FlatGraphicLayer("a", 0, 30), ScriptLayer({Jump(5, 7), Jump(7, 5)})},
         {{setFrame(4), "4"}, {step(true), "7"}, {step(true), "8"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DataPtr data = Make(c.layers);
        ViewPtr view = View(data.get());
        for (std::size_t i = 0; i < c.script.size(); ++i)
            EXPECT_EQ(c.script[i].first(*this, *view), c.script[i].second) << "action " << i;
    }
}

TEST_F(FlatViewTest, NestedTimelineStartsAgainWhenItsSpanComesBack) {
    // "t1" is shown from frame 2; a jump at 6 leaves the span, which returns at 2.
    DataPtr data = Make({FlatGraphicLayer("t1", 2, 8), ScriptLayer({Jump(6, 0)})});
    ViewPtr view = View(data.get());
    CFlatLayerView* root = view->GetRootLayerView();
    std::vector<int> frames, nestedFrames;
    // 34 ms at 30 frames a second is 1.02 frames, so each of the nine updates moves on by exactly
    // one index.
    for (int i = 0; i < 9; ++i) {
        view->AddTime(34, 1.0f);
        view->Update();
        frames.push_back(root->GetCurrentFrame());
        // The script layer has no graphic view, so the front one is the layer showing "t1".
        // Outside its span it has no nested view, recorded as -1.
        const CFlatLayerView* nested = root->GetGraphicViews().front()->GetNestedView();
        nestedFrames.push_back(nested ? nested->GetCurrentFrame() : -1);
    }
    EXPECT_EQ(frames, (std::vector<int>{0, 1, 2, 3, 4, 5, 0, 1, 2}));
    // The nested frame is the root's frame less the span's start of 2. After the jump it begins
    // again at 0 instead of going on from 4.
    EXPECT_EQ(nestedFrames, (std::vector<int>{-1, -1, 0, 1, 2, 3, -1, -1, 0}));
}

}  // namespace
}  // namespace partsengine

namespace partsengine {
namespace {

TEST_F(FlatViewTest, DrawsNumbersAndHitTestsTheLayers) {
    // Layers: "a" at x = frame, the nested "t1" (its "b" at x = frame), "b" again; first layer on top.
    FlatLayer top = FlatGraphicLayer("a", 0, 10);
    FlatLayer bottom = FlatGraphicLayer("b", 0, 10);
    // Moves the bottom layer 100 down, so that a hit there cannot come from the two layers above
    // it.
    for (FlatGraphicKey& key : bottom.keys)
        key.y = 100.0f;
    DataPtr data = Make({top, FlatGraphicLayer("t1", 0, 10), bottom});
    ViewPtr view = View(data.get());
    view->m_x = 200.0f;
    view->m_y = 50.0f;
    int counter = 1;
    // Numbers are given from the bottom layer upwards: starting at 1, the three layers get 3, 2
    // and 1 from top to bottom, and the counter is left at the next free number, 4.
    view->AssignDepth(counter);
    EXPECT_EQ(counter, 4);
    CFlatLayerView* root = view->GetRootLayerView();
    const auto& layers = root->GetGraphicViews();
    ASSERT_EQ(layers.size(), 3u);
    EXPECT_EQ(Tick(*view, 0), "0 own");
    // 100 ms at 30 frames a second is index 3, and the first update was already spent on frame 0,
    // so the root moves on three frames.
    EXPECT_EQ(Tick(*view, 100), "3");
    ASSERT_NE(layers[1]->GetNestedView(), nullptr);
    auto engineSprite = [](CFlatLayerGraphicView* layer) {
        return layer->GetSpriteView()->GetSpriteForFrame(0)->GetSprite();
    };
    const CFlatLayerGraphicView* inner = layers[1]->GetNestedView()->GetGraphicViews().front();
    EXPECT_EQ(engineSprite(layers[0])->m_depth, 3);
    EXPECT_EQ(inner->GetSpriteView()->GetSpriteForFrame(0)->GetSprite()->m_depth,
              2);  // numbered when rebuilt
    EXPECT_EQ(engineSprite(layers[2])->m_depth, 1);
    EXPECT_TRUE(engineSprite(layers[0])->m_shown);
    EXPECT_EQ(inner->GetSpriteView()->GetLastFrame(), 3);
    std::vector<int> numbers;
    root->CollectSpriteNumbers(numbers);
    EXPECT_EQ(numbers.size(), 3u);
    EXPECT_TRUE(root->HasContent());

    // "a" now lies at 203..205 x 50..52 and "b" at 203..206 x 150..153; t1's "b" (nested, at
    // its own frame 2 plus frame 3 of its layer) at 205..208 x 50..53.
    EXPECT_TRUE(view->HitTest(203, 50, false));
    EXPECT_TRUE(view->HitTest(205, 152, false));
    EXPECT_TRUE(view->HitTest(207, 52, false));
    // One pixel left of "a" and, in the next line, one pixel above "b", to pin down the edges of
    // the hit areas.
    EXPECT_FALSE(view->HitTest(202, 50, false));
    EXPECT_FALSE(view->HitTest(203, 149, false));
    // Hidden sprites still hit where they were last drawn; layers outside their span do not.
    root->SetFrame(9);
    EXPECT_EQ(Tick(*view, 0), "9");
    EXPECT_TRUE(view->HitTest(209, 50, false));
    EXPECT_FALSE(view->HitTest(203, 50, false));
}

TEST_F(FlatViewTest, ClockMends) {
    struct Case {
        const char* what;
        int frameRate;
        int ms;
        float speed;
        std::int64_t due;
        int frame;
    };
    // The due index is elapsed ms x speed x rate / 1000: 3 ms at 5000 gives 15, and 10000 ms at
    // speed 10^9 and 60 a second gives 6 x 10^11. No such number of steps can be run, so the frame
    // ends on 40, the last of 41, while the index still records the full amount. With speed -1 the
    // index goes to -60, but the frame moves forward by one.
    const std::vector<Case> cases = {
        {"a rate of 0 does not advance", 0, 1000, 1.0f, 0, 0},
        {"a rate of 5000 gives 5 frames a millisecond", 5000, 3, 1.0f, 15, 15},
        {"speed 10^9 after a 10 s stall: the due frame is reached, the steps are capped", 60, 10000, 1e9f,
         600000000000, 40},
        {"NaN adds no time", 60, 1000, std::nanf(""), 0, 0},
        {"a negative speed winds the clock back: a changed index still steps once", 60, 1000, -1.0f, -60, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DataPtr data = Make({FlatGraphicLayer("a", 0, 41)}, c.frameRate);
        ViewPtr view = View(data.get());
        view->Update();  // frame 0
        view->AddTime(c.ms, c.speed);
        view->Update();
        EXPECT_EQ(view->m_lastFrameIndex, c.due);
        EXPECT_EQ(view->GetRootLayerView()->GetCurrentFrame(), c.frame);
    }
    DataPtr data = Make({FlatGraphicLayer("a", 0, 1)});
    ViewPtr view = View(data.get());
    // Each call adds far more than an int64 holds, so the clock has to stay at the largest value
    // rather than wrap to a negative time.
    for (int i = 0; i < 3; ++i)
        view->AddTime(2000000000, 1e30f);
    EXPECT_EQ(view->m_elapsed, std::numeric_limits<std::int64_t>::max());
    view->Update();
    // The largest int64 times 30 needs more than 64 bits, hence __int128; the quotient by 1000
    // fits again.
    EXPECT_EQ(view->m_lastFrameIndex,
              static_cast<std::int64_t>(static_cast<__int128>(std::numeric_limits<std::int64_t>::max()) * 30 /
                                        1000));

    // A seek of the largest count ends too, on the end frame.
    DataPtr longer = Make({FlatGraphicLayer("a", 0, 50)});
    ViewPtr seeking = View(longer.get());
    seeking->m_seekPending = true;
    seeking->m_seekCount = std::numeric_limits<int>::max();
    seeking->Update();
    EXPECT_EQ(seeking->GetRootLayerView()->GetCurrentFrame(), 49);
}

// A seek's count is stepped through in full while a step can change
// something; once the playhead rests (on the end frame with its keys taken,
// or stopped by a script key, with every nested timeline at rest too) the
// rest of the count is left out, so a far seek ends at once.
TEST_F(FlatViewTest, FarSeeksStepTheWholeCountUntilThePlayheadRests) {
    constexpr int kLargest = std::numeric_limits<int>::max();
    // Passes no time, so whatever moves the playhead here is the seek.
    auto seek = [this](CFlatView& view, int count) {
        view.m_seekPending = true;
        view.m_seekCount = count;
        return Tick(view, 0);
    };
    // Counts within the last Tick alone, since each Tick clears the record first.
    auto countOf = [this](const std::string& name) {
        const auto& played = m_sounds.GetPlayedMemory();
        return std::count(played.begin(), played.end(), name);
    };

    {
        SCOPED_TRACE("end frame 9, resting on frame 1, the largest count: the end frame, its sound once");
        DataPtr data = Make({FlatGraphicLayer("a", 0, 10), SoundLayer("se", {9})});
        ViewPtr view = View(data.get());
        EXPECT_EQ(Tick(*view, 0), "0 own");
        EXPECT_EQ(Tick(*view, 34), "1");
        EXPECT_EQ(seek(*view, kLargest - 1), "9 se");
        // Update uses up the request, so a later update does not run the same seek again.
        EXPECT_FALSE(view->m_seekPending);
        EXPECT_EQ(view->m_seekCount, 0);
        // At rest it stays, silent.
        EXPECT_EQ(seek(*view, kLargest), "9");
        EXPECT_EQ(Tick(*view, 1000), "9");
    }
    {
        SCOPED_TRACE("a key at 9 jumping back to 2: the loop 2..8 is played for every frame of the count");
        DataPtr data = Make({FlatGraphicLayer("a", 0, 10), ScriptLayer({Jump(9, 2)}), SoundLayer("se", {5})});
        ViewPtr view = View(data.get());
        EXPECT_EQ(Tick(*view, 0), "0 own");
        EXPECT_EQ(Tick(*view, 34), "1");
        // From 1, step k shows 2 + (k - 1) mod 7 and arrives on 5 at steps
        // 4, 11, 18, ...; more steps than the clock's catch-up cap.
        constexpr int kCount = 1000000;
        // The sounds are counted from the record instead of the returned text, which would hold
        // one word for each pass of the loop.
        seek(*view, kCount);
        // With a count of 1000000, 999999 mod 7 is 0, so the seek ends on frame 2. Frame 5 is
        // reached at step 4 and every 7 steps after it, which makes 999996 / 7 + 1 = 142857
        // sounds. A seek that left out steps would miss one figure or the other.
        EXPECT_EQ(view->GetRootLayerView()->GetCurrentFrame(), 2 + (kCount - 1) % 7);
        EXPECT_EQ(countOf("se"), (kCount - 4) / 7 + 1);
        // The loop never rests: the next frame follows on.
        EXPECT_EQ(Tick(*view, 34), std::to_string(2 + kCount % 7));
    }
    {
        SCOPED_TRACE(
            "the main timeline ends at 4 while its nested one plays on to 19: steps go on until it rests");
        DataPtr data = Make({FlatGraphicLayer("t1", 0, 5)});
        ViewPtr view = View(data.get());
        EXPECT_EQ(Tick(*view, 0), "0 own");
        EXPECT_EQ(seek(*view, kLargest), "4");
        const CFlatLayerView* nested = view->GetRootLayerView()->GetGraphicViews().front()->GetNestedView();
        ASSERT_NE(nested, nullptr);
        // The root rests from frame 4 on, but stopping there would leave the nested timeline at 4
        // instead of on its own last frame, 19.
        EXPECT_EQ(nested->GetCurrentFrame(), 19);
        // A shorter count leaves the nested timeline where the count ends.
        DataPtr again = Make({FlatGraphicLayer("t1", 0, 5)});
        ViewPtr second = View(again.get());
        EXPECT_EQ(Tick(*second, 0), "0 own");
        // Ten steps from 0: the root stops at 4 on the way, and the nested timeline takes all ten.
        EXPECT_EQ(seek(*second, 10), "4");
        EXPECT_EQ(second->GetRootLayerView()->GetGraphicViews().front()->GetNestedView()->GetCurrentFrame(),
                  10);
    }
    {
        SCOPED_TRACE("a stop key rests the playhead before the end frame");
        DataPtr data = Make({FlatGraphicLayer("a", 0, 30), ScriptLayer({Stop(5)}), SoundLayer("se", {5, 6})});
        ViewPtr view = View(data.get());
        EXPECT_EQ(Tick(*view, 0), "0 own");
        // The key stops the frame before its sounds: silent, as a step onto it is.
        EXPECT_EQ(seek(*view, kLargest), "5");
        // The view reports a stop, which tells this rest apart from having reached the end frame.
        EXPECT_TRUE(view->GetRootLayerView()->IsStopped());
    }
    {
        SCOPED_TRACE("a jump key on the end frame itself: arriving there loops, so every step is run");
        DataPtr data = Make({FlatGraphicLayer("a", 0, 10), ScriptLayer({Jump(9, 7)})});
        ViewPtr view = View(data.get());
        EXPECT_EQ(Tick(*view, 0), "0 own");
        // 0 -> 1 ... 8, then 7, 8, 7, 8: after k steps from 0, 8 when k is even past 8.
        EXPECT_EQ(seek(*view, 100001), "7");
        // 100001 is odd, so the first seek ended on 7. From 7 an even count comes back to 7, and
        // the single step after it gives 8. Frame 9 is not seen, since arriving there jumps at
        // once.
        EXPECT_EQ(seek(*view, 100000), "7");
        EXPECT_EQ(seek(*view, 1), "8");
    }
}

TEST_F(FlatViewTest, SkipToEndOfSavedStopsBeforeTheEndOrAtAScript) {
    struct Case {
        const char* what;
        std::vector<FlatLayer> layers;
        int afterSkip;
        int afterUpdate;
    };
    // With 20 frames the last is 19, so the skip halts at 18 and leaves the final step to the next
    // update. A stop key holds frame 7 through both. The jump from 9 back to 2 ends the skip
    // shortly after its target, and playback then goes on from there.
    const std::vector<Case> cases = {
        {"a plain animation lands on end - 1, then the end", {FlatGraphicLayer("a", 0, 20)}, 18, 19},
        {"a stop key stops early", {FlatGraphicLayer("a", 0, 20), ScriptLayer({Stop(7)})}, 7, 7},
        {"a jump back stops early, then steps once drawn",
         {FlatGraphicLayer("a", 0, 20), ScriptLayer({Jump(9, 2)})},
         3,
         4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DataPtr data = Make(c.layers);
        ViewPtr view = View(data.get());
        // Called on a view that has not been updated yet, so even the sound at frame 0 is passed
        // over, as the empty record below shows.
        view->SkipToEndOfSaved();
        EXPECT_EQ(view->GetRootLayerView()->GetCurrentFrame(), c.afterSkip);
        EXPECT_TRUE(m_sounds.GetPlayedMemory().empty());
        view->Update();
        EXPECT_EQ(view->GetRootLayerView()->GetCurrentFrame(), c.afterUpdate);
    }
}

TEST_F(FlatViewTest, NestingDeeperThanTheGuardIsNotBuilt) {
    // t0 uses t1, ... t69 uses "a": 70 levels.
    std::vector<FlatEntry> chain;
    CFlatWriter w(6);
    for (int level = 0; level < 70; ++level) {
        // The deepest level shows the image "a" instead of another timeline, which ends the chain.
        const std::string next = level + 1 < 70 ? Level(level + 1) : std::string("a");
        chain.push_back(w.TimeLineEntry(Level(level), {{FlatGraphicLayer(next, 0, 3)}}));
    }
    DataPtr data = Make({FlatGraphicLayer(Level(0), 0, 3)}, 30, chain);
    ViewPtr view = View(data.get());
    int counter = 0;
    view->AssignDepth(counter);
    view->Update();
    view->Update();
    int depth = 0;
    // Follows the first graphic view of each timeline down to one without a nested view; its
    // nesting number is the deepest that was built. The chain has to stay longer than kMaxNesting,
    // or it would end before the guard is reached.
    for (const CFlatLayerView* layer = view->GetRootLayerView(); layer;
         layer = layer->GetGraphicViews().front()->GetNestedView())
        depth = layer->GetNesting();
    EXPECT_EQ(depth, CFlatLayerView::kMaxNesting - 1);
    // The chain's single image lies below the guard, so it was not built and there is nothing to
    // hit.
    EXPECT_FALSE(view->HitTest(0, 0, false));
}

TEST_F(FlatViewTest, SoundSubstitutesReplaceTheAnimationsSound) {
    DataPtr data =
        Make({FlatGraphicLayer("a", 0, 10), FlatGraphicLayer("t1", 0, 10), SoundLayer("se", {1, 2})});
    ViewPtr view = View(data.get());
    EXPECT_EQ(Step(*view), "0 own");
    m_proxy.SetSound("se", 12);
    // The view is already built, so the change in the proxy is passed on by name through the layer
    // tree.
    view->GetRootLayerView()->ApplySoundProxy("se");
    // The key at frame 1 plays part sound 12 by number, which is recorded apart from sounds played
    // from memory, so the trace shows the frame alone.
    EXPECT_EQ(Step(*view), "1");
    EXPECT_EQ(m_sounds.GetPlayed(), std::vector<std::int32_t>{12});
    m_proxy.RemoveSound("se");
    view->GetRootLayerView()->ApplySoundProxy("se");
    // With the substitute removed and applied, the next key plays the animation's own data again,
    // and no part sound is recorded in this step.
    EXPECT_EQ(Step(*view), "2 se");
    EXPECT_TRUE(m_sounds.GetPlayed().empty());
}

}  // namespace
}  // namespace partsengine
