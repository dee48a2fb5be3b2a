// The engine, controller-stack and engine-motion operations through the
// library's dispatcher, on a fresh parts engine with its stack ready.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "graphics/chipmunk/sprite_engine.h"
#include "graphics/chipmunk/trel_engine.h"
#include "parts/part_tree/gui_component.h"
#include "parts/part_tree/gui_controller.h"
#include "parts/part_tree/gui_controller_stack.h"
#include "parts/gui_engine.h"
#include "parts/script_library/parts_engine_library.h"
#include "parts/script_library/tests/cell_array.h"
#include "parts/tests/gui_fixture.h"
#include "parts/tests/part_sound_fixture.h"
#include "script_vm/vm_interface.h"

namespace {

using namespace partsengine;
using kolm3vm::HLLCell;

// The shared array, with the int writes and sizing the release operations use.
class CWritableArray : public partstest::CArray {
public:
    using partstest::CArray::CArray;
    bool SetInt(int k, int value) override {
        m_ints.at(static_cast<std::size_t>(k)) = value;
        return true;
    }
    bool Alloc(const int* sizes, int rank) override {
        if (rank != 1 || sizes[0] < 0)
            return false;
        m_ints.assign(static_cast<std::size_t>(sizes[0]), 0);
        return true;
    }
    bool Realloc(const int* sizes, int rank) override { return Alloc(sizes, rank); }
    bool Free() override {
        m_ints.clear();
        return true;
    }
};

HLLCell ArrayCell(IVMArray* array) {
    return reinterpret_cast<HLLCell>(array);
}

class EngineOperationsTest : public testing::Test, public partstest::CGUIFixture {
public:
    EngineOperationsTest() { Reset(); }
    ~EngineOperationsTest() override {
        Destroy();
        chipmunk::Destroy();
    }

    // A new engine whose stack has its base controller.
    void Reset() {
        Destroy();
        chipmunk::Create();
        Create();
        Stack().Init(nullptr, nullptr, nullptr, nullptr, &GetEngine()->GetSoundManager());
    }

    static CGUIControllerStack& Stack() { return GetEngine()->GetStack(); }
    static CGUIEngine& Engine() { return *GetEngine(); }

    std::int32_t Op(int op, std::vector<HLLCell> args = {}) {
        args.resize(std::max<std::size_t>(args.size(), 4), 0);
        HLLCell result = 0x5A5A;
        EXPECT_TRUE(HLLDispatch(op, args.data(), &result)) << op;
        return static_cast<std::int32_t>(result);
    }

    // Sub-operation with the ints given; returns the int array after the call.
    std::vector<int> Sub(int number, std::vector<int> ints, const std::string& text = "") {
        CWritableArray in(static_cast<int>(ints.size())), fl(1), st(1);
        in.m_ints = ints;
        st.m_strings[0].Set(text.c_str());
        EXPECT_EQ(HLLDispatchEx(number, &in, &fl, &st), 1);
        return in.m_ints;
    }

    // A part in the stack, with the script id given.
    void MakePart(std::int32_t number, std::int32_t id) { Stack().Get(number)->GetModel().m_userValue = id; }

    int Pushed() const { return static_cast<int>(Stack().GetPushed().size()); }
};

struct Case {
    const char* name;
    std::function<void(EngineOperationsTest&)> run;
};

// The cases named for these operations, one engine each.
TEST_F(EngineOperationsTest, EdgeCases) {
    const std::vector<Case> cases = {
        {"RemoveAllParts with no parts leaves the array",
         [](EngineOperationsTest& t) {
             CWritableArray ids(2);
             ids.m_ints = {7, 8};
             t.Op(2, {ArrayCell(&ids)});
             EXPECT_EQ(ids.m_ints, (std::vector<int>{7, 8}));
         }},
        {"RemovePushedParts keeps the engine-numbered parts",
         [](EngineOperationsTest& t) {
             t.Op(6, {static_cast<HLLCell>(-1)});
             t.MakePart(5, 50);
             t.MakePart(1000000000, 60);
             CWritableArray ids(0);
             t.Op(3, {ArrayCell(&ids)});
             EXPECT_EQ(ids.m_ints, (std::vector<int>{50}));
             EXPECT_EQ(t.Op(5, {5}), 0);
             EXPECT_EQ(t.Op(5, {1000000000}), 1);
         }},
        {"BeginMotion twice keeps the step",
         [](EngineOperationsTest& t) {
             t.Op(22, {10, 10, 0, 1000});
             t.Op(11);
             t.Op(15, {5, 0});
             t.Op(11);
             t.Op(8, {16, 0, 0});
             EXPECT_EQ(Engine().GetMotionTime(), 5);
         }},
        {"IsMotionPlaying after BeginMotion with nothing to play",
         [](EngineOperationsTest& t) {
             t.Op(11);
             EXPECT_TRUE(Engine().IsMotionOn());
             EXPECT_EQ(t.Op(13), 0);
         }},
        {"FinishMotion leaves the engine's own time running",
         [](EngineOperationsTest& t) {
             t.Op(22, {10, 10, 0, 100});
             t.Op(11);
             t.Op(14);
             EXPECT_EQ(t.Op(13), 1);
             t.Op(15, {100, 0});
             t.Op(8, {16, 0, 0});
             EXPECT_EQ(t.Op(13), 0);
             t.Op(12);
             EXPECT_FALSE(Engine().IsMotionOn());
         }},
        {"PopController past the top leaves none current",
         [](EngineOperationsTest& t) {
             for (int i = 0; i < 3; ++i)
                 t.Op(6, {static_cast<HLLCell>(-1)});
             const std::int32_t second = Stack().GetPushed()[1]->GetNumber();
             CWritableArray ids(0);
             t.Op(7, {ArrayCell(&ids), 5});
             ASSERT_EQ(t.Pushed(), 2);
             EXPECT_EQ(Stack().GetCurrent(), nullptr);
             EXPECT_EQ(t.Sub(1, {0})[0], second);
         }},
        {"SelectController with an unknown number",
         [](EngineOperationsTest& t) {
             const std::int32_t first = t.Op(6, {static_cast<HLLCell>(-1)});
             const std::int32_t second = t.Op(6, {0});  // below the first
             EXPECT_EQ(t.Sub(1, {0})[0], second);
             t.Sub(0, {12345});
             EXPECT_EQ(Stack().GetCurrent(), nullptr);
             EXPECT_EQ(t.Sub(1, {0})[0], first);
             t.Sub(0, {t.Sub(2, {0})[0]});
             EXPECT_EQ(Stack().GetCurrent(), Stack().GetBase());
         }},
        {"SetPartSaveFlag with 2 clears the flag",
         [](EngineOperationsTest& t) {
             EXPECT_EQ(t.Sub(5, {3, 9})[1], 1);
             t.Sub(4, {3, 2});
             EXPECT_EQ(t.Sub(5, {3, 9})[1], 0);
             t.Sub(4, {3, 1});
             EXPECT_EQ(t.Sub(5, {3, 9})[1], 1);
             EXPECT_EQ(t.Sub(5, {0, 9})[1], 0);
         }},
        {"Numbers and the click sound",
         [](EngineOperationsTest& t) {
             const std::int32_t number = t.Op(4);
             EXPECT_GE(number, CGUIControllerStack::kNumberBase);
             EXPECT_NE(t.Op(4), number);
             t.Op(18, {42});
             EXPECT_EQ(t.Op(19), 42);
             EXPECT_EQ(t.Op(20), 0);
             t.MakePart(8, 1);
             t.Op(1, {8});
             EXPECT_EQ(t.Op(5, {8}), 0);
             t.Op(1, {8});  // held by none: nothing
         }},
        {"Latch and reset count",
         [](EngineOperationsTest& t) {
             t.Op(9);
             t.Op(9);
             EXPECT_EQ(Stack().GetInputLatchCount(), 2);
             for (int i = 0; i < 3; ++i)
                 t.Op(10);
             EXPECT_EQ(Stack().GetInputLatchCount(), 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        c.run(*this);
    }
}

// Deleted parts' ids come back base first, then each pushed controller from
// the bottom, each in creation order.
TEST_F(EngineOperationsTest, IdsComeBackInCreationOrder) {
    MakePart(30, 3);
    MakePart(10, 1);
    MakePart(20, 2);
    Op(6, {static_cast<HLLCell>(-1)});
    MakePart(9, 19);
    MakePart(4, 14);
    Op(6, {static_cast<HLLCell>(-1)});
    MakePart(7, 27);
    CWritableArray ids(0);
    Op(2, {ArrayCell(&ids)});
    EXPECT_EQ(ids.m_ints, (std::vector<int>{3, 1, 2, 19, 14, 27}));
    EXPECT_EQ(Op(5, {30}), 0);

    Op(6, {static_cast<HLLCell>(-1)});
    MakePart(6, 66);
    MakePart(2, 22);
    CWritableArray popped(0);
    Op(7, {ArrayCell(&popped), static_cast<HLLCell>(-1)});
    EXPECT_EQ(popped.m_ints, (std::vector<int>{66, 22}));
}

// The shake follows the noise walk with the amplitude falling from its
// start to zero at its end; the offset is gone once motion ends.
TEST_F(EngineOperationsTest, ScreenShakeOffsets) {
    ASSERT_NE(chipmunk::GetEngine(), nullptr);
    // Reset makes a new sprite engine, so the model is looked up at each use.
    const auto model = []() -> const chipmunk::CTrelModel& { return chipmunk::GetEngine()->GetModel(); };
    Op(22, {50, 20, 0, 100});
    Op(23, {7, 60});
    Op(23, {3, 30});
    Op(11);
    EXPECT_EQ(Engine().GetMotionEndTime(), 100);
    Op(15, {40, 0});
    Op(8, {16, 0, 0});
    const auto expected = [](const std::vector<float>& noise, float amplitude) {
        // t = 40: segment 1, 7 ms into it.
        const float a = noise[1], b = noise[2];
        return static_cast<int>(std::trunc(((1.0f - 7.0f / 33.0f) * (b - a) + a - 0.5f) * amplitude));
    };
    EXPECT_NEAR(model().m_drawOffsetX, expected(Engine().GetNoiseX(), 50 * 0.6f), 1);
    EXPECT_NEAR(model().m_drawOffsetY, expected(Engine().GetNoiseY(), 20 * 0.6f), 1);
    EXPECT_EQ(Op(13), 1);
    // Fast: the step counts three times.
    Op(15, {20, 1});
    Op(8, {16, 0, 0});
    EXPECT_EQ(Engine().GetMotionTime(), 100);
    EXPECT_EQ(model().m_drawOffsetX, 0);
    EXPECT_EQ(Op(13), 0);

    // Stash moves the motion aside and resets the offset; unstash brings it back.
    Reset();
    Op(22, {50, 50, 0, 1000});
    Op(11);
    Op(15, {40, 0});
    Op(8, {16, 0, 0});
    Sub(3, {1});
    EXPECT_FALSE(Engine().IsMotionOn());
    EXPECT_EQ(model().m_drawOffsetX, 0);
    EXPECT_EQ(model().m_drawOffsetY, 0);
    Sub(3, {0});
    EXPECT_TRUE(Engine().IsMotionOn());
    EXPECT_EQ(Engine().GetMotionTime(), 40);
    EXPECT_EQ(Engine().GetMotionEndTime(), 1000);
    Op(12);
    EXPECT_EQ(Op(13), 0);
    EXPECT_EQ(Engine().GetMotionEndTime(), 0);
}

// A part's image saved by op 363 and read into another part by op 364.
TEST_F(EngineOperationsTest, PartStateSavedAndLoadedIntoAnotherPart) {
    CGUIComponent* source = Stack().Get(5);
    source->GetModel().m_userValue = 42;
    source->GetModel().m_z = 17;
    source->GetModel().m_x = 3.5f;
    CWritableArray image(0);
    EXPECT_EQ(Op(363, {5, ArrayCell(&image)}), 1);
    ASSERT_GE(image.m_ints.size(), 2u);
    EXPECT_EQ(Op(364, {6, ArrayCell(&image)}), 1);
    const CGUIModel& loaded = Stack().Get(6)->GetModel();
    EXPECT_EQ(loaded.m_userValue, 42);
    EXPECT_EQ(loaded.m_z, 17);
    EXPECT_EQ(loaded.m_x, 3.5f);
    // Part 0, or an array without an image: false, the array untouched.
    CWritableArray kept(1);
    kept.m_ints = {9};
    EXPECT_EQ(Op(363, {0, ArrayCell(&kept)}), 0);
    EXPECT_EQ(kept.m_ints, (std::vector<int>{9}));
    EXPECT_EQ(Op(364, {6, ArrayCell(&kept)}), 0);
    EXPECT_EQ(Op(362, {ArrayCell(&kept)}), 0);
    EXPECT_EQ(Op(5, {6}), 1);
    // The whole engine: saved, then restored after the parts are gone.
    CWritableArray whole(0);
    EXPECT_EQ(Op(360, {ArrayCell(&whole)}), 1);
    CWritableArray ids(0);
    Op(2, {ArrayCell(&ids)});
    EXPECT_EQ(Op(5, {6}), 0);
    EXPECT_EQ(Op(362, {ArrayCell(&whole)}), 1);
    EXPECT_EQ(Op(5, {6}), 1);
    EXPECT_EQ(Stack().Get(6)->GetModel().m_userValue, 42);
}

// Sound cues on the real sound engine through the dispatcher: each plays
// once its time is reached, in time order whatever order they were added
// in; the cues still due when motion ends never play.
class EngineCueOperationsTest : public testsupport::PartSoundTest {
protected:
    void TearDown() override {
        Destroy();
        PartSoundTest::TearDown();
    }
    static void Op(int op, std::vector<HLLCell> args = {}) {
        args.resize(4, 0);
        HLLCell result = 0;
        EXPECT_TRUE(HLLDispatch(op, args.data(), &result)) << op;
    }
};

TEST_F(EngineCueOperationsTest, CuesPlayInTimeOrder) {
    StartEngine({3, 7, 9});
    Create();
    GetEngine()->GetStack().Init(nullptr, nullptr, nullptr, nullptr, &GetEngine()->GetSoundManager());
    Op(23, {7, 60});
    Op(23, {9, 500});
    Op(23, {3, 30});
    Op(11);
    Op(15, {40, 0});
    Op(8, {16, 0, 0});
    EXPECT_EQ(PlayingNumbers(), (std::vector<int>{3}));
    Op(8, {16, 0, 0});
    std::vector<int> playing = PlayingNumbers();
    std::sort(playing.begin(), playing.end());
    EXPECT_EQ(playing, (std::vector<int>{3, 7}));
    Op(12);
    Op(11);
    Op(15, {1000, 0});
    Op(8, {16, 0, 0});
    playing = PlayingNumbers();
    std::sort(playing.begin(), playing.end());
    EXPECT_EQ(playing, (std::vector<int>{3, 7}));
}

// With no engine and no stack every operation runs and gives its default.
TEST_F(EngineOperationsTest, NoEngineGivesDefaults) {
    Destroy();
    EXPECT_EQ(Op(4), 0);
    EXPECT_EQ(Op(5, {3}), 0);
    EXPECT_EQ(Op(6, {0}), 0);
    Op(11);
    Op(22, {1, 1, 0, 10});
    EXPECT_EQ(Op(13), 0);
    EXPECT_EQ(Op(16, {2}), 0);
    EXPECT_EQ(Op(19), 0);
    EXPECT_EQ(Op(20), 0);
    EXPECT_EQ(Sub(1, {9})[0], 0);
    EXPECT_EQ(Sub(6, {1, 9}, "thumb.qnt")[1], 0);
}

}  // namespace
