/*
 * Drives the numbered part operations the way a script call would and checks what they do to a
 * part and its model. Most cases pack arguments into cells, run an operation through the library's
 * dispatcher and read the answer from the result cell; the sub-operations instead run straight
 * from their table over int and float arrays, where outputs overwrite elements. Both routes find
 * the part by its number in the stack the fixture hands to the library, so that stack has to be
 * set as a target before a call. Expectations are then read back through a paired getter, or
 * directly from the model's fields.
 */
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <limits>

#include "foundation/text/sjis_literal.h"
#include "foundation/text/string_wrapper.h"
#include "parts/part_tree/gui_controller_stack.h"
#include "parts/script_library/parts_engine_library.h"
#include "parts/tests/gui_fixture.h"
#include "platform/headless/box_recorder.h"
#include "platform/text/sjis.h"

namespace {

using namespace partstest;
using kolm3vm::HLLCell;

// The step through the unsigned 32-bit type stops a negative value from being sign-extended into a
// wider cell: I(-1) is 0xFFFFFFFF.
HLLCell I(std::int32_t v) {
    return static_cast<std::uint32_t>(v);
}
// The cell holds the float's bit pattern, not its converted value, so 1.0f travels as 0x3F800000.
// Comparing two such cells is therefore a bitwise comparison.
HLLCell F(float v) {
    return std::bit_cast<std::uint32_t>(v);
}
// The cell carries only the object's address, so the string has to outlive the call it is passed
// to.
HLLCell S(IString& s) {
    return reinterpret_cast<HLLCell>(&s);
}

// Preset into the result cell before a call, so an operation that writes no result can be told
// from one that writes 0.
constexpr HLLCell kUntouched = 0xDEADBEEF;

class PartStateOperationsTest : public testing::Test, public CGUIFixture {
protected:
    // The view getters are read from the recording view. The parts live in
    // the library's stack, where the operations look them up.
    PartStateOperationsTest() {
        UseFakePartsView();
        SetTargets({&m_messages, &m_stack});
    }
    // The library is cut off from the stack before the parts go, so it is not left pointing at a
    // stack that is being emptied and then destroyed.
    ~PartStateOperationsTest() override {
        SetTargets({});
        m_stack.Clear();
    }

    // The tests use the result at once for numbers they have not used before, so they rely on the
    // stack making a part on first request.
    CGUIComponent* Part(std::int32_t number) { return m_stack.Get(number); }

    // A null part is a lookup that finds none: the library has no stack
    // during the call.
    template <typename Run>
    void WithoutStackFor(CGUIComponent* part, Run run) {
        if (!part)
            SetTargets({});
        run();
        // Runs for a null and a non-null part alike, so the next call in the same test finds its
        // parts again.
        SetTargets({&m_messages, &m_stack});
    }

    // Runs an operation through the library on the part (null: the lookup
    // finds none); slot 0 holds the part number as the frame passes it.
    HLLCell Call(int op, CGUIComponent* part, std::vector<HLLCell> rest = {}) {
        // With no part, slot 0 holds 0; the operation's own arguments follow from slot 1.
        std::vector<HLLCell> args{I(part ? part->GetNumber() : 0)};
        args.insert(args.end(), rest.begin(), rest.end());
        HLLCell result = kUntouched;
        WithoutStackFor(part, [&] { EXPECT_TRUE(HLLDispatch(op, args.data(), &result)) << op; });
        return result;
    }

    // Runs a sub-operation over int and float arrays of the given lengths;
    // I0 names the part.
    void Sub(int sub, CGUIComponent* part, std::vector<std::int32_t>& ints, std::vector<float>& floats) {
        // Running the row's body directly goes round the dispatcher, so the array lengths are
        // checked here first. A failed check returns from this helper only, and the calling test
        // goes on.
        const SSubOperation* row = SubOperationTable().Find(sub);
        ASSERT_NE(row, nullptr) << sub;
        ASSERT_LE(static_cast<std::size_t>(row->m_ints), ints.size()) << sub;
        ASSERT_LE(static_cast<std::size_t>(row->m_floats), floats.size()) << sub;
        if (part) {
            // The body looks the part up by element 0, not by the pointer given here. A mismatch
            // would quietly exercise another part.
            ASSERT_EQ(ints[0], part->GetNumber()) << sub;
        }
        // The arrays hold pointers into the caller's vectors, so outputs land there, and the
        // vectors must not grow until the body has run.
        CSubOperationArrays e;
        for (auto& v : ints)
            e.m_ints.push_back(&v);
        for (auto& v : floats)
            e.m_floats.push_back(&v);
        WithoutStackFor(part, [&] { row->m_body(e); });
    }
    // Works on its own copy of the ints and returns element out as the body left it. Callers seed
    // an output with a value they do not expect, such as the 9 in {1, 12, 9}, so that the answer
    // proves a write. Eight floats are enough for the hungriest row, sub-operation 44.
    std::int32_t SubInt(int sub, CGUIComponent* part, std::vector<std::int32_t> ints, int out) {
        std::vector<float> floats(8, -7.0f);
        Sub(sub, part, ints, floats);
        return ints[static_cast<std::size_t>(out)];
    }

    platform::dialog::CBoxRecorder m_boxes;
    CGUIControllerStack m_stack{&m_messages};
};

// The cell is narrowed to 32 bits first because bit_cast needs source and target of equal size.
float AsFloat(HLLCell cell) {
    return std::bit_cast<float>(static_cast<std::uint32_t>(cell));
}

// ---- Setters against getters ------------------------------------------------------

struct PairCase {
    // Becomes the suffix of the test's name, so it must be unique in the table and made of
    // characters gtest accepts there.
    const char* name;
    int setter;
    // What follows the part number; Call adds slot 0 itself.
    std::vector<HLLCell> args;
    int getter;
    HLLCell expected;
};

class SetGetTest : public PartStateOperationsTest, public testing::WithParamInterface<PairCase> {};

TEST_P(SetGetTest, GetterReadsWhatSetterStored) {
    const PairCase& c = GetParam();
    CGUIComponent* part = Part(5);
    Call(c.setter, part, c.args);
    EXPECT_EQ(Call(c.getter, part), c.expected);
}

// A setter with several arguments gets one row for each getter, with differing values so that a
// swapped argument shows. Alpha and the additive colour are clamped to 0..255: 300 reads back as
// 255 and -5 as 0. The origin mode is not clamped, so 12 stays 12, while the shown flag folds 7 to
// 1. The margins go in as top, bottom, left, right.
INSTANTIATE_TEST_SUITE_P(
    Pairs, SetGetTest,
    testing::Values(
        PairCase{"PosX", 44, {F(3.5f), F(-2.0f)}, 46, F(3.5f)},
        PairCase{"PosY", 44, {F(3.5f), F(-2.0f)}, 47, F(-2.0f)}, PairCase{"Z", 45, {I(-40)}, 48, I(-40)},
        PairCase{"OriginUnclamped", 51, {I(12)}, 52, I(12)}, PairCase{"Hidden", 57, {I(0)}, 58, I(0)},
        PairCase{"ShownAnyNonZero", 57, {I(7)}, 58, I(1)}, PairCase{"Override", 59, {I(1)}, 60, I(1)},
        PairCase{"Alpha", 61, {I(77)}, 62, I(77)}, PairCase{"AlphaAbove", 61, {I(300)}, 62, I(255)},
        PairCase{"AlphaBelow", 61, {I(-5)}, 62, I(0)}, PairCase{"AddR", 63, {I(-1), I(20), I(999)}, 64, I(0)},
        PairCase{"AddG", 63, {I(-1), I(20), I(999)}, 65, I(20)},
        PairCase{"AddB", 63, {I(-1), I(20), I(999)}, 66, I(255)},
        PairCase{"MulR", 67, {I(1), I(2), I(3)}, 68, I(1)},
        PairCase{"MulG", 67, {I(1), I(2), I(3)}, 69, I(2)},
        PairCase{"MulB", 67, {I(1), I(2), I(3)}, 70, I(3)}, PairCase{"DrawFilter", 71, {I(4)}, 72, I(4)},
        PairCase{"ScaleX", 73, {F(2.5f)}, 75, F(2.5f)}, PairCase{"ScaleY", 74, {F(0.25f)}, 76, F(0.25f)},
        PairCase{"RotX", 77, {F(10.0f)}, 80, F(10.0f)}, PairCase{"RotY", 78, {F(20.0f)}, 81, F(20.0f)},
        PairCase{"RotZ", 79, {F(-30.0f)}, 82, F(-30.0f)},
        PairCase{"MarginTop", 83, {I(1), I(2), I(3), I(4)}, 84, I(1)},
        PairCase{"MarginBottom", 83, {I(1), I(2), I(3), I(4)}, 85, I(2)},
        PairCase{"MarginLeft", 83, {I(1), I(2), I(3), I(4)}, 86, I(3)},
        PairCase{"MarginRight", 83, {I(1), I(2), I(3), I(4)}, 87, I(4)},
        PairCase{"Clipper", 88, {I(9)}, 89, I(9)}, PairCase{"FilterMode", 90, {I(0)}, 91, I(0)},
        PairCase{"Mipmap", 92, {I(1)}, 93, I(1)}, PairCase{"Speed", 94, {I(5)}, 95, I(5)}),
    [](const testing::TestParamInfo<PairCase>& info) { return std::string(info.param.name); });

// ---- No part: each getter's default -----------------------------------------------

TEST_F(PartStateOperationsTest, GettersWithoutPartWriteTheirDefaults) {
    // Not all defaults are zero: 52 and 91 answer 1, while 43 and 89 answer -1. The seven filler
    // arguments in the loop let it serve getters that read more than the part number, such as 43
    // and 99.
    const std::vector<std::pair<int, HLLCell>> defaults = {
        {41, I(0)}, {43, I(-1)}, {46, F(0)}, {47, F(0)}, {48, I(0)}, {49, F(0)}, {50, F(0)}, {52, I(1)},
        {53, I(0)}, {54, I(0)},  {55, I(0)}, {56, I(0)}, {58, I(0)}, {60, I(0)}, {62, I(0)}, {64, I(0)},
        {65, I(0)}, {66, I(0)},  {68, I(0)}, {69, I(0)}, {70, I(0)}, {72, I(0)}, {75, F(0)}, {76, F(0)},
        {80, F(0)}, {81, F(0)},  {82, F(0)}, {84, I(0)}, {85, I(0)}, {86, I(0)}, {87, I(0)}, {89, I(-1)},
        {91, I(1)}, {93, I(0)},  {95, I(0)}, {98, I(0)}, {99, I(0)},
    };
    for (const auto& [op, expected] : defaults)
        EXPECT_EQ(Call(op, nullptr, {I(1), I(1), I(1), I(1), I(1), I(1), I(1)}), expected) << "op " << op;
    // Setters without a part leave the result cell alone.
    EXPECT_EQ(Call(44, nullptr, {F(1), F(2)}), kUntouched);
    // The sub-operation defaults, as element outputs.
    EXPECT_EQ(SubInt(42, nullptr, {0, 9}, 1), 0);
    // Without a parent part the index lookup answers 0, unlike the -1 it gives when the parent
    // exists but the child is not in its list.
    EXPECT_EQ(SubInt(61, nullptr, {0, 3, 9}, 2), 0);
    std::vector<std::int32_t> ints{0, 0};
    // Starts away from 0 so that the expected 0 proves the body wrote it.
    std::vector<float> floats{5.0f};
    Sub(40, nullptr, ints, floats);
    EXPECT_EQ(floats[0], 0.0f);
}

// Each of these getters answers differently when the part is absent: 89 gives -1 instead of 0, and
// the other four give 0 instead of the model's starting value.
TEST_F(PartStateOperationsTest, NewPartGivesModelDefaultsNotNoPartDefaults) {
    CGUIComponent* part = Part(8);
    EXPECT_EQ(Call(89, part), I(0));
    EXPECT_EQ(Call(75, part), F(1.0f));
    EXPECT_EQ(Call(62, part), I(255));
    EXPECT_EQ(Call(95, part), I(3));
    EXPECT_EQ(Call(68, part), I(255));
}

// ---- The changed flag ----------------------------------------------------------------

TEST_F(PartStateOperationsTest, EqualValuesLeaveChangedClear) {
    CGUIComponent* part = Part(3);
    CGUIModel& model = part->GetModel();
    // Only the flag is reset between calls; the stored values carry over, so the order of the
    // checks below matters.
    auto changedAfter = [&](int op, std::vector<HLLCell> args) {
        model.m_changed = false;
        Call(op, part, std::move(args));
        return model.m_changed;
    };
    EXPECT_TRUE(changedAfter(44, {F(1), F(2)}));
    EXPECT_FALSE(changedAfter(44, {F(1), F(2)}));
    EXPECT_TRUE(changedAfter(44, {F(1), F(3)}));
    // A new part's z is already 0, so this first call changes nothing.
    EXPECT_FALSE(changedAfter(45, {I(0)}));
    EXPECT_TRUE(changedAfter(45, {I(1)}));
    EXPECT_FALSE(changedAfter(61, {I(300)}));  // already 255
    // Clamping comes before the comparison: -4, 0 and -9 become 0, 0, 0, which the model already
    // holds.
    EXPECT_FALSE(changedAfter(63, {I(-4), I(0), I(-9)}));
    EXPECT_TRUE(changedAfter(83, {I(0), I(0), I(0), I(1)}));
    EXPECT_FALSE(changedAfter(83, {I(0), I(0), I(0), I(1)}));
    EXPECT_TRUE(changedAfter(73, {F(std::nanf(""))}));
    EXPECT_TRUE(changedAfter(73, {F(std::nanf(""))}));  // NaN never equals
    // The script id and the state lock store without marking.
    EXPECT_FALSE(changedAfter(39, {I(44)}));
    EXPECT_EQ(model.m_userValue, 44);
    model.m_changed = false;
    std::vector<std::int32_t> ints{3, 1};
    std::vector<float> floats;
    Sub(45, part, ints, floats);
    EXPECT_TRUE(model.m_stateLocked);
    EXPECT_FALSE(model.m_changed);
    EXPECT_EQ(SubInt(46, part, {3, 0}, 1), 1);
    // The lock is still on at this point, so reading 0 afterwards shows that 2 releases it instead
    // of being ignored.
    SubInt(45, part, {3, 2}, 1);  // only 1 locks
    EXPECT_EQ(SubInt(46, part, {3, 9}, 1), 0);
}

// ---- Views ---------------------------------------------------------------------------

TEST_F(PartStateOperationsTest, ViewKindAndViewGetters) {
    CGUIComponent* part = Part(2);
    CGUIView* first = part->GetView();
    Call(42, part, {I(-1), I(1)});
    EXPECT_EQ(part->GetView(), first);  // a negative kind does nothing
    Call(42, part, {I(kViewCheckBox), I(1)});
    ASSERT_NE(part->GetView(), nullptr);
    EXPECT_EQ(Call(43, part, {I(1)}), I(kViewCheckBox));
    Call(110, part, {I(kViewParts)});
    EXPECT_EQ(part->GetView()->GetViewKind(), kViewParts);
    // Width and height differ so that a mixed-up pair of getters would show. They are set after
    // the last change of view kind because they belong to the view now in place.
    Fake(part)->m_width = 31;
    Fake(part)->m_height = 17;
    EXPECT_EQ(Call(53, part), I(31));
    EXPECT_EQ(Call(56, part, {I(2)}), I(17));
}

// ---- Motions -------------------------------------------------------------------------

TEST_F(PartStateOperationsTest, MotionValuesFollowTheRateAndGetXAddsTheShake) {
    common::CStringWrapper curve("");
    CGUIComponent* part = Part(4);
    // Arguments run from x, from y, to x, to y, start, end. At time 25 a quarter of the way is
    // done: x = 10 + 100 * 0.25 = 35 and y = 50 * 0.25 = 12.5.
    Call(96, part, {F(10), F(0), F(110), F(50), I(0), I(100), S(curve)});
    // Here the order is from, to, start, end. Alpha stays at 0 until 50, is 200 * 25 / 100 = 50 at
    // time 75, and holds 200 after 150.
    Call(97, part, {I(0), I(200), I(50), I(150), S(curve)});
    Call(103, part, {F(1), F(3), I(0), I(200), S(curve)});
    // Starts only at 100, so the angle is still 0 at 75; at 150 it is 90 * 50 / 200 = 22.5.
    Call(107, part, {F(0), F(90), I(100), I(300), S(curve)});
    Call(102, part, {I(0), I(1000), I(0), I(10), S(curve)});
    Call(100, part, {F(0), F(10), F(10), F(10), I(0), I(40), S(curve)});
    CGUIModel& model = part->GetModel();
    // The latest end among the motions added above, which is the rotation's.
    EXPECT_EQ(model.BeginMotion(), 300);
    struct Sample {
        int time;
        float x, y, scale, rotate;
        int alpha;
    };
    int now = 0;
    for (const Sample s : {Sample{25, 35, 12.5f, 1.25f, 0, 0}, Sample{75, 85, 37.5f, 1.75f, 0, 50},
                           Sample{150, 110, 50, 2.5f, 22.5f, 200}, Sample{300, 110, 50, 3, 90, 200}}) {
        // UpdateMotion takes the time since the last step, not the absolute time, so the steps are
        // 25, 50, 75 and 150.
        part->UpdateMotion(s.time - now, false);
        now = s.time;
        EXPECT_FLOAT_EQ(AsFloat(Call(46, part)), s.x) << s.time;
        EXPECT_FLOAT_EQ(AsFloat(Call(47, part)), s.y) << s.time;
        EXPECT_FLOAT_EQ(AsFloat(Call(75, part)), s.scale) << s.time;
        EXPECT_FLOAT_EQ(AsFloat(Call(82, part)), s.rotate) << s.time;
        EXPECT_EQ(Call(62, part), I(s.alpha)) << s.time;
    }
    // A shake moves GetX and GetTotalX by its offset, the stored x stays.
    Call(108, part, {I(4000), I(0), I(300), I(400)});
    // Restarting makes the 310 below count from zero. That falls inside the shake's 300 to 400 and
    // after the move's end at 100, so the base x is 110 again.
    model.BeginMotion();
    part->UpdateMotion(310, false);
    // With a zero offset the checks below could not tell a shaken x from the stored one.
    ASSERT_NE(model.m_shakeX, 0);
    EXPECT_FLOAT_EQ(AsFloat(Call(46, part)), 110.0f + static_cast<float>(model.m_shakeX));
    EXPECT_FLOAT_EQ(model.m_x, 110.0f);
    std::vector<std::int32_t> ints{4};
    std::vector<float> floats{0};
    Sub(40, part, ints, floats);
    EXPECT_FLOAT_EQ(floats[0], 110.0f + static_cast<float>(model.m_shakeX));
}

TEST_F(PartStateOperationsTest, MotionOperationsAppendRecords) {
    common::CStringWrapper curve("");
    CGUIComponent* part = Part(4);
    CGUIModel& model = part->GetModel();
    // One call adds a record to both gauge lists; the fourth float, 4, is the end value of the
    // second list.
    Call(101, part, {F(1), F(2), F(3), F(4), I(5), I(6), S(curve)});
    ASSERT_EQ(model.m_vGaugeAList.m_records.size(), 1u);
    EXPECT_EQ(model.m_vGaugeBList.m_records[0].m_to, 4.0f);
    Call(104, part, {F(1), F(2), I(0), I(1), S(curve)});
    Call(105, part, {F(1), F(2), I(0), I(1), S(curve)});
    Call(106, part, {F(1), F(2), I(0), I(1), S(curve)});
    EXPECT_EQ(model.m_scaleYList.m_records.size() + model.m_rotationXList.m_records.size() +
                  model.m_rotationYList.m_records.size(),
              3u);
    // Answers 1 because the part exists; the same operation answers 0 without one.
    EXPECT_EQ(Call(99, part, {I(70)}), I(1));
    ASSERT_EQ(model.m_cgList.m_records.size(), 1u);
    EXPECT_EQ(model.m_cgList.m_records[0].m_start, 70);
    EXPECT_TRUE(model.m_cgList.m_records[0].m_text.empty());
}

// ---- Children --------------------------------------------------------------------------

TEST_F(PartStateOperationsTest, ChildListOperations) {
    CGUIComponent* parent = Part(1);
    for (int child : {10, 11, 12})
        SubInt(57, parent, {1, child}, 0);
    EXPECT_EQ(parent->GetModel().m_children, (std::vector<std::int32_t>{10, 11, 12}));
    EXPECT_EQ(Part(11)->GetModel().m_parent, 1);
    // The index is clamped, so -3 means the front and the 99 below means the end. A child already
    // in the list is moved, not added twice.
    SubInt(58, parent, {1, -3, 12}, 0);
    EXPECT_EQ(parent->GetModel().m_children, (std::vector<std::int32_t>{12, 10, 11}));
    SubInt(58, parent, {1, 99, 12}, 0);
    EXPECT_EQ(parent->GetModel().m_children, (std::vector<std::int32_t>{10, 11, 12}));
    SubInt(57, parent, {1, 10}, 0);  // appending moves to the end
    EXPECT_EQ(parent->GetModel().m_children, (std::vector<std::int32_t>{11, 12, 10}));
    EXPECT_EQ(SubInt(60, parent, {1, 9}, 1), 3);
    // The list is now 11, 12, 10, so child 12 has index 1.
    EXPECT_EQ(SubInt(61, parent, {1, 12, 9}, 2), 1);
    EXPECT_EQ(SubInt(61, parent, {1, 77, 9}, 2), -1);
    EXPECT_EQ(SubInt(61, Part(30), {30, 1, 9}, 2), -1);
    // Index 2 is the last of three children; 3 and -1 lie outside the list and give 0, not a part
    // number.
    EXPECT_EQ(SubInt(62, parent, {1, 2, 9}, 2), 10);
    EXPECT_EQ(SubInt(62, parent, {1, 3, 9}, 2), 0);
    EXPECT_EQ(SubInt(62, parent, {1, -1, 9}, 2), 0);
    EXPECT_EQ(SubInt(55, parent, {1, 11, 9}, 2), 1);
    EXPECT_EQ(SubInt(55, parent, {1, 1, 9}, 2), 0);
    // Removal works on both sides: the child's parent number returns to 0 and the remaining
    // children keep their order.
    SubInt(59, parent, {1, 11}, 0);
    EXPECT_EQ(Part(11)->GetModel().m_parent, 0);
    EXPECT_EQ(parent->GetModel().m_children, (std::vector<std::int32_t>{12, 10}));
    SubInt(56, parent, {1}, 0);
    EXPECT_TRUE(parent->GetModel().m_children.empty());
    EXPECT_EQ(Part(12)->GetModel().m_parent, 0);
}

TEST_F(PartStateOperationsTest, AppendingAnAncestorIsRefusedWithTheCycleBox) {
    CGUIComponent* top = Part(1);
    SubInt(57, top, {1, 2}, 0);
    SubInt(57, Part(2), {2, 3}, 0);
    // Drops anything recorded while the chain 1, 2, 3 was built, so the count below covers only
    // the refused append.
    m_boxes.ClearRecorded();
    SubInt(57, Part(3), {3, 1}, 0);
    const auto texts = m_boxes.RecordedTexts();
    ASSERT_EQ(texts.size(), 1u);
    // The box text is recorded as UTF-8 and converted before comparison with the Shift-JIS
    // literal. Its path starts at the child being appended and climbs from the intended parent: 3,
    // then 2, then back to 1.
    EXPECT_EQ(platform::text::Utf8ToSjis(texts[0]),
              common::SJ("パーツの親子関係に循環が発生しました。\n子 1 -> 3 -> 2 -> 1 親"));
    // The refusal leaves both ends unlinked: part 3 gains no child and part 1 no parent.
    EXPECT_TRUE(Part(3)->GetModel().m_children.empty());
    EXPECT_EQ(top->GetModel().m_parent, 0);
}

TEST_F(PartStateOperationsTest, LinksAndTotals) {
    CGUIComponent* bar = Part(20);
    bar->MakeHScrollbarView();
    Fake(bar)->m_offset = 15;
    CGUIComponent* part = Part(21);
    Call(44, part, {F(100), F(40)});
    Call(45, part, {I(3)});
    // Four link setters, 47, 48, 51 and 53, are read back below by 49, 50, 52 and 54 in that
    // order. The last link uses a different number so that it cannot be confused with the others.
    SubInt(47, part, {21, 20}, 0);
    SubInt(48, part, {21, 20}, 0);
    SubInt(51, part, {21, 20}, 0);
    SubInt(53, part, {21, 22}, 0);
    EXPECT_EQ(SubInt(49, part, {21, 0}, 1), 20);
    EXPECT_EQ(SubInt(50, part, {21, 0}, 1), 20);
    EXPECT_EQ(SubInt(52, part, {21, 0}, 1), 20);
    EXPECT_EQ(SubInt(54, part, {21, 0}, 1), 22);
    // The total is read after an update with the scrollbar linked: its offset is subtracted from
    // the part's x, 100 - 15 = 85.
    part->Update(0, false, true);
    std::vector<std::int32_t> ints{21, 0};
    std::vector<float> floats{0};
    Sub(40, part, ints, floats);
    EXPECT_FLOAT_EQ(floats[0], 100.0f - 15.0f);
    SubInt(57, Part(1), {1, 21}, 0);
    Call(45, Part(1), {I(10)});
    // The total z adds the parent's to the part's own, 10 + 3 = 13. Sub-operation 43, asked of the
    // parent, also gives 13, above the parent's own 10.
    EXPECT_EQ(SubInt(42, part, {21, 0}, 1), 13);
    EXPECT_EQ(SubInt(43, Part(1), {1, 0}, 1), 13);
}

// The elements each sub-operation names: the dispatcher runs nothing for
// shorter arrays.
TEST_F(PartStateOperationsTest, SubOperationRowsNameTheirElements) {
    // Entry k belongs to sub-operation 40 + k and lists its int, float and string counts, so the
    // order here is fixed. The 23 entries cover 40 to 62.
    const std::vector<std::array<int, 3>> expected = {
        {1, 1, 0}, {1, 1, 0}, {2, 0, 0}, {2, 0, 0}, {2, 8, 0}, {2, 0, 0}, {2, 0, 0}, {2, 0, 0},
        {2, 0, 0}, {2, 0, 0}, {2, 0, 0}, {2, 0, 0}, {2, 0, 0}, {2, 0, 0}, {2, 0, 0}, {3, 0, 0},
        {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {2, 0, 0}, {2, 0, 0}, {3, 0, 0}, {3, 0, 0}};
    for (std::size_t k = 0; k < expected.size(); ++k) {
        const SSubOperation* row = SubOperationTable().Find(static_cast<int>(40 + k));
        ASSERT_NE(row, nullptr) << 40 + k;
        EXPECT_EQ((std::array<int, 3>{row->m_ints, row->m_floats, row->m_strings}), expected[k])
            << row->m_number;
    }
}

}  // namespace
