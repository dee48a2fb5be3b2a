// Sprite-slot operations of the parts library over a part with real sprite
// services: each kind's setters read back through the sub-operations.
#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <limits>
#include <memory>
#include <set>

#include "foundation/text/string_wrapper.h"
#include "parts/part_tree/gui_controller_stack.h"
#include "parts/part_tree/ll_parts.h"
#include "parts/sprites/numeral_sprite.h"
#include "parts/script_library/parts_engine_library.h"
#include "parts/tests/gui_fixture.h"
#include "parts/tests/part_sprite_fixture.h"

namespace partsengine::testsupport_parts {
namespace {

using kolm3vm::HLLCell;
using partstest::CGUIFixture;
using partstest::Fake;

// Passing through the unsigned 32-bit type keeps a negative number from being sign-extended in a
// wider cell: I(-1) is 0xFFFFFFFF.
HLLCell I(std::int32_t v) {
    return static_cast<std::uint32_t>(v);
}
// Carries the bits, not the rounded value: F(1.5f) is 0x3FC00000.
HLLCell F(float v) {
    return std::bit_cast<std::uint32_t>(v);
}

// Start value of a result cell. An operation that writes no result leaves it, and it equals
// neither the 0 nor the 1 the tests expect.
constexpr HLLCell kUntouched = 0xDEADBEEF;
// Fills the ints a test does not pass to a sub-operation, so an output that was never written
// cannot pass for 0.
constexpr std::int32_t kMark = -77;

class SpriteOperationsTest : public PartSpriteFixture, public CGUIFixture {
protected:
    // Parts views whose slots get the fixture's sprite services (below). The
    // parts live in the library's stack, where the operations look them up.
    SpriteOperationsTest() {
        // The members are already built when this body runs, so the address of m_stack handed to
        // the library is that of a live stack.
        UseFakePartsView();
        SetTargets({&m_messages, &m_stack});
    }

    // The order matters: the library lets go of the stack first, then the parts go, and only then
    // the base's services, because the slots made in Part point to the base's engine, factory and
    // graph.
    void TearDown() override {
        SetTargets({});
        m_stack.Clear();
        PartSpriteFixture::TearDown();
    }

    // A part whose parts view holds slots over the fixture's sprite services.
    CGUIComponent* Part(std::int32_t number) {
        CGUIComponent* part = m_stack.Get(number);
        // Swaps the slots once per part number. A second swap would throw away the sprites a test
        // has already set. The old slots lose the view's reference before the new ones take their
        // place.
        if (Fake(part)->m_slots && !m_served.count(number)) {
            Fake(part)->m_slots->Release();
            Fake(part)->m_slots = new CLLParts(&m_engine, &m_factory, &m_graph, nullptr, nullptr);
            m_served.insert(number);
        }
        return part;
    }

    // The cell is only an address, so the wrapper has to outlive the call. m_strings keeps it for
    // the whole test, and the unique_ptr keeps its address fixed while the vector grows.
    HLLCell S(const std::string& text) {
        m_strings.emplace_back(std::make_unique<common::CStringWrapper>(text));
        return reinterpret_cast<HLLCell>(m_strings.back().get());
    }

    // A null part is a lookup that finds none: the library has no stack
    // during the call.
    template <typename Run>
    void WithoutStackFor(CGUIComponent* part, Run run) {
        if (!part)
            SetTargets({});
        run();
        // Runs for a real part too, where it changes nothing; after a null part it gives the stack
        // back to the next call.
        SetTargets({&m_messages, &m_stack});
    }

    // An operation through the library; slot 0 holds the part number (0 for
    // null).
    HLLCell Call(int op, CGUIComponent* part, std::vector<HLLCell> rest = {}) {
        // Builds the cells in the library's order, part number first. In the calls below, the last
        // cell in rest is the state wherever the operation takes one.
        std::vector<HLLCell> args{I(part ? part->GetNumber() : 0)};
        args.insert(args.end(), rest.begin(), rest.end());
        HLLCell result = kUntouched;
        // The dispatch must succeed even for a null part or a bad state; a refusal shows in the
        // result cell instead.
        WithoutStackFor(part, [&] { EXPECT_TRUE(HLLDispatch(op, args.data(), &result)) << op; });
        return result;
    }

    // Sub-operation over 14 ints (filled with kMark past the given ones), 8
    // floats and one string; I0 names the part.
    struct Out {
        // Holds the arguments as they stand after the call, so the inputs come back next to the
        // outputs, at the positions they were passed in.
        std::vector<std::int32_t> ints;
        std::vector<float> floats;
        std::string text;
    };
    Out Sub(int sub, CGUIComponent* part, std::vector<std::int32_t> ints, std::vector<float> floats = {}) {
        const SSubOperation* row = SubOperationTable().Find(sub);
        EXPECT_NE(row, nullptr) << sub;
        // Catches a test that names one part and passes the number of another. With a null part
        // the number is free, since no stack is there to look it up.
        if (part) {
            EXPECT_EQ(ints.at(0), part->GetNumber()) << sub;
        }
        // Both vectors get their final size before the pointers below are taken; a later resize
        // could move the elements and leave those pointers dangling.
        ints.resize(14, kMark);
        floats.resize(8, -7.0f);
        common::CStringWrapper text("untouched");
        // A missing row is tested again here because EXPECT_NE does not end the function.
        if (row) {
            EXPECT_LE(row->m_ints, 14) << sub;
            EXPECT_LE(row->m_floats, 8) << sub;
            EXPECT_LE(row->m_strings, 1) << sub;
        }
        // The sub-operation reads and writes through these pointers, so inputs and outputs share
        // the same elements of the local vectors.
        CSubOperationArrays e;
        for (auto& v : ints)
            e.m_ints.push_back(&v);
        for (auto& v : floats)
            e.m_floats.push_back(&v);
        e.m_strings.push_back(&text);
        if (row)
            WithoutStackFor(part, [&] { row->m_body(e); });
        return {ints, floats, text.Str()};
    }
    // Passes the part number, four zeros for the rectangle and the state, then returns elements 1
    // to 4. A getter that writes nothing therefore also gives {0, 0, 0, 0}.
    std::vector<std::int32_t> Rect(int sub, CGUIComponent* part, int state) {
        Out out = Sub(sub, part, {part ? part->GetNumber() : 0, 0, 0, 0, 0, state});
        return {out.ints.begin() + 1, out.ints.begin() + 5};
    }

    // Numbers of the parts whose slots Part has already replaced.
    std::set<std::int32_t> m_served;
    std::vector<std::unique_ptr<common::CStringWrapper>> m_strings;
    CGUIControllerStack m_stack{&m_messages};
};

using Ints = std::vector<std::int32_t>;

TEST_F(SpriteOperationsTest, CGAndLoopCG) {
    CGUIComponent* p = Part(1);
    // The last cell is the state, here 2; the 1 before it is what sub-operation 102 reads back.
    EXPECT_EQ(Call(262, p, {S("cg42"), I(1), I(2)}), I(1));
    EXPECT_EQ(Sub(102, p, {1, 2}).ints[2], 1);
    common::CStringWrapper name("old");
    Call(263, p, {reinterpret_cast<HLLCell>(&name), I(2)});
    EXPECT_EQ(name.Str(), "cg42");
    EXPECT_EQ(Call(262, p, {S("missing"), I(0), I(2)}), I(0));
    // The missing name above returned 0, yet state 2 still takes a rectangle afterwards.
    EXPECT_EQ(Call(264, p, {I(1), I(2), I(3), I(4), I(2)}), I(1));
    EXPECT_EQ(Rect(103, p, 2), (Ints{1, 2, 3, 4}));
    // The -1 refuses the rectangle as a whole: the zeros and the 4 passed beside it are not stored
    // either, so 1, 2, 3, 4 stays.
    EXPECT_EQ(Call(264, p, {I(0), I(0), I(-1), I(4), I(2)}), I(1));  // refused, still true
    EXPECT_EQ(Rect(103, p, 2), (Ints{1, 2, 3, 4}));

    // The format is filled from 16 for one CG, so only cg16 has to exist. Sub-operations 105 to
    // 108 then return the four values one by one.
    EXPECT_EQ(Call(265, p, {S("cg%d"), I(16), I(1), I(100), I(0)}), I(1));
    EXPECT_EQ(Sub(105, p, {1, 0}).text, "cg%d");
    EXPECT_EQ(Sub(106, p, {1, 0}).ints[2], 16);
    EXPECT_EQ(Sub(107, p, {1, 0}).ints[2], 1);
    EXPECT_EQ(Sub(108, p, {1, 0}).ints[2], 100);
    EXPECT_EQ(Call(265, p, {S("cg%d"), I(16), I(2), I(100), I(0)}), I(0));  // cg17 is missing
    Call(266, p, {I(5), I(6), I(-1), I(8), I(0)});                          // no sign test
    EXPECT_EQ(Rect(104, p, 0), (Ints{5, 6, -1, 8}));
}

TEST_F(SpriteOperationsTest, TextSlot) {
    CGUIComponent* p = Part(2);
    EXPECT_EQ(Call(267, p, {S("AB"), I(1)}), I(1));
    // Adds to the text already there: "AB" and "C\nD" make "ABC\nD".
    EXPECT_EQ(Call(268, p, {S("C\nD"), I(1)}), I(1));
    EXPECT_EQ(Sub(109, p, {2, 1}).text, "ABC\nD");
    // Drops the first line together with its line break, so "ABC\nD" becomes "D".
    Call(269, p, {I(1)});
    EXPECT_EQ(Sub(109, p, {2, 1}).text, "D");
    // The colour parts are clamped to 0..255: 300 is read back as 255 and -1 as 0. The cells mix
    // ints and floats, while the getter returns 1.5 and 2.0 apart from the ints.
    Call(276, p, {I(1), I(20), I(300), I(-1), I(5), F(1.5f), I(1), I(2), I(3), F(2.0f), I(1)});
    Out style = Sub(111, p, {2, 0, 0, 0, 0, 0, 0, 0, 0, 1});
    EXPECT_EQ(Ints(style.ints.begin() + 1, style.ints.begin() + 9), (Ints{1, 20, 255, 0, 5, 1, 2, 3}));
    EXPECT_EQ(style.floats[0], 1.5f);
    EXPECT_EQ(style.floats[1], 2.0f);
    // The six single setters cover between them the eight ints and two floats that 276 set at
    // once. Each new value differs from the old one, so a setter that did nothing would show in
    // the second read.
    Call(277, p, {I(0), I(1)});
    Call(278, p, {I(24), I(1)});
    Call(279, p, {I(9), I(8), I(7), I(1)});
    Call(280, p, {F(0.5f), I(1)});
    Call(281, p, {I(4), I(5), I(6), I(1)});
    Call(282, p, {F(1.0f), I(1)});
    style = Sub(111, p, {2, 0, 0, 0, 0, 0, 0, 0, 0, 1});
    EXPECT_EQ(Ints(style.ints.begin() + 1, style.ints.begin() + 9), (Ints{0, 24, 9, 8, 7, 4, 5, 6}));
    EXPECT_EQ(style.floats[0], 0.5f);
    EXPECT_EQ(style.floats[1], 1.0f);
    // 283 and 284 store separate values, read by 112 and 113; the second keeps its sign.
    Call(283, p, {I(3), I(1)});
    Call(284, p, {I(-2), I(1)});
    EXPECT_EQ(Sub(112, p, {2, 1}).ints[2], 3);
    EXPECT_EQ(Sub(113, p, {2, 1}).ints[2], -2);
    Call(274, p, {I(5), I(1)});
    EXPECT_EQ(Call(275, p, {I(1)}), I(1));
    Call(270, p, {I(0), I(1), I(50), I(60), I(1)});
    EXPECT_EQ(Rect(110, p, 1), (Ints{0, 1, 50, 60}));
    // A getter of another kind replaces the text by an empty CG sprite.
    common::CStringWrapper name("old");
    // Reading can thus destroy content, so this step comes after the last check of the text.
    Call(263, p, {reinterpret_cast<HLLCell>(&name), I(1)});
    EXPECT_EQ(name.Str(), "");
    EXPECT_EQ(Fake(p)->m_slots->GetSprite(1)->GetKind(), kSpriteKindCG);
}

TEST_F(SpriteOperationsTest, Gauges) {
    CGUIComponent* p = Part(3);
    // The horizontal gauge sits in state 0 and the vertical one in state 3, so one part holds both
    // at the same time.
    EXPECT_EQ(Call(285, p, {S("hgauge"), I(0)}), I(1));
    // A failed load returns 0 and leaves the earlier name, which the next line reads.
    EXPECT_EQ(Call(285, p, {S("missing"), I(0)}), I(0));
    EXPECT_EQ(Sub(114, p, {3, 0}).text, "hgauge");
    Call(286, p, {F(3), F(4), I(0)});
    EXPECT_EQ(Sub(115, p, {3, 0}).floats[0], 3.0f);
    EXPECT_EQ(Sub(116, p, {3, 0}).floats[0], 4.0f);
    // The negative third value is stored here, unlike the CG rectangle of 264.
    Call(289, p, {I(1), I(2), I(-3), I(4), I(0)});
    EXPECT_EQ(Rect(117, p, 0), (Ints{1, 2, -3, 4}));
    EXPECT_EQ(Call(287, p, {S("vgauge"), I(3)}), I(1));
    EXPECT_EQ(Sub(118, p, {3, 3}).text, "vgauge");
    Call(288, p, {F(5), F(6), I(3)});
    EXPECT_EQ(Sub(119, p, {3, 3}).floats[0], 5.0f);
    EXPECT_EQ(Sub(120, p, {3, 3}).floats[0], 6.0f);
    Call(290, p, {I(7), I(8), I(9), I(10), I(3)});
    EXPECT_EQ(Rect(121, p, 3), (Ints{7, 8, 9, 10}));
}

TEST_F(SpriteOperationsTest, Numeral) {
    CGUIComponent* p = Part(4);
    // Sub-operation 134 follows the way the digits were set up: 0 after this name pattern, 1 after
    // the cut widths of 292, 2 after the font of 293.
    Call(291, p, {S("num%02d"), I(1)});
    EXPECT_EQ(Sub(122, p, {4, 1}).text, "num%02d");
    EXPECT_EQ(Sub(134, p, {4, 1}).ints[2], 0);
    std::vector<HLLCell> cut{S("numcut")};
    // Eleven widths of 10 and a last one of 12, so a list shifted by one or cut short would show.
    for (int k = 0; k < 12; ++k)
        cut.push_back(I(k < 11 ? 10 : 12));
    cut.push_back(I(1));
    Call(292, p, cut);
    // Part number, twelve widths and the state fill all 14 ints that Sub provides.
    Out widths = Sub(123, p, {4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1});
    EXPECT_EQ(Ints(widths.ints.begin() + 1, widths.ints.begin() + 13),
              (Ints{10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 12}));
    EXPECT_EQ(Sub(134, p, {4, 1}).ints[2], 1);
    // The last cell is the state. The 1 before it is the switch that 127 reads back.
    Call(293, p, {I(0), I(16), I(1), I(2), I(3), F(0), I(4), I(5), I(6), F(0), I(1), I(1)});
    EXPECT_EQ(Sub(134, p, {4, 1}).ints[2], 2);
    EXPECT_EQ(Sub(127, p, {4, 1}).ints[2], 1);
    Out font = Sub(125, p, {4, 0, 0, 0, 0, 0, 0, 0, 0, 1});
    EXPECT_EQ(Ints(font.ints.begin() + 1, font.ints.begin() + 9), (Ints{0, 16, 1, 2, 3, 4, 5, 6}));
    // The switch was on, so reading 0 shows that the 2 turned it off and was not merely ignored.
    Sub(126, p, {4, 2, 1});  // only 1 turns it on
    EXPECT_EQ(Sub(127, p, {4, 1}).ints[2], 0);
    Sub(124, p, {4, 0, 20, 9, 9, 9, 0, 0, 0, 1}, {1.0f, 0.0f});
    font = Sub(125, p, {4, 0, 0, 0, 0, 0, 0, 0, 0, 1});
    EXPECT_EQ(font.ints[2], 20);
    EXPECT_EQ(font.floats[0], 1.0f);
    Call(294, p, {I(-1234), I(1)});
    EXPECT_EQ(Sub(128, p, {4, 1}).ints[2], -1234);
    Call(295, p, {I(1), I(1)});
    EXPECT_EQ(Sub(129, p, {4, 1}).ints[2], 1);
    Call(296, p, {I(3), I(1)});
    EXPECT_EQ(Sub(130, p, {4, 1}).ints[2], 3);
    // A negative digit count becomes 0, while one above kMaxDigitCount is refused with result 0
    // and leaves the stored count alone.
    Call(297, p, {I(-5), I(1)});
    EXPECT_EQ(Sub(131, p, {4, 1}).ints[2], 0);
    EXPECT_EQ(Call(297, p, {I(CNumeralSprite::kMaxDigitCount + 1), I(1)}), I(0));
    EXPECT_EQ(Call(297, p, {I(INT_MAX), I(1)}), I(0));
    EXPECT_EQ(Sub(131, p, {4, 1}).ints[2], 0);
    Call(298, p, {I(1), I(1), I(2), I(2), I(1)});
    EXPECT_EQ(Rect(132, p, 1), (Ints{1, 1, 2, 2}));
    // With 2 stored, both values must leave it as it is; the 0 passed next is accepted.
    for (int refused : {3, -1})
        Sub(133, p, {4, refused, 1});
    EXPECT_EQ(Sub(134, p, {4, 1}).ints[2], 2);
    Sub(133, p, {4, 0, 1});
    EXPECT_EQ(Sub(134, p, {4, 1}).ints[2], 0);
    EXPECT_EQ(Sub(136, p, {4, 1}).ints[2], 1);  // on by default
    Sub(135, p, {4, 0, 1});
    EXPECT_EQ(Sub(136, p, {4, 1}).ints[2], 0);
}

TEST_F(SpriteOperationsTest, HitAreas) {
    CGUIComponent* p = Part(5);
    // A size of 100 by 50 becomes four corner points as x, y pairs: (0,0), (100,0), (0,50),
    // (100,50), that is top left, top right, bottom left, bottom right.
    Call(299, p, {I(100), I(50), I(2)});
    Out corners = Sub(139, p, {5, 0, 0, 0, 0, 0, 0, 0, 0, 2});
    EXPECT_EQ(Ints(corners.ints.begin() + 1, corners.ints.begin() + 9), (Ints{0, 0, 100, 0, 0, 50, 100, 50}));
    // The corners can also be set one by one and need not form a rectangle.
    Sub(138, p, {5, 1, 2, 3, 4, 5, 6, 7, 8, 2});
    corners = Sub(139, p, {5, 0, 0, 0, 0, 0, 0, 0, 0, 2});
    EXPECT_EQ(Ints(corners.ints.begin() + 1, corners.ints.begin() + 9), (Ints{1, 2, 3, 4, 5, 6, 7, 8}));
    Call(300, p, {I(-1), I(2), I(3), I(4), I(2)});
    EXPECT_EQ(Rect(137, p, 2), (Ints{-1, 2, 3, 4}));
    // Two sub-operations read the same rectangle, so they have to agree.
    EXPECT_EQ(Rect(144, p, 2), Rect(137, p, 2));
    EXPECT_EQ(Call(301, p, {S("cg16"), I(0)}), I(1));
    EXPECT_EQ(Call(301, p, {S("missing"), I(0)}), I(0));
    EXPECT_EQ(Sub(140, p, {5, 0}).text, "cg16");
    Call(302, p, {I(1), I(2), I(3), I(4), I(0)});
    EXPECT_EQ(Rect(141, p, 0), (Ints{1, 2, 3, 4}));
}

// No part, and states outside the four slots, give the defaults and touch nothing.
TEST_F(SpriteOperationsTest, NoPartAndBadStates) {
    CGUIComponent* p = Part(6);
    // State 1 gets a CG as a witness; the end of the test checks that none of the refused calls
    // reached it.
    Call(262, p, {S("cg42"), I(0), I(1)});
    for (CGUIComponent* part : {static_cast<CGUIComponent*>(nullptr), p}) {
        for (int state : {-1, 4, std::numeric_limits<int>::max()}) {
            // Without a part the state makes no difference, so one round is enough: four rounds in
            // all, one for null and three for p.
            if (!part && state != -1)
                continue;
            SCOPED_TRACE(state);
            EXPECT_EQ(Call(262, part, {S("cg16"), I(0), I(state)}), I(0));
            EXPECT_EQ(Call(267, part, {S("x"), I(state)}), I(0));
            EXPECT_EQ(Call(294, part, {I(5), I(state)}), I(0));
            common::CStringWrapper name("kept");
            Call(263, part, {reinterpret_cast<HLLCell>(&name), I(state)});
            EXPECT_EQ(name.Str(), "kept");
            // The wrapper starts as "untouched", the int as kMark and the float as -7, so these
            // defaults must have been written by the sub-operations.
            EXPECT_EQ(Sub(109, part, {6, state}).text, "");
            EXPECT_EQ(Sub(106, part, {6, state}).ints[2], 0);
            EXPECT_EQ(Sub(115, part, {6, state}).floats[0], 0.0f);
            EXPECT_EQ(Rect(103, part, state), (Ints{0, 0, 0, 0}));  // left as passed
            // Rect passes zeros and could not tell "not written" from "written as 0"; the nines
            // can.
            Out rect = Sub(103, part, {6, 9, 9, 9, 9, state});
            EXPECT_EQ(Ints(rect.ints.begin() + 1, rect.ints.begin() + 5), (Ints{9, 9, 9, 9}));
        }
    }
    EXPECT_EQ(Sub(102, p, {6, 1}).ints[2], 0);
    common::CStringWrapper name;
    Call(263, p, {reinterpret_cast<HLLCell>(&name), I(1)});
    EXPECT_EQ(name.Str(), "cg42");
}

// ---- The CG series motion and its pattern ---------------------------------------------

TEST_F(SpriteOperationsTest, CGMotionChecksEveryCGAndKeepsTheRecord) {
    CGUIComponent* p = Part(7);
    // A reference into the part's model, so it shows the records that the calls below add.
    CMotionDataIntList& list = p->GetModel().m_cgList;
    // Checks the CGs of the whole run: from 16 with count 1 needs cg16 only, count 2 needs cg17 as
    // well.
    EXPECT_EQ(Call(98, p, {S("cg%d"), I(16), I(1), I(0), I(10), S("")}), I(1));
    EXPECT_EQ(Call(98, p, {S("cg%d"), I(16), I(2), I(0), I(10), S("")}), I(0));  // cg17 missing
    // Each format asks printf for something other than one int: a string, a pointer to write to,
    // two ints, or a width and an int.
    for (const char* refused : {"%s", "%n", "%d%d", "cg%*d"}) {
        SCOPED_TRACE(refused);
        const std::size_t before = list.m_records.size();
        EXPECT_EQ(Call(98, p, {S(refused), I(16), I(1), I(0), I(10), S("")}), I(0));
        // A refused format still adds one record holding its text, so result 0 does not mean the
        // list is unchanged.
        ASSERT_EQ(list.m_records.size(), before + 1);
        EXPECT_EQ(list.m_records.back().m_text, refused);
    }
    // Numbers near the end of the int range: no wrap, the end saturates.
    const int top = std::numeric_limits<int>::max();
    // Three numbers from INT_MAX would run past the int range. The record keeps INT_MAX as both
    // start and end, and the result is 0.
    EXPECT_EQ(Call(98, p, {S("cg%d"), I(top), I(3), I(0), I(10), S("")}), I(0));
    EXPECT_EQ(list.m_records.back().m_from, top);
    EXPECT_EQ(list.m_records.back().m_to, top);
    EXPECT_EQ(Call(98, nullptr, {S("cg%d"), I(16), I(1), I(0), I(10), S("")}), I(0));
}

}  // namespace
}  // namespace partsengine::testsupport_parts
