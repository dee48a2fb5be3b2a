#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine3d/library/tests/instance_library_fixture.h"
#include "engine3d/resources/poly_data.h"
#include "engine3d/groundwork/engine_error.h"
#include "engine3d/groundwork/light_param_list.h"
#include "foundation/files/file_image_maker.h"
#include "foundation/text/sjis_literal.h"
#include "testing/scoped_file_size_limit.h"

namespace librarytest {
namespace {

using sealengine::CInstance;

class InstanceFunctionsTest : public LibraryFixture {
protected:
    void SetUp() override {
        LibraryFixture::SetUp();
        MakeScene();
    }
};

TEST_F(InstanceFunctionsTest, EveryFunctionOnAValidAndAnInvalidInstance) {
    const std::vector<Row> rows = {
        // Writes no result; every plug-in of the table, the released slot skipped.
        {7, {I(2)}, kKept, kKept, [](CInstance&) { EXPECT_EQ(sealengine::EngineAt(1)->GetTimeScale(), 2); }},
        // The lowest free slot is taken again; a release of a number beyond
        // the list, or of an empty slot, answers true.
        {8, {P}, RI(0), RI(-1)},
        {9, {P, I(0)}, RB(true), RB(false)},
        {8, {P}, RI(0), RI(-1)},
        {9, {P, I(0)}, RB(true), RB(false)},
        {9, {P, I(0)}, RB(true), RB(false)},
        {9, {P, I(1000)}, RB(true), RB(false)},
        {9, {P, I(-1)}, RB(true), RB(false)},
        // Type 0 keeps only the name and has no resource.
        {13, {P, N, OutT("")}, RB(true), RB(false)},
        {10, {P, N, T("Anything")}, RB(true), RB(false)},
        {13, {P, N, OutT("Anything")}, RB(true), RB(false)},
        {12, {P, N, T("Floor")}, RB(false), RB(false)},
        // A new type clears the name.
        {14, {P, N, I(1)}, RB(true), RB(false), [](CInstance& i) { EXPECT_EQ(i.GetType(), 1); }},
        {13, {P, N, OutT("")}, RB(true), RB(false)},
        {12, {P, N, T("Floor")}, RB(true), RB(false)},
        {12, {P, N, T("Missing")}, RB(false), RB(false)},
        {11, {P, N, T("Model.litp")}, RB(false), RB(false)},
        {14, {P, N, I(4)}, RB(true), RB(false)},
        {11, {P, N, T("")}, RB(false), RB(false)},
        {11,
         {P, N, T("Saved.litp")},
         RB(true),
         RB(false),
         [this](CInstance&) { EXPECT_EQ(m_folder.Read("Saved.litp").size(), 172u); }},
        {15, {P, N, F(1.5f), F(-2.0f), F(3.25f)}, RB(true), RB(false)},
        {16, {P, N, OutF(1.5f), OutF(-2.0f), OutF(3.25f)}, RB(true), RB(false)},
        {17,
         {P, N, F(0.0f), F(0.5f), F(-1.0f)},
         RB(true),
         RB(false),
         [](CInstance& i) {
             EXPECT_EQ(i.m_userVector[0], 0.0f);
             EXPECT_EQ(i.m_userVector[1], 0.5f);
             EXPECT_EQ(i.m_userVector[2], -1.0f);
         }},
        // Angles are kept as given, not wrapped.
        {18, {P, N, F(370.0f)}, RB(true), RB(false)},
        {19, {P, N, F(-45.0f)}, RB(true), RB(false)},
        {20, {P, N, F(720.5f)}, RB(true), RB(false)},
        {21, {P, N, OutF(370.0f)}, RB(true), RB(false)},
        {22, {P, N, OutF(-45.0f)}, RB(true), RB(false)},
        {23, {P, N, OutF(720.5f)}, RB(true), RB(false)},
        // An invalid instance reads as unscaled.
        {24, {P, N}, RF(1.0f), RF(1.0f)},
        {27, {P, N, F(2.0f)}, RB(true), RB(false)},
        {28, {P, N, F(0.5f)}, RB(true), RB(false)},
        {29, {P, N, F(-1.0f)}, RB(true), RB(false)},
        {24, {P, N}, RF(2.0f), RF(1.0f)},
        {25, {P, N}, RF(0.5f), RF(1.0f)},
        {26, {P, N}, RF(-1.0f), RF(1.0f)},
    };
    RunRows(rows);
    EXPECT_FALSE(m_folder.Exists("Model.litp"));
}

TEST_F(InstanceFunctionsTest, TimeScaleReachesEveryPluginsTimeScaledInstances) {
    ASSERT_EQ(sealengine::GetModule()->CreatePlugin(), 0);
    const HLLCell kept = Call(7, {I(3)});
    EXPECT_EQ(kept, kUntouched);
    for (const int plugin : {0, 1})
        EXPECT_EQ(sealengine::EngineAt(plugin)->GetTimeScale(), 3) << plugin;

    // The next model step, 20 ms: a time-scaled instance's motion runs
    // three times as fast, the other one at its own pace.
    auto* module = sealengine::GetModule();
    ASSERT_TRUE(module->UpdateModels());
    CInstance& scaled = Instance();
    const int other = Instances().Add(&Model().m_ground);
    CInstance& unscaled = *Instances().GetInstance(other);
    unscaled.m_timeScaled = false;
    for (CInstance* instance : {&scaled, &unscaled}) {
        instance->m_motionState.m_mode = sealengine::CMotionState::kPlayOnce;
        instance->m_motionState.m_lastFrame = 100.0f;
    }
    m_timer.now += 20;
    ASSERT_TRUE(module->UpdateModels());
    EXPECT_FLOAT_EQ(scaled.m_motionState.m_frame, 20 * 3 * 30 / 1000.0f);
    EXPECT_FLOAT_EQ(unscaled.m_motionState.m_frame, 20 * 30 / 1000.0f);
}

std::string Message(const char* utf8, const std::string& name) {
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, utf8, name.c_str());
    return buffer;
}

// Loaders report on their own: a load at once on the window thread shows its
// box there and then, a job queues its text for the next flush.
TEST_F(InstanceFunctionsTest, LoadInstanceAnswersAndReportsForEachTypeAtOnceAndInTheBackground) {
    const struct {
        int type;
        const char* name;
        bool loads;
        const char* message;  // UTF-8 format of the loader's report, or null
    } cases[] = {
        {1, "Floor", true, nullptr},
        {2, "Hero", true, nullptr},
        {3, "Leaf", true, nullptr},
        {4, "Light\\Day.litp", true, nullptr},
        {8, "Fx\\Spark", true, nullptr},
        {9, "Lines", true, nullptr},
        {1, "Missing", false, "ポリゴンデータ【 %s 】\nの読み込みに失敗しました"},
        {3, "Fx\\None", false, nullptr},
        {4, "Light\\None.litp", false, "ライトパラメータデータ【 %s 】\nの読み込みに失敗しました"},
        {8, "Fx\\None", false, "パーティクルエフェクト【 %s 】\nの読み込みに失敗しました"},
    };
    for (const bool background : {false, true}) {
        Instances().SetBackground(background);
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message()
                         << "type " << c.type << " " << c.name << " background " << background);
            const int n = Instances().Add(&Model().m_ground);
            m_instance = n;
            ASSERT_EQ(Call(14, {P, N, I(c.type)}), 1u);
            // Posted jobs answer true; a billboard always loads at once.
            const bool posted = background && c.type != 3 && c.type != 9;
            EXPECT_EQ(Call(10, {P, N, T(c.name)}), (c.loads || posted) ? 1u : 0u);
            WaitForWorker();
            const std::vector<std::string> none;
            const std::string message = c.message ? Message(c.message, c.name) : "";
            if (!c.message) {
                EXPECT_EQ(m_recorder.RecordedTexts(), none);
                EXPECT_EQ(Errors(), none);
            } else if (posted) {
                EXPECT_EQ(m_recorder.RecordedTexts(), none);
                EXPECT_EQ(Errors(), std::vector<std::string>{common::SJ(message.c_str())});
            } else {
                EXPECT_EQ(m_recorder.RecordedTexts(), std::vector<std::string>{message});
                EXPECT_EQ(Errors(), none);
            }
            if (c.loads) {
                EXPECT_FALSE(Instance().IsLoading());
            }
            EXPECT_EQ(Call(13, {P, N, OutT(c.name)}), 1u);
            Instances().Release(n);
            WaitForWorker();
            m_recorder.ClearRecorded();
            ClearErrors();
        }
    }
}

TEST_F(InstanceFunctionsTest, ResourcesExistByTypeInAndOutOfDebugMode) {
    // "Loose" is a loose model file, found in debug mode only.
    const struct {
        int type;
        const char* name;
        bool inDebug;
        bool outOfDebug;
    } cases[] = {
        {1, "Floor", true, true},        {2, "Hero", true, true},      {1, "Loose", true, false},
        {2, "Loose", true, false},       {1, "Missing", false, false}, {4, "Light\\Day.litp", true, true},
        {4, "Light\\Day", false, false}, {8, "Fx\\Spark", true, true}, {8, "Fx\\None", false, false},
        {3, "Leaf", false, false},       {9, "Floor", false, false},   {0, "Floor", false, false},
    };
    for (const bool debug : {true, false}) {
        SCOPED_TRACE(testing::Message() << "debug " << debug);
        if (!debug) {
            // A new module opens the folder again, now out of debug mode.
            sealengine::Destroy();
            m_debugMode.m_debug = false;
            ASSERT_TRUE(sealengine::Create(&m_supplier));
            MakeScene();
        }
        for (const auto& c : cases) {
            ASSERT_EQ(Call(14, {P, N, I(c.type)}), 1u);
            EXPECT_EQ(Call(12, {P, N, T(c.name)}), (debug ? c.inDebug : c.outOfDebug) ? 1u : 0u)
                << c.type << " " << c.name;
        }
    }
}

TEST_F(InstanceFunctionsTest, ANewTypeUnloadsAndTheOldNameLoadsAgain) {
    // A created instance stands on the scene's own ground.
    Instances().SetBackground(false);
    m_instance = static_cast<int>(Call(8, {P}));
    ASSERT_EQ(Call(14, {P, N, I(1)}), 1u);
    ASSERT_EQ(Call(10, {P, N, T("Floor")}), 1u);
    sealengine::CPolyData* first = Instance().GetPolyData();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Model().m_ground.GetListCount(), 1u);
    // The same name, and the same type, change nothing.
    EXPECT_EQ(Call(10, {P, N, T("Floor")}), 1u);
    EXPECT_EQ(Call(14, {P, N, I(1)}), 1u);
    EXPECT_EQ(Instance().GetPolyData(), first);

    Instance().m_shown = false;
    EXPECT_EQ(Call(14, {P, N, I(9)}), 1u);
    WaitForWorker();
    EXPECT_EQ(Instance().GetPolyData(), nullptr);
    EXPECT_EQ(Model().m_ground.GetListCount(), 0u);
    EXPECT_TRUE(Instance().m_shown);
    EXPECT_EQ(Call(13, {P, N, OutT("")}), 1u);

    EXPECT_EQ(Call(14, {P, N, I(1)}), 1u);
    EXPECT_EQ(Call(10, {P, N, T("Floor")}), 1u);
    EXPECT_NE(Instance().GetPolyData(), nullptr);
    EXPECT_EQ(Model().m_ground.GetListCount(), 1u);
    EXPECT_FLOAT_EQ(Model().m_ground.GetHeight(5, 5), 1.0f);
}

// The program ends with collision models loaded in two scenes: their ground
// is rebuilt at once once the worker has stopped, and the module goes.
TEST_F(InstanceFunctionsTest, TheModuleGoesWithCollisionModelsStillLoaded) {
    ASSERT_EQ(sealengine::GetModule()->CreatePlugin(), 0);
    for (const int plugin : {0, 1}) {
        m_plugin = plugin;
        Instances().SetBackground(false);
        m_instance = static_cast<int>(Call(8, {P}));
        ASSERT_EQ(Call(14, {P, N, I(1)}), 1u);
        ASSERT_EQ(Call(10, {P, N, T("Floor")}), 1u);
        ASSERT_EQ(Model().m_ground.GetListCount(), 1u);
    }
    auto done = std::make_shared<std::promise<void>>();
    std::thread watchdog([future = done->get_future()]() mutable {
        if (future.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
            std::fprintf(stderr, "watchdog: the module never went\n");
            std::abort();
        }
    });
    sealengine::Destroy();
    done->set_value();
    watchdog.join();
    EXPECT_EQ(sealengine::GetModule(), nullptr);
}

// The light set is written inside the game folder, whole or not at all.
TEST_F(InstanceFunctionsTest, SavedLightParametersStayInsideTheGameFolder) {
    Instances().SetBackground(false);
    ASSERT_EQ(Call(14, {P, N, I(4)}), 1u);
    ASSERT_EQ(Call(10, {P, N, T("Light\\Day.litp")}), 1u);
    const scenetest::Bytes day = scenetest::LightFile(0.25f);
    const std::string expected(day.begin(), day.end());

    ASSERT_TRUE(m_folder.Write("Saves/keep.txt", "x"));
    EXPECT_EQ(Call(11, {P, N, T("Saves\\Day.litp")}), 1u);
    EXPECT_EQ(m_folder.Read("Saves/Day.litp"), expected);
    EXPECT_EQ(m_folder.Read("Saves/Day.litp").size(), 172u);

    for (const char* name :
         {"..\\Out.litp", "C:\\Out.litp", "\\Out.litp", "/Out.litp", "Saves\\..\\..\\Out.litp"})
        EXPECT_EQ(Call(11, {P, N, T(name)}), 0u) << name;
    for (const char* written : {"../Out.litp", "C:/Out.litp", "Out.litp"})
        EXPECT_FALSE(m_folder.Exists(written)) << written;
    EXPECT_FALSE(std::filesystem::exists("/Out.litp"));

    // A write that fails (the disk full) keeps the old file.
    ASSERT_TRUE(m_folder.Write("Old.litp", "old light set"));
    {
        testsupport::ScopedFileSizeLimit limit(64);
        ASSERT_TRUE(limit.Ok());
        EXPECT_EQ(Call(11, {P, N, T("Old.litp")}), 0u);
    }
    EXPECT_EQ(m_folder.Read("Old.litp"), "old light set");
}

}  // namespace
}  // namespace librarytest
