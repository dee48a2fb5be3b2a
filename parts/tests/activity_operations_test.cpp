// The engine's activity entry points: activities whose parts live in the
// controller stack, released into script arrays, copied through arrays and
// files under new names, and the same on the global engine.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "data_files/qpk/qpk_factory.h"
#include "foundation/app.h"
#include "foundation/files/file_path.h"
#include "foundation/contracts/main_system_interfaces.h"
#include "parts/part_tree/gui_component.h"
#include "parts/gui_engine.h"
#include "parts/tests/gui_fixture.h"
#include "testing/script_int_array.h"
#include "testing/temp_folder.h"
#include "testing/test_main_system.h"

namespace partsengine {
namespace {

using CIntArray = testsupport::CScriptIntArray;

class ActivityOperationsTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_engine.GetStack().Init(nullptr, nullptr, nullptr, nullptr, nullptr);
        // The activity's parts sit in a pushed controller, not the base one.
        m_engine.GetStack().PushController(m_engine.GetStack().AllocateNumber(), 0);
    }

    CGUIComponent* Part(std::int32_t number, std::int32_t userValue) {
        CGUIComponent* part = m_engine.GetStack().Get(number);
        part->MakeCheckBoxView();
        part->GetModel().m_userValue = userValue;
        return part;
    }
    // "menu": A (5) with children B (6) and an unregistered part (9); B's
    // fade link is C (7). Values of two kinds.
    void Screen() {
        Part(5, 50);
        Part(6, 60);
        Part(7, 70);
        Part(9, 90);
        ASSERT_TRUE(m_engine.GetStack().Get(6)->SetParent(5));
        ASSERT_TRUE(m_engine.GetStack().Get(9)->SetParent(5));
        m_engine.GetStack().Get(6)->SetFadeLink(7);
        CActivityData& menu = m_engine.GetActivityList().GetOrCreate("menu");
        ASSERT_TRUE(menu.RegisterPart(5, "A"));
        ASSERT_TRUE(menu.RegisterPart(6, "B"));
        ASSERT_TRUE(menu.RegisterPart(7, "C"));
        menu.m_stringFlags = {"open"};
        menu.m_numbers = {4, -2};
    }
    std::set<std::int32_t> Numbers() {
        std::vector<std::int32_t> numbers;
        m_engine.GetAllPartNumbers(numbers);
        return std::set<std::int32_t>(numbers.begin(), numbers.end());
    }
    // The copy's parts are new, in the stack, and related as the original.
    void ExpectCopy(const std::string& name, std::set<std::int32_t>& seen) {
        SCOPED_TRACE(name);
        CActivityData* copy = m_engine.FindActivityData(name);
        ASSERT_NE(copy, nullptr);
        ASSERT_EQ(copy->m_partNames.size(), 3u);
        const std::int32_t a = copy->m_partNames.at("A");
        const std::int32_t b = copy->m_partNames.at("B");
        const std::int32_t c = copy->m_partNames.at("C");
        for (std::int32_t n : {a, b, c}) {
            EXPECT_GE(n, CGUIControllerStack::kNumberBase);
            EXPECT_TRUE(m_engine.GetStack().Exists(n));
            EXPECT_TRUE(seen.insert(n).second);
        }
        EXPECT_EQ(m_engine.GetStack().Get(a)->GetModel().m_children, (std::vector<std::int32_t>{b}));
        EXPECT_EQ(m_engine.GetStack().Get(b)->GetModel().m_parent, a);
        EXPECT_EQ(m_engine.GetStack().Get(b)->GetFadeLink(), c);
        EXPECT_EQ(m_engine.GetStack().Get(c)->GetModel().m_userValue, 70);
        EXPECT_TRUE(copy->HasStringFlag("open"));
        EXPECT_EQ(copy->m_numbers, (std::set<std::int32_t>{-2, 4}));
    }

    partstest::CGUIFixture m_views{false};
    CGUIEngine m_engine;
};

TEST_F(ActivityOperationsTest, ReleaseGivesTheUserValuesInNameOrderAndRemovesTheParts) {
    Screen();
    ASSERT_FALSE(HasFatalFailure());
    m_engine.GetStack().RemoveComponent(6);  // B is gone already
    CIntArray values;
    values.m_values = {1, 2, 3, 4, 5};
    ASSERT_TRUE(m_engine.ReleaseActivity("menu", &values));
    EXPECT_EQ(values.m_values, (std::vector<int>{50, -1, 70}));
    EXPECT_EQ(Numbers(), (std::set<std::int32_t>{9}));
    EXPECT_EQ(m_engine.FindActivityData("menu"), nullptr);
    EXPECT_FALSE(m_engine.ReleaseActivity("menu", &values));
    EXPECT_EQ(values.m_values, (std::vector<int>{50, -1, 70}));

    // No parts: the array stays as it is and the answer is true.
    m_engine.GetActivityList().GetOrCreate("empty");
    ASSERT_TRUE(m_engine.ReleaseActivity("empty", &values));
    EXPECT_EQ(values.m_values, (std::vector<int>{50, -1, 70}));
    // An array that cannot take the values: false, but the parts still go.
    Part(11, 110);
    ASSERT_TRUE(m_engine.GetActivityList().GetOrCreate("one").RegisterPart(11, "X"));
    CIntArray refusing;
    refusing.m_failAlloc = true;
    EXPECT_FALSE(m_engine.ReleaseActivity("one", &refusing));
    EXPECT_FALSE(m_engine.GetStack().Exists(11));
    EXPECT_EQ(m_engine.FindActivityData("one"), nullptr);
}

TEST_F(ActivityOperationsTest, AnArrayLoadsTwiceUnderTwoNamesAsTwoPartSets) {
    Screen();
    ASSERT_FALSE(HasFatalFailure());
    CIntArray array;
    ASSERT_TRUE(m_engine.SaveActivityToArray("menu", &array));
    ASSERT_GE(array.m_values.size(), 2u);
    std::set<std::int32_t> seen = {5, 6, 7, 9};
    for (const char* name : {"first", "second"}) {
        ASSERT_TRUE(m_engine.LoadActivityFromArray(&array, name)) << name;
        ExpectCopy(name, seen);
    }
    EXPECT_EQ(Numbers().size(), 10u);
    // The copy saves again (its part images hold its own numbers).
    CIntArray again;
    ASSERT_TRUE(m_engine.SaveActivityToArray("second", &again));
    EXPECT_GE(again.m_values.size(), 2u);

    // Refusals load nothing and make no part.
    CIntArray damaged = array;
    damaged.m_values[0] = -1;
    CIntArray largest = array;
    largest.m_values[0] = INT_MAX;
    CIntArray shortStream = array;
    shortStream.m_values.pop_back();
    EXPECT_FALSE(m_engine.LoadActivityFromArray(&array, "first"));
    EXPECT_FALSE(m_engine.LoadActivityFromArray(nullptr, "third"));
    EXPECT_FALSE(m_engine.LoadActivityFromArray(&damaged, "third"));
    EXPECT_FALSE(m_engine.LoadActivityFromArray(&largest, "third"));
    EXPECT_FALSE(m_engine.LoadActivityFromArray(&shortStream, "third"));
    EXPECT_EQ(m_engine.FindActivityData("third"), nullptr);
    EXPECT_EQ(Numbers().size(), 10u);

    // A missing activity, or one whose part is gone, leaves the array alone.
    CIntArray untouched;
    untouched.m_values = {7};
    EXPECT_FALSE(m_engine.SaveActivityToArray("missing", &untouched));
    m_engine.GetStack().RemoveComponent(m_engine.FindActivityData("first")->m_partNames.at("C"));
    EXPECT_FALSE(m_engine.SaveActivityToArray("first", &untouched));
    EXPECT_EQ(untouched.m_values, (std::vector<int>{7}));
}

// Development mode: the activity goes to "Data\Activity" as a file and comes
// back under two names; a name leaving the folder writes nothing.
TEST_F(ActivityOperationsTest, FilesThroughTheActivityEngine) {
    ::testsupport::TempFolder folder{"veltorun-activity-ops"};
    ::testsupport::CTestMainSystem system;
    ASSERT_TRUE(folder.Ok());
    ASSERT_TRUE(mainsystem::Create());
    ASSERT_TRUE(mainsystem::Register(&system));
    filesystem::SetBaseFolderPath(folder.System());
    std::filesystem::create_directories(folder.Host("Data/Activity"));
    qpkfactory::Create();
    system.m_debugMode = true;
    const bool ready = m_engine.GetActivityEngine().Init();
    Screen();
    if (ready && !HasFatalFailure()) {
        EXPECT_TRUE(m_engine.SaveActivityFile("menu", "Menu"));
        EXPECT_TRUE(folder.Exists("Data/Activity/Menu.pact"));
        EXPECT_FALSE(m_engine.SaveActivityFile("menu", "..\\Menu"));
        EXPECT_FALSE(folder.Exists("Data/Menu.pact"));
        EXPECT_FALSE(m_engine.SaveActivityFile("missing", "Missing"));
        std::set<std::int32_t> seen = {5, 6, 7, 9};
        for (const char* name : {"first", "second"}) {
            EXPECT_TRUE(m_engine.LoadActivityFile(name, "menu.pact")) << name;
            ExpectCopy(name, seen);
        }
        EXPECT_FALSE(m_engine.LoadActivityFile("first", "menu"));
        EXPECT_FALSE(m_engine.LoadActivityFile("third", "absent"));
        EXPECT_EQ(Numbers().size(), 10u);
    }
    m_engine.GetActivityEngine().Release();
    qpkfactory::Destroy();
    mainsystem::Destroy();
    filesystem::SetBaseFolderPath("");
    EXPECT_TRUE(ready);
}

TEST(ActivityGlobalOperationsTest, ReachTheGlobalEngineAndAnswerFalseWithoutOne) {
    Destroy();
    CIntArray array;
    EXPECT_EQ(FindActivityData("menu"), nullptr);
    EXPECT_FALSE(ReleaseActivity("menu", &array));
    EXPECT_FALSE(SaveActivityToArray("menu", &array));
    EXPECT_FALSE(LoadActivityFromArray(&array, "menu"));

    ASSERT_TRUE(Create());
    GetEngine()->GetStack().Init(nullptr, nullptr, nullptr, nullptr, nullptr);
    GetEngine()->GetActivityList().GetOrCreate("menu").m_numbers = {3};
    ASSERT_NE(FindActivityData("menu"), nullptr);
    ASSERT_TRUE(SaveActivityToArray("menu", &array));
    ASSERT_TRUE(LoadActivityFromArray(&array, "copy"));
    ASSERT_NE(FindActivityData("copy"), nullptr);
    EXPECT_EQ(FindActivityData("copy")->m_numbers, (std::set<std::int32_t>{3}));
    EXPECT_TRUE(ReleaseActivity("menu", &array));
    EXPECT_EQ(FindActivityData("menu"), nullptr);
    Destroy();
}

}  // namespace
}  // namespace partsengine
