// Construction, 3D-layer and movie operations of the "PartsEngine" library
// on parts whose views draw through real sprite services: the pictures the
// operations build are read back and compared with a model computed here.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/debug_printf.h"
#include "foundation/text/sjis_literal.h"
#include "foundation/text/string_wrapper.h"
#include "graphics/chipmunk/sprite.h"
#include "parts/sprites/3d_plugin_host.h"
#include "parts/sprites/construction_sprite.h"
#include "parts/part_tree/gui_controller_stack.h"
#include "parts/part_tree/gui_message_list.h"
#include "parts/part_tree/ll_parts.h"
#include "parts/script_library/construction_operations.h"
#include "parts/script_library/parts_engine_library.h"
#include "parts/script_library/sprite_operations.h"
#include "parts/script_library/tests/cell_array.h"
#include "parts/tests/part_sprite_fixture.h"
#include "parts/widgets/gui_parts_view.h"
#include "script_vm/vm_interface.h"

namespace partsengine::testsupport_parts {
namespace {

using kolm3vm::HLLCell;

using partstest::CArray;

// A 3D engine of plug-ins by number that records what it was asked.
class CFake3DHost : public I3DPluginHost {
public:
    // Numbers start at 3 and are not reused, so a replaced plug-in is recognisable by its new
    // number. The entry holds -1 until BindPlugin stores a sprite.
    int CreatePlugin() override {
        m_calls.push_back("create");
        m_bound[m_next] = -1;
        return m_next++;
    }
    bool BindPlugin(int plugin, int sprite) override {
        m_calls.push_back("bind " + std::to_string(plugin));
        m_bound[plugin] = sprite;
        return true;
    }
    // Only logs and answers whether the plug-in is known. The entry stays until ReleasePlugin
    // erases it, so an empty m_bound means that a release happened and not merely an unbind.
    bool UnbindPlugin(int plugin) override {
        m_calls.push_back("unbind " + std::to_string(plugin));
        return m_bound.count(plugin) != 0;
    }
    bool ReleasePlugin(int plugin) override {
        m_calls.push_back("release " + std::to_string(plugin));
        m_bound.erase(plugin);
        return true;
    }
    bool SaveState(int, fileimage::CFileImageMaker&) override { return false; }
    bool LoadState(int, fileimage::CFileImageAnalyser&) override { return false; }

    std::map<int, int> m_bound;
    // Holds the calls in order, so a test can check the sequence as well as the outcome.
    std::vector<std::string> m_calls;
    int m_next = 3;
};

using Bgra = std::array<int, 4>;

// Views here draw through the sprite services of the base fixture, so a test can run an operation
// and then read the surface behind the part's slot.
class SlotPictureTest : public PartSpriteFixture {
protected:
    void SetUp() override {
        PartSpriteFixture::SetUp();
        // A failed ASSERT in the base SetUp leaves only that function. Without this check the
        // stack would be set up on services that may not exist.
        if (HasFatalFailure())
            return;
        CGUIPartsView::Register();
        m_stack = std::make_unique<CGUIControllerStack>(&m_queue);
        m_stack->Init(nullptr, &m_factory, &m_engine, &m_graph, nullptr);
        SetTargets({&m_queue, m_stack.get()});
        // The sink captures this fixture, so TearDown has to remove it before the fixture is gone.
        common::SetDebugLogSink([this](const char* text) { m_debug.emplace_back(text); });
    }
    void TearDown() override {
        common::SetDebugLogSink({});
        Set3DPluginHost(nullptr);
        // The library lets go of the stack before it is deleted, and the stack is deleted before
        // the base fixture takes down the services that Init handed to it.
        SetTargets({});
        m_stack.reset();
        PartSpriteFixture::TearDown();
    }

    std::int32_t Op(int op, const std::vector<HLLCell>& values) {
        std::vector<HLLCell> args = values;
        // At least four cells are passed, with zeros behind the given values; longer argument
        // lists keep their full length.
        args.resize(std::max<std::size_t>(args.size(), 4), 0);
        HLLCell result = 0x5A5A;
        EXPECT_TRUE(HLLDispatch(op, args.data(), &result)) << op;
        return static_cast<std::int32_t>(result);
    }
    static HLLCell I(std::int32_t v) { return static_cast<std::uint32_t>(v); }
    HLLCell S(const std::string& text) {
        // The wrapper stays in the fixture because the returned cell is only its address.
        m_texts.push_back(std::make_unique<common::CStringWrapper>(text));
        return reinterpret_cast<HLLCell>(m_texts.back().get());
    }
    // A sub-operation on ints (and two floats and texts); the int array after.
    std::vector<int> Sub(int number, std::vector<int> ints, CArray* floats = nullptr,
                         CArray* texts = nullptr) {
        CArray in(static_cast<int>(ints.size())), fl(2), st(2);
        in.m_ints = std::move(ints);
        // The dispatcher answers 1 even for calls that the sub-operation then ignores, such as
        // part 0 or an array that is too short. Failure has to be read from the array elements.
        EXPECT_EQ(HLLDispatchEx(number, &in, floats ? floats : &fl, texts ? texts : &st), 1);
        return in.m_ints;
    }
    CLLParts* Slots(std::int32_t part) { return GetPartsViewSlots(m_stack->Get(part)); }

    CGUIMessageList m_queue;
    std::unique_ptr<CGUIControllerStack> m_stack;
    std::vector<std::unique_ptr<common::CStringWrapper>> m_texts;
    std::vector<std::string> m_debug;
};

// Op 334 runs the steps the adders put in; every pixel of the picture is
// checked against the steps drawn by hand.
TEST_F(SlotPictureTest, BuildDrawsTheStepsTheScriptAdded) {
    // The picture is compared in memory order, blue first. A script colour of 255, 0, 0 is
    // therefore expected as {0, 0, 255, 255}.
    const Bgra black{0, 0, 0, 255};
    // The first step makes a 40 by 20 picture for state 1, and the later steps draw on it in the
    // order they were added. With no other step over it, a pixel stays black.
    ASSERT_EQ(Op(319, {I(4), I(40), I(20), I(1)}), 1);
    ASSERT_EQ(Op(322, {I(4), I(0), I(0), I(10), I(10), I(255), I(0), I(0), I(1)}), 1);
    ASSERT_EQ(Op(329, {I(4), S("hgauge"), I(20), I(5), I(10), I(10), I(0), I(0), I(10), I(10), I(1), I(1)}),
              1);
    ASSERT_EQ(Op(327, {I(4), I(30), I(0), I(5), I(5), I(0), I(255), I(0), I(1)}), 1);
    // A type that no step has is added without a check, and building skips it.
    std::vector<int> unknown(32, 0);
    // For 159 element 0 is the part, 1 the state and 2 the step type. The other 29 elements must
    // be there as well, since a shorter array adds nothing.
    unknown[0] = 4, unknown[1] = 1, unknown[2] = 99;
    Sub(159, unknown);
    // Element 2 receives the number of steps: one from each of the four operations above and one
    // from the unknown type, so adding did not filter it out.
    ASSERT_EQ(Sub(158, {4, 1, -1})[2], 5);
    EXPECT_EQ(Op(334, {I(4), I(1)}), 1);
    const std::function<Bgra(int, int)> model = [&](int x, int y) {
        if (x < 10 && y < 10)
            return Bgra{0, 0, 255, 255};
        if (x >= 20 && x < 30 && y >= 5 && y < 15)
            return Bgra{100, 0, 0, 255};
        // Operation 327 draws only an outline. Of the 5 by 5 square at 30, 0 the border pixels are
        // green, and the 3 by 3 inside keeps the black of the first step.
        if (x >= 30 && x < 35 && y < 5 && (x == 30 || x == 34 || y == 0 || y == 4))
            return Bgra{0, 255, 0, 255};
        return black;
    };
    ISurface* picture = Slots(4)->GetConstructionSprite(1)->GetPicture().GetSurface();
    ASSERT_NE(picture, nullptr);
    ASSERT_EQ(picture->GetWidth(), 40);
    ASSERT_EQ(picture->GetHeight(), 20);
    int wrong = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x) {
            const std::uint8_t* p = Pixel(picture, x, y);
            const Bgra got{p[0], p[1], p[2], AlphaOf(picture, x, y)};
            // The counter moves only on a mismatch, because && stops before it otherwise. All
            // wrong pixels are counted, but just the first five are printed, so a picture that is
            // wrong throughout does not give 800 messages.
            if (got != model(x, y) && ++wrong <= 5)
                ADD_FAILURE() << "pixel " << x << ", " << y << ": " << got[0] << " " << got[1] << " "
                              << got[2];
        }
    EXPECT_EQ(wrong, 0);

    // A fill with no picture to fill makes the build false; other states, part 0: false.
    ASSERT_EQ(Op(322, {I(5), I(0), I(0), I(1), I(1), I(1), I(1), I(1), I(2)}), 1);
    // Part 5 was given the fill alone, without the step that makes a picture, so the build has
    // nothing to draw on and answers 0.
    EXPECT_EQ(Op(334, {I(5), I(2)}), 0);
    for (std::int32_t state : {-1, 4, 2147483647})
        EXPECT_EQ(Op(334, {I(4), I(state)}), 0);
    EXPECT_EQ(Op(334, {I(0), I(1)}), 0);
}

// Sub-operation 159 fills a record from the elements and 160 reads it back:
// every field distinct, colours clamped, full alpha.
TEST_F(SlotPictureTest, WholeStepRecordsRoundTrip) {
    std::vector<int> in(32);
    // The record is laid out as part, state, 21 ints in 2 to 22, the eight style values in 23 to
    // 30 and the flag in 31. Each int holds 100 plus its own index, so two swapped fields would be
    // noticed.
    in[0] = 6;
    in[1] = 2;
    for (int k = 2; k <= 22; ++k)
        in[static_cast<std::size_t>(k)] = 100 + k;
    const std::vector<int> style = {256, 24, 300, -5, 7, 8, 9, 999};
    std::copy(style.begin(), style.end(), in.begin() + 23);
    in[31] = 5;  // any non-zero value turns the whole-surface flag on
    CArray floats(2), texts(2);
    floats.m_floats = {1.5f, 2.5f};
    texts.m_strings[0].Set("text");
    texts.m_strings[1].Set("no such cg");
    Sub(159, in, &floats, &texts);
    EXPECT_EQ(Sub(158, {6, 2, -1})[2], 1);
    const CConstructionSpriteData stored = Slots(6)->GetConstructionSprite(2)->GetStep(0);
    // The red 300 and green -5 are clamped to 255 and 0, and the edge's 999 to 255. The record has
    // no alpha element; both colours are stored with 255.
    EXPECT_EQ(stored.m_style.m_color, (CColor{255, 0, 7, 255}));
    EXPECT_EQ(stored.m_style.m_edgeColor, (CColor{8, 9, 255, 255}));

    CArray outFloats(2), outTexts(2);
    // Reads step `index` of part 6, state 2, into elements marked -9.
    const auto read = [&](int index) {
        // Reading takes one element more than writing, because the step index sits between part
        // and state. Each field therefore comes back one place further on, and a surviving -9
        // shows an element that was not written.
        std::vector<int> o(33, -9);
        o[0] = 6, o[1] = index, o[2] = 2;
        return Sub(160, o, &outFloats, &outTexts);
    };
    std::vector<int> out = read(0);
    // in[2 + k] held 102 + k and returns at out[3 + k]; k runs from 0 to 20 and covers the 21
    // plain fields.
    for (int k = 0; k < 21; ++k)
        EXPECT_EQ(out[static_cast<std::size_t>(3 + k)], 102 + k) << "field " << k + 1;
    // Only the colours are clamped. The 256 and 24 in front of them come back unchanged.
    EXPECT_EQ(std::vector<int>(out.begin() + 24, out.begin() + 32),
              (std::vector<int>{256, 24, 255, 0, 7, 8, 9, 255}));
    // The 5 that was stored is read back as 1: the flag keeps only whether the value was zero.
    EXPECT_EQ(out[32], 1);
    EXPECT_EQ(outFloats.m_floats, (std::vector<float>{1.5f, 2.5f}));
    EXPECT_STREQ(outTexts.m_strings[0].Get(), "text");
    EXPECT_STREQ(outTexts.m_strings[1].Get(), "no such cg");

    // The index equal to the count gives the default record.
    out = read(1);
    std::vector<int> defaults(33, 0);
    defaults[0] = 6, defaults[1] = 1, defaults[2] = 2, defaults[3] = -1, defaults[4] = 1;
    defaults[25] = 16, defaults[26] = defaults[27] = defaults[28] = 255;
    EXPECT_EQ(out, defaults);
    // The float and text arrays still held the first step's values, so these checks show that the
    // default record overwrites old output and does not merely skip it.
    EXPECT_EQ(outFloats.m_floats, (std::vector<float>{0.0f, 0.0f}));
    EXPECT_STREQ(outTexts.m_strings[0].Get(), "");
    EXPECT_STREQ(outTexts.m_strings[1].Get(), "");

    // No part, or a state outside the slots: nothing added, outputs untouched.
    for (const auto& [part, state] : std::vector<std::pair<int, int>>{{0, 2}, {6, -1}, {6, 4}}) {
        std::vector<int> record = in;
        record[0] = part, record[1] = state;
        Sub(159, record, &floats, &texts);
        // Element 1 is the step index for 160, so it is set to 0, an index that exists in state 2.
        // What stops the read is the part or the state, and the array must come back exactly as it
        // went in.
        std::vector<int> untouched(33, -9);
        untouched[0] = part, untouched[1] = 0, untouched[2] = state;
        EXPECT_EQ(Sub(160, untouched), untouched);
    }
    // Still the single step from the start, so none of the three refused records ended up in this
    // state.
    EXPECT_EQ(Sub(158, {6, 2, -1})[2], 1);
    // Arrays one element short run nothing.
    in.pop_back();
    // The array now has 31 elements and lacks only the flag, which is enough for the whole record
    // to be refused.
    Sub(159, in, &floats, &texts);
    EXPECT_EQ(Sub(158, {6, 2, -1})[2], 1);
}

TEST_F(SlotPictureTest, ThreeDLayerOnAFakeEngine) {
    // No 3D engine: the plug-in cannot be made.
    EXPECT_EQ(Op(338, {I(3), I(1)}), 0);
    ASSERT_EQ(m_debug.size(), 1u);
    EXPECT_EQ(m_debug[0], common::SJ("【３Ｄレイヤパーツ】プラグインの作成に失敗しました。"));
    // -1 means that the slot is valid but has no plug-in. A state outside the slots, or part 0,
    // gives 0 further down, so the two answers must not be mixed up.
    EXPECT_EQ(Op(339, {I(3), I(1)}), -1);

    CFake3DHost host;
    Set3DPluginHost(&host);
    ASSERT_EQ(Op(338, {I(3), I(1)}), 1);
    EXPECT_EQ(Op(339, {I(3), I(1)}), 3);
    const int sprite = Slots(3)->GetSprite(1)->GetSpriteNumber();
    EXPECT_GE(sprite, 0);
    // The engine was given the sprite number of this very slot, so what the plug-in renders
    // belongs to the sprite the part shows.
    EXPECT_EQ(host.m_bound[3], sprite);
    // Again: the first plug-in goes before the next is made.
    ASSERT_EQ(Op(338, {I(3), I(1)}), 1);
    EXPECT_EQ(Op(339, {I(3), I(1)}), 4);
    // The old plug-in is unbound and then released before the new one is created, so the slot
    // never owns two at once.
    EXPECT_EQ(host.m_calls,
              (std::vector<std::string>{"create", "bind 3", "unbind 3", "release 3", "create", "bind 4"}));
    EXPECT_EQ(Op(340, {I(3), I(1)}), 1);
    EXPECT_EQ(Op(339, {I(3), I(1)}), -1);
    // Emptied by ReleasePlugin, so operation 340 did more than unbind. The slot's sprite is gone
    // too, as its number of -1 shows.
    EXPECT_TRUE(host.m_bound.empty());
    EXPECT_EQ(Slots(3)->GetSprite(1)->GetSpriteNumber(), -1);

    for (std::int32_t state : {-1, 4, 2147483647}) {
        EXPECT_EQ(Op(338, {I(3), I(state)}), 0);
        EXPECT_EQ(Op(339, {I(3), I(state)}), 0);
        EXPECT_EQ(Op(340, {I(3), I(state)}), 0);
    }
    EXPECT_EQ(Op(339, {I(0), I(1)}), 0);
    // Six calls from the two creations plus the unbind and release of plug-in 4 make eight. The
    // calls with bad states or part 0 did not reach the engine.
    EXPECT_EQ(host.m_calls.size(), 8u);
}

TEST_F(SlotPictureTest, MovieSurface) {
    // 163 takes part and state and answers in the third element, while 162 takes part, size,
    // colour and state and answers in the eighth. The 9 is a filler that must be overwritten; -1
    // stands for a slot without a surface.
    EXPECT_EQ(Sub(163, {2, 0, 9})[2], -1);
    EXPECT_EQ(Sub(162, {2, 16, 8, 10, 20, 30, 0, 9})[7], 1);
    const int number = Sub(163, {2, 0, 9})[2];
    ASSERT_GE(number, 0);
    const chipmunk::CSprite* sprite = Sprites().Find(number);
    ASSERT_NE(sprite, nullptr);
    ASSERT_NE(sprite->m_surface, nullptr);
    EXPECT_EQ(sprite->m_surface->GetWidth(), 16);
    EXPECT_EQ(sprite->m_surface->GetHeight(), 8);
    // The last pixel of the 16 by 8 surface shows that the fill reached the far corner. The bytes
    // run blue, green, red, so 10, 20, 30 is read as 30, 20, 10; alpha is left out by putting 0 on
    // both sides.
    const std::uint8_t* p = Pixel(sprite->m_surface, 15, 7);
    EXPECT_EQ((Bgra{p[0], p[1], p[2], 0}), (Bgra{30, 20, 10, 0}));
    // Width 0 fails and leaves no surface.
    EXPECT_EQ(Sub(162, {2, 0, 8, 1, 1, 1, 0, 9})[7], 0);
    // The failed call also took away the 16 by 8 surface made before it, so a failure does not
    // keep the old picture.
    EXPECT_EQ(Sub(163, {2, 0, 9})[2], -1);
    // A surface has to exist again here, so that 164 has something to remove and can answer 1.
    EXPECT_EQ(Sub(162, {2, 4, 4, 1, 1, 1, 0, 9})[7], 1);
    EXPECT_EQ(Sub(164, {2, 0, 9})[2], 1);
    EXPECT_EQ(Sub(163, {2, 0, 9})[2], -1);
    EXPECT_FALSE(Sprites().Find(number));

    // No part and states outside the slots: 0.
    for (const auto& [part, state] : std::vector<std::pair<int, int>>{{0, 0}, {2, -1}, {2, 4}}) {
        EXPECT_EQ(Sub(162, {part, 4, 4, 1, 1, 1, state, 9})[7], 0);
        EXPECT_EQ(Sub(163, {part, state, 9})[2], 0);
        EXPECT_EQ(Sub(164, {part, state, 9})[2], 0);
    }
}

}  // namespace
}  // namespace partsengine::testsupport_parts
