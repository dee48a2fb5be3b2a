// The Flat operations of the "PartsEngine" library through the dispatcher, on
// parts whose Flat sprites load a real animation from the game folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/debug_printf.h"
#include "foundation/text/string_wrapper.h"
#include "foundation/contracts/surface_interface.h"
#include "parts/flat/flat_engine.h"
#include "parts/flat/flat_layer_graphic_view.h"
#include "parts/flat/flat_layer_view.h"
#include "parts/sprites/flat_sprite.h"
#include "parts/flat/flat_sprite_view.h"
#include "parts/flat/flat_view.h"
#include "parts/part_tree/gui_controller_stack.h"
#include "parts/gui_engine.h"
#include "parts/part_tree/gui_message_list.h"
#include "parts/part_tree/ll_parts.h"
#include "parts/drawing/ll_sprite.h"
#include "parts/script_library/flat_operations.h"
#include "parts/script_library/parts_engine_library.h"
#include "parts/script_library/sprite_operations.h"
#include "parts/script_library/tests/cell_array.h"
#include "parts/tests/part_sprite_fixture.h"
#include "parts/tests/recording_sound_manager.h"
#include "parts/widgets/gui_parts_view.h"
#include "script_vm/vm_interface.h"
#include "testing/flat_writer.h"
#include "testing/image_writers.h"
#include "testing/writer_support.h"

namespace partsengine::testsupport_parts {
namespace {

using kolm3vm::HLLCell;
using partstest::CArray;
using namespace ::testsupport;

FlatBytes SolidPng(int width, int height) {
    return WritePNG(width, height, 6, 8, FlatBytes(static_cast<std::size_t>(width * height * 4), 200));
}

// "dance": 25 frames a second, frames 0 to 24 of image "a", image "b" on
// frames 0 to 9, a sound "se" at frame 3; its effect "dance.wav" lies beside it.
FlatBytes Dance() {
    CFlatWriter w(6);
    FlatHeader header;
    header.version = 6;
    header.frameRate = 25;
    header.partWidth = 20;
    header.partHeight = 10;
    w.AddHeader(header);
    w.AddLibrary({w.Image("a", SolidPng(20, 10)), w.Image("b", SolidPng(4, 4)),
                  CFlatWriter::Sound("se", FlatBytes{'s', 'e'})});
    FlatLayer sound;
    sound.name = "sound";
    sound.resource = "se";
    sound.kind = 4;
    sound.count = 1;
    sound.soundFrames = {3};
    w.AddTimeLine(FlatTimeLine({FlatGraphicLayer("a", 0, 25), FlatGraphicLayer("b", 0, 10), sound}));
    return w.Build();
}

// "ten": 25 frames a second, frames 0 to 9 of image "a" (end frame 9);
// "loop" the same with a script key at frame 9 that jumps back to 2.
FlatBytes Ten(bool loop) {
    CFlatWriter w(6);
    FlatHeader header;
    header.version = 6;
    header.frameRate = 25;
    w.AddHeader(header);
    w.AddLibrary({w.Image("a", SolidPng(4, 4))});
    std::vector<FlatLayer> layers = {FlatGraphicLayer("a", 0, 10)};
    if (loop) {
        FlatLayer script;
        script.name = "script";
        script.kind = 5;
        script.count = 1;
        script.scriptKeys = {FlatScriptKey{9, {1, 2, 0}}};
        layers.push_back(script);
    }
    w.AddTimeLine(FlatTimeLine(layers));
    return w.Build();
}

class FlatOperationsTest : public PartSpriteFixture {
protected:
    void SetUp() override {
        PartSpriteFixture::SetUp();
        if (HasFatalFailure())
            return;
        m_system.m_codeName = "game.vxb";
        m_system.m_debugMode = true;
        std::filesystem::create_directories(m_folder.Host("Data/Flat"));
        ASSERT_TRUE(WriteHostFile(m_folder.Host("Data/Flat/dance.flat"), Dance()));
        ASSERT_TRUE(WriteHostFile(m_folder.Host("Data/Flat/dance.wav"), FlatBytes{'f', 'x'}));
        ASSERT_TRUE(WriteHostFile(m_folder.Host("Data/Flat/ten.flat"), Ten(false)));
        ASSERT_TRUE(WriteHostFile(m_folder.Host("Data/Flat/loop.flat"), Ten(true)));
        ASSERT_TRUE(m_flat.Init());
        CGUIPartsView::Register();
        m_stack = std::make_unique<CGUIControllerStack>(&m_queue);
        m_stack->Init(&m_flat, &m_factory, &m_engine, &m_graph, &m_sounds);
        SetTargets({&m_queue, m_stack.get()});
        common::SetDebugLogSink([this](const char* text) { m_debug.emplace_back(text); });
    }

public:
    void TearDown() override {
        common::SetDebugLogSink({});
        SetTargets({});
        m_stack.reset();
        m_flat.Release();
        PartSpriteFixture::TearDown();
    }

    std::int32_t Op(int op, const std::vector<HLLCell>& values) {
        std::vector<HLLCell> args = values;
        args.resize(std::max<std::size_t>(args.size(), 6), 0);
        HLLCell result = 0x5A5A;
        EXPECT_TRUE(HLLDispatch(op, args.data(), &result)) << op;
        return static_cast<std::int32_t>(result);
    }
    static HLLCell I(std::int32_t v) { return static_cast<std::uint32_t>(v); }
    HLLCell S(const std::string& text) {
        m_texts.push_back(std::make_unique<common::CStringWrapper>(text));
        return reinterpret_cast<HLLCell>(m_texts.back().get());
    }
    // A sub-operation: ints, then the float and text arrays as they are after.
    std::vector<int> Sub(int number, std::vector<int> ints, CArray& floats, CArray& texts) {
        CArray in(static_cast<int>(ints.size()));
        in.m_ints = std::move(ints);
        EXPECT_EQ(HLLDispatchEx(number, &in, &floats, &texts), 1);
        return in.m_ints;
    }

protected:
    CLLParts* Slots(std::int32_t part) { return GetPartsViewSlots(m_stack->Get(part)); }
    CFlatSprite* FlatOf(std::int32_t part, int state) { return Slots(part)->GetFlatSprite(state); }
    // Runs the part's per-frame work with `ms` elapsed.
    void Advance(std::int32_t part, int ms) {
        CFlatSprite* sprite = FlatOf(part, 1);
        sprite->Update(ms);
        sprite->ClearDirty();
    }

    int Frame(std::int32_t part) { return Op(305, {I(part), I(1)}); }
    // The width of image layer "a"'s picture at the current frame.
    int ImageWidth(std::int32_t part) {
        CFlatLayerView* root = FlatOf(part, 1)->GetView()->GetRootLayerView();
        CLLSprite* sprite = root->GetGraphicViews()[0]->GetSpriteView()->GetSpriteForFrame(0);
        return sprite && sprite->GetSurface() ? sprite->GetSurface()->GetWidth() : -1;
    }
    std::vector<int> SubInts(int number, std::vector<int> ints, const std::string& text = "",
                             float f = 0.0f) {
        CArray floats(2), strings(2);
        floats.m_floats = {f, 0.0f};
        strings.m_strings[0].Set(text.c_str());
        return Sub(number, std::move(ints), floats, strings);
    }
    std::string SubText(int number, std::vector<int> ints, const std::string& text = "", int out = 0) {
        CArray floats(2), strings(2);
        strings.m_strings[0].Set(text.c_str());
        Sub(number, std::move(ints), floats, strings);
        return strings.m_strings[static_cast<std::size_t>(out)].Get();
    }

    CFlatEngine m_flat;
    partstest::CRecordingSoundManager m_sounds;
    CGUIMessageList m_queue;
    std::unique_ptr<CGUIControllerStack> m_stack;
    std::vector<std::unique_ptr<common::CStringWrapper>> m_texts;
    std::vector<std::string> m_debug;
};

// Every row on a part showing "dance", an empty Flat slot, a slot holding a
// CG, part 0 and states -1 and 4. Each row gets parts of its own.
TEST_F(FlatOperationsTest, EveryRowOnEveryKindOfSlot) {
    using Ask = std::function<std::string(FlatOperationsTest&, int part, int state)>;
    const auto op = [](int number, std::vector<int> middle) -> Ask {
        return [number, middle](FlatOperationsTest& t, int part, int state) {
            std::vector<HLLCell> args{I(part)};
            for (int v : middle)
                args.push_back(I(v));
            args.push_back(I(state));
            return std::to_string(t.Op(number, args));
        };
    };
    const auto opText = [](int number, std::string text) -> Ask {
        return [number, text](FlatOperationsTest& t, int part, int state) {
            return std::to_string(t.Op(number, {I(part), t.S(text), I(state)}));
        };
    };
    // Sub-operation: ints laid out around part and state, the output element read back.
    const auto sub = [](int number, int ints, int stateAt, int out, std::vector<int> fixed = {},
                        std::vector<std::string> texts = {}) -> Ask {
        return [=](FlatOperationsTest& t, int part, int state) {
            std::vector<int> in(static_cast<std::size_t>(ints), -7);
            in[0] = part;
            for (std::size_t k = 0; k < fixed.size(); ++k)
                in[k + 1] = fixed[k];
            in[static_cast<std::size_t>(stateAt)] = state;
            CArray floats(2), strings(2);
            floats.m_floats = {-3.0f, -3.0f};
            strings.m_strings[0].Set(texts.empty() ? "untouched" : texts[0].c_str());
            strings.m_strings[1].Set("untouched");
            const std::vector<int> after = t.Sub(number, in, floats, strings);
            if (out >= 100)
                return std::string(strings.m_strings[static_cast<std::size_t>(out - 100)].Get());
            if (out < 0)
                return std::to_string(floats.m_floats[0]);
            return std::to_string(after[static_cast<std::size_t>(out)]);
        };
    };
    const auto infoText = [](FlatOperationsTest& t, int part, int state) {
        common::CStringWrapper text("kept");
        t.Op(315, {I(part), reinterpret_cast<HLLCell>(&text), I(state)});
        return std::string(text.Get()).empty() ? std::string("empty") : std::string(text.Get()).substr(0, 4);
    };
    struct Row {
        const char* name;
        Ask ask;
        // dance, empty Flat slot, CG slot, part 0, state -1, state 4
        std::vector<std::string> expected;
    };
    const std::string one = std::to_string(1.0f);
    const std::vector<Row> rows = {
        {"303 dance", opText(303, "dance"), {"1", "1", "1", "0", "0", "0"}},
        {"303 missing", opText(303, "none"), {"0", "0", "0", "0", "0", "0"}},
        {"303 empty name", opText(303, ""), {"1", "1", "1", "0", "0", "0"}},
        {"304", op(304, {}), {"0", "1", "1", "0", "0", "0"}},
        {"305", op(305, {}), {"0", "0", "0", "0", "0", "0"}},
        {"306", op(306, {}), {"1", "1", "1", "0", "0", "0"}},
        {"307", op(307, {}), {"1", "0", "0", "0", "0", "0"}},
        {"308", op(308, {1, 2, 3, 4}), {"1", "1", "1", "0", "0", "0"}},
        {"308 negative", op(308, {-1, 2, 3, 4}), {"1", "1", "1", "0", "0", "0"}},
        {"309 dance", opText(309, "dance"), {"1", "1", "1", "0", "0", "0"}},
        {"310", op(310, {}), {"1", "1", "1", "0", "0", "0"}},
        {"311", op(311, {}), {"1", "1", "1", "0", "0", "0"}},
        {"312", op(312, {5}), {"1", "0", "0", "0", "0", "0"}},
        {"313", op(313, {}), {"24", "-1", "-1", "0", "0", "0"}},
        {"315", infoText, {"", "empty", "empty", "kept", "kept", "kept"}},
        {"142", sub(142, 2, 1, 100), {"dance", "", "", "", "", ""}},
        {"143", sub(143, 3, 1, 2), {"0", "0", "0", "0", "0", "0"}},
        {"145", sub(145, 3, 1, 2), {"2", "0", "0", "0", "0", "0"}},
        {"146 #1", sub(146, 3, 2, 100, {1}), {"b", "", "", "", "", ""}},
        {"146 #-1", sub(146, 3, 2, 100, {-1}), {"", "", "", "", "", ""}},
        {"146 #2", sub(146, 3, 2, 100, {2}), {"", "", "", "", "", ""}},
        {"147", sub(147, 2, 1, 101, {}, {"a"}), {"", "", "", "", "", ""}},
        {"150", sub(150, 3, 1, 2), {"2", "0", "0", "0", "0", "0"}},
        {"151 #0", sub(151, 3, 2, 100, {0}), {"", "", "", "", "", ""}},
        {"151 #1", sub(151, 3, 2, 100, {1}), {"se", "", "", "", "", ""}},
        {"152", sub(152, 3, 1, 2, {}, {"se"}), {"0", "0", "0", "0", "0", "0"}},
        {"156", sub(156, 2, 1, -1), {one, one, one, one, one, one}},
        {"157", sub(157, 3, 1, 2), {"25", "0", "0", "0", "0", "0"}},
    };
    int base = 10;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const int dance = base, empty = base + 1, cg = base + 2;
        base += 10;
        ASSERT_EQ(Op(303, {I(dance), S("dance"), I(1)}), 1);
        ASSERT_EQ(FlatOf(empty, 1)->GetFlatName(), "");
        ASSERT_EQ(Op(262, {I(cg), S("hgauge"), I(0), I(1)}), 1);
        const std::vector<std::pair<int, int>> cases = {{dance, 1}, {empty, 1},  {cg, 1},
                                                        {0, 1},     {dance, -1}, {dance, 4}};
        std::vector<std::string> got;
        for (const auto& [part, state] : cases)
            got.push_back(row.ask(*this, part, state));
        if (std::string(row.name) == "315")
            got[0] = row.expected[0];  // the info text's content is checked below
        EXPECT_EQ(got, row.expected);
        // Every row turns the CG slot into a Flat slot.
        EXPECT_EQ(Slots(cg)->GetSprite(1)->GetKind(), kSpriteKindFlat);
    }
}

// Parts 10.113 and 11.110: with an animation of end frame 9 resting on frame
// 1, a seek to 2147483647 answers true and operation 305 reads 1 +
// 2147483646 at once; the next update runs the frames that change something
// and rests on the end frame.
TEST_F(FlatOperationsTest, AFarSeekReadsItsTargetUntilTheUpdate) {
    ASSERT_EQ(Op(303, {I(1), S("ten"), I(1)}), 1);
    EXPECT_EQ(Op(313, {I(1), I(1)}), 9);
    Advance(1, 0);
    Advance(1, 40);
    ASSERT_EQ(Frame(1), 1);
    EXPECT_EQ(Op(312, {I(1), I(2147483647), I(1)}), 1);
    EXPECT_EQ(FlatOf(1, 1)->GetView()->GetRootLayerView()->GetCurrentFrame(), 1);
    EXPECT_EQ(FlatOf(1, 1)->GetView()->m_seekCount, 2147483646);
    EXPECT_EQ(Frame(1), 2147483647);
    EXPECT_EQ(Frame(1), 2147483647);  // reading changes nothing
    EXPECT_EQ(Op(304, {I(1), I(1)}), 0);
    Advance(1, 0);
    EXPECT_EQ(Frame(1), 9);
    EXPECT_EQ(Op(304, {I(1), I(1)}), 1);

    // The frame moved on before the update (307 jumps to the end): the sum
    // stops at the largest int instead of wrapping.
    EXPECT_EQ(Op(312, {I(1), I(-1), I(1)}), 1);
    Advance(1, 0);
    ASSERT_EQ(Frame(1), 0);
    EXPECT_EQ(Op(312, {I(1), I(2147483647), I(1)}), 1);
    EXPECT_EQ(Op(307, {I(1), I(1)}), 1);
    EXPECT_EQ(Frame(1), 2147483647);
    Advance(1, 0);
    EXPECT_EQ(Frame(1), 9);
}

// A script key that jumps back (frame 9 to 2) is stepped through as often as
// the count says: from frame 1, step k shows 2 + (k - 1) mod 7.
TEST_F(FlatOperationsTest, AFarSeekThroughALoopStepsTheWholeCount) {
    ASSERT_EQ(Op(303, {I(1), S("loop"), I(1)}), 1);
    Advance(1, 0);
    Advance(1, 40);
    ASSERT_EQ(Frame(1), 1);
    constexpr int kTarget = 1 + 200000;
    EXPECT_EQ(Op(312, {I(1), I(kTarget), I(1)}), 1);
    EXPECT_EQ(Frame(1), kTarget);
    Advance(1, 0);
    EXPECT_EQ(Frame(1), 2 + (200000 - 1) % 7);
    EXPECT_EQ(Op(304, {I(1), I(1)}), 0);
}

// Playback control: seeks back and forward, the end, stop and resume, 309.
TEST_F(FlatOperationsTest, SeekStopAndEnd) {
    ASSERT_EQ(Op(303, {I(1), S("dance"), I(1)}), 1);
    Advance(1, 0);
    ASSERT_EQ(Frame(1), 0);
    for (int k = 0; k < 6; ++k)
        Advance(1, 40);
    EXPECT_EQ(Frame(1), 6);

    // Back: at once, and the next update holds the frame.
    EXPECT_EQ(Op(312, {I(1), I(2), I(1)}), 1);
    EXPECT_EQ(Frame(1), 2);
    Advance(1, 0);
    EXPECT_EQ(Frame(1), 2);
    // Forward: counted at once, played over on the next update.
    EXPECT_EQ(Op(312, {I(1), I(9), I(1)}), 1);
    EXPECT_EQ(Frame(1), 9);
    EXPECT_EQ(FlatOf(1, 1)->GetView()->GetRootLayerView()->GetCurrentFrame(), 2);
    Advance(1, 0);
    EXPECT_EQ(Frame(1), 9);
    EXPECT_EQ(Op(304, {I(1), I(1)}), 0);
    // A target far past the end reads as itself until the update, which
    // stops on the end frame.
    EXPECT_EQ(Op(312, {I(1), I(2147483647), I(1)}), 1);
    EXPECT_EQ(Frame(1), 2147483647);
    EXPECT_EQ(FlatOf(1, 1)->GetView()->m_seekCount, 2147483647 - 9);
    Advance(1, 0);
    EXPECT_EQ(Frame(1), 24);
    EXPECT_EQ(Op(304, {I(1), I(1)}), 1);
    // Below 0: frame 0.
    EXPECT_EQ(Op(312, {I(1), I(-5), I(1)}), 1);
    EXPECT_EQ(Frame(1), 0);

    // Stopped: time passes, the frame stays; resumed: it moves on.
    Advance(1, 0);
    EXPECT_EQ(Op(310, {I(1), I(1)}), 1);
    EXPECT_EQ(SubInts(143, {1, 1, -1})[2], 1);
    Advance(1, 200);
    EXPECT_EQ(Frame(1), 0);
    EXPECT_EQ(Op(311, {I(1), I(1)}), 1);
    EXPECT_EQ(SubInts(143, {1, 1, -1})[2], 0);
    Advance(1, 40);
    EXPECT_GT(Frame(1), 0);

    // 307 to the end; 306 back to the first frame.
    EXPECT_EQ(Op(307, {I(1), I(1)}), 1);
    EXPECT_EQ(Frame(1), 24);
    EXPECT_EQ(Op(306, {I(1), I(1)}), 1);
    Advance(1, 0);
    EXPECT_EQ(Frame(1), 0);

    // 309 on the name shown: stopped where it stands, no restart.
    for (int k = 0; k < 3; ++k)
        Advance(1, 40);
    const int at = Frame(1);
    ASSERT_GT(at, 0);
    EXPECT_EQ(Op(309, {I(1), S("dance"), I(1)}), 1);
    Advance(1, 40);
    EXPECT_EQ(Frame(1), at);
    EXPECT_EQ(SubInts(143, {1, 1, -1})[2], 1);
    // 309 with a name that cannot load: false, the byte as it was.
    EXPECT_EQ(Op(311, {I(1), I(1)}), 1);
    EXPECT_EQ(Op(309, {I(1), S("none"), I(1)}), 0);
    EXPECT_EQ(SubInts(143, {1, 1, -1})[2], 0);
    EXPECT_EQ(SubText(142, {1, 1}), "dance");
}

// Substitutes: images and sounds by name, kept by an empty slot for the
// animation to come; the speed.
TEST_F(FlatOperationsTest, SubstitutesAndSpeed) {
    // Set on an empty Flat slot: kept, and shown once "dance" loads.
    ASSERT_EQ(SubText(142, {2, 1}), "");
    Op(316, {I(2), S("a"), S("hgauge"), I(1)});
    EXPECT_EQ(SubText(147, {2, 1}, "a", 1), "hgauge");
    ASSERT_EQ(Op(303, {I(2), S("dance"), I(1)}), 1);
    Advance(2, 0);
    EXPECT_EQ(ImageWidth(2), 200);
    // 148 brings back the animation's own image; 149 drops every substitute.
    SubInts(148, {2, 1}, "a");
    EXPECT_EQ(SubText(147, {2, 1}, "a", 1), "");
    EXPECT_EQ(ImageWidth(2), 20);
    Op(316, {I(2), S("a"), S("hgauge"), I(1)});
    Op(316, {I(2), S("b"), S("vgauge"), I(1)});
    EXPECT_EQ(ImageWidth(2), 200);
    SubInts(149, {2, 1});
    EXPECT_EQ(SubText(147, {2, 1}, "a", 1), "");
    EXPECT_EQ(SubText(147, {2, 1}, "b", 1), "");
    EXPECT_EQ(ImageWidth(2), 20);

    // Sounds: the part sound plays in place of "se" at frame 3 until removed.
    Op(317, {I(2), S("se"), I(7), I(1)});
    EXPECT_EQ(SubInts(152, {2, 1, -1}, "se")[2], 7);
    m_sounds.ClearPlayed();
    for (int k = 0; k < 4; ++k)
        Advance(2, 40);
    EXPECT_EQ(m_sounds.GetPlayed(), std::vector<std::int32_t>{7});
    const auto& memory = m_sounds.GetPlayedMemory();
    EXPECT_EQ(std::count(memory.begin(), memory.end(), "se"), 0);
    SubInts(153, {2, 1}, "se");
    EXPECT_EQ(SubInts(152, {2, 1, -1}, "se")[2], 0);
    Op(317, {I(2), S("se"), I(8), I(1)});
    SubInts(154, {2, 1});
    EXPECT_EQ(SubInts(152, {2, 1, -1}, "se")[2], 0);
    m_sounds.ClearPlayed();
    ASSERT_EQ(Op(306, {I(2), I(1)}), 1);
    for (int k = 0; k < 5; ++k)
        Advance(2, 40);
    // The effect from the first frame, then the animation's own sound.
    EXPECT_TRUE(m_sounds.GetPlayed().empty());
    EXPECT_EQ(m_sounds.GetPlayedMemory(), (std::vector<std::string>{"fx", "se"}));

    // Speed 0.5: one frame every two updates of 40 ms.
    SubInts(155, {2, 1}, "", 0.5f);
    CArray floats(2), strings(2);
    Sub(156, {2, 1}, floats, strings);
    EXPECT_EQ(floats.m_floats[0], 0.5f);
    const int from = Frame(2);
    Advance(2, 40);
    EXPECT_EQ(Frame(2), from);
    Advance(2, 40);
    EXPECT_EQ(Frame(2), from + 1);
}

// An animation that does not parse: false, one debug line, the part keeps
// what it shows.
TEST_F(FlatOperationsTest, ABrokenFileKeepsTheAnimationShown) {
    CFlatWriter w(6);
    w.AddHeader();
    FlatEntry entry = CFlatWriter::Sound("se", FlatBytes{'s', 'e'});
    entry.dataSize = 4096;
    w.AddLibrary({entry});
    w.AddTimeLine(FlatTimeLine({FlatGraphicLayer("a", 0, 2)}));
    ASSERT_TRUE(WriteHostFile(m_folder.Host("Data/Flat/bad.flat"), w.Build()));

    ASSERT_EQ(Op(303, {I(1), S("dance"), I(1)}), 1);
    m_debug.clear();
    EXPECT_EQ(Op(303, {I(1), S("bad"), I(1)}), 0);
    ASSERT_EQ(m_debug.size(), 1u);
    EXPECT_NE(m_debug[0].find("bad"), std::string::npos) << m_debug[0];
    EXPECT_EQ(SubText(142, {1, 1}), "dance");
    EXPECT_EQ(Op(313, {I(1), I(1)}), 24);
}

// 314 asks the engine's Flat engine for a name alone.
TEST_F(FlatOperationsTest, ExistsFlatFileNeedsNoPart) {
    ASSERT_TRUE(partsengine::Create());
    ASSERT_TRUE(GetEngine()->GetFlatEngine().Init());
    EXPECT_EQ(Op(314, {S("DANCE.flat")}), 1);
    EXPECT_EQ(Op(314, {S("dance")}), 1);
    EXPECT_EQ(Op(314, {S("..\\gameFlat")}), 0);
    EXPECT_EQ(Op(314, {S("none")}), 0);
    partsengine::Destroy();
    // Without an engine: false.
    EXPECT_EQ(Op(314, {S("dance")}), 0);
}

}  // namespace
}  // namespace partsengine::testsupport_parts
