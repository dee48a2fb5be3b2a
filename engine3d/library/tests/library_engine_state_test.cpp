#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "engine3d/library/library_engine_state.h"
#include "engine3d/library/tests/picking_test_support.h"
#include "engine3d/resources/resource_manager.h"
#include "engine3d/scene/model/instance.h"
#include "foundation/files/file_image_analyser.h"
#include "foundation/files/file_image_maker.h"
#include "foundation/text/sjis_literal.h"
#include "testing/script_int_array.h"

namespace pickingtest {
namespace {

using testsupport::CScriptIntArray;

class EngineStateLibraryTest : public LibraryFixture {
protected:
    // Engine errors show at once as boxes.
    bool Shown(const std::string& utf8) {
        for (const platform::dialog::BoxRecord& box : m_recorder.Records()) {
            if (box.text == utf8 || box.text == common::SJ(utf8.c_str()))
                return true;
        }
        return false;
    }
    // Shows the scene in a 320 x 240 viewport with the given render mode.
    void Show(int mode) {
        Scene().m_viewport[2] = 320;
        Scene().m_viewport[3] = 240;
        ASSERT_TRUE(sealengine::GetModule()->SetRenderMode(0, mode));
    }
};

TEST_F(EngineStateLibraryTest, InvalidPluginsAnswerFalseOrZero) {
    ASSERT_EQ(Call(0, {}), 1u);
    ASSERT_EQ(Call(1, {1}), 1u);  // slot 1 released; the table holds 2 slots
    for (int plugin : {-1, 1, 2}) {
        CScriptIntArray table({5});
        for (int function : {297, 306, 307, 308, 309, 310, 311, 314})
            EXPECT_EQ(Call(function, {I(plugin), 1}), 0u) << function << " plug-in " << plugin;
        EXPECT_EQ(Call(312, {I(plugin), P<IVMArray>(&table)}), 0u) << plugin;
        EXPECT_EQ(table.m_values, std::vector<int>{5});
    }
    fileimage::CFileImageAnalyser empty;
    EXPECT_FALSE(sealengine::LoadEngineState(1, empty));
}

TEST_F(EngineStateLibraryTest, LoadingStateAndThreadLoading) {
    EXPECT_EQ(Call(297, {0}), 0u);  // nothing pending
    EXPECT_EQ(Call(307, {0}), 1u);  // on in a new scene

    // A background load held on the worker: loading until its job has run,
    // and neither suspend nor resume meanwhile.
    m_gate.Reset();
    Scene().GetWorkerThreads()->AddJob(new scenetest::GateJob(&m_gate));
    sealengine::CInstance* floor = Scene().m_instances.GetInstance(Scene().m_instances.Add(&Scene().m_ground));
    floor->SetType(sealengine::CInstance::kModel);
    ASSERT_TRUE(floor->Load("Floor"));
    EXPECT_EQ(Call(297, {0}), 1u);
    EXPECT_EQ(Call(309, {0}), 0u);
    EXPECT_TRUE(Shown("スレッドローディング中はサスペンドできません"));
    EXPECT_EQ(Call(310, {0}), 0u);
    m_gate.Set();
    Scene().GetWorkerThreads()->WaitIdle();
    EXPECT_EQ(Call(297, {0}), 0u);

    // Off: copied to the list, so the next load happens at once and a
    // missing model fails in its own result.
    EXPECT_EQ(Call(306, {0, 0}), 1u);
    EXPECT_EQ(Call(307, {0}), 0u);
    EXPECT_FALSE(Scene().m_instances.GetBackground());
    EXPECT_FALSE(floor->GetBackground());
    sealengine::CInstance* missing = Scene().m_instances.GetInstance(Scene().m_instances.Add(&Scene().m_ground));
    missing->SetType(sealengine::CInstance::kModel);
    EXPECT_FALSE(missing->Load("Missing"));
    EXPECT_EQ(Call(306, {0, 7}), 1u);  // any non-zero is on
    EXPECT_EQ(Call(307, {0}), 1u);
}

TEST_F(EngineStateLibraryTest, SuspendResumeAndCaches) {
    Show(3);
    EXPECT_EQ(Call(311, {0}), 1u);  // not suspended: nothing to do
    EXPECT_EQ(Call(309, {0}), 1u);
    EXPECT_EQ(Call(309, {0}), 1u);
    EXPECT_EQ(Call(310, {0}), 1u);
    EXPECT_EQ(Engine().GetView(), nullptr);
    EXPECT_EQ(Call(311, {0}), 1u);
    EXPECT_EQ(Call(310, {0}), 0u);
    EXPECT_NE(Engine().GetView(), nullptr);

    LoadModel("Floor", 0, 0, 0);
    sealengine::CResourceManager* resources = sealengine::GetModule()->GetResourceManager();
    auto cached = [&] {
        sealengine::CPolyData* found = resources->GetModelCache().Find("Floor");
        if (found)
            found->Release();
        return found != nullptr;
    };
    ASSERT_TRUE(cached());
    EXPECT_EQ(Call(308, {0}), 1u);
    EXPECT_FALSE(cached());
}

TEST_F(EngineStateLibraryTest, ColourCountSizesTheTableAndSumsThreeBytesAPixel) {
    // No view: false, but the table was sized first.
    CScriptIntArray table({1, 2, 3});
    EXPECT_EQ(Call(312, {0, P<IVMArray>(&table)}), 0u);
    EXPECT_EQ(table.m_values, std::vector<int>(256, 0));

    Show(3);
    table.m_values = {4};
    EXPECT_EQ(Call(312, {0, P<IVMArray>(&table)}), 1u);
    ASSERT_EQ(table.m_values.size(), 256u);
    EXPECT_EQ(std::accumulate(table.m_values.begin(), table.m_values.end(), 0ll), 3ll * 320 * 240);

    // A refused size, a missing array, a suspended scene.
    table.m_failAlloc = true;
    EXPECT_EQ(Call(312, {0, P<IVMArray>(&table)}), 0u);
    EXPECT_EQ(Call(312, {0, 0}), 0u);
    table.m_failAlloc = false;
    ASSERT_EQ(Call(309, {0}), 1u);
    EXPECT_EQ(Call(312, {0, P<IVMArray>(&table)}), 0u);
    EXPECT_EQ(table.m_values, std::vector<int>(256, 0));
}

TEST_F(EngineStateLibraryTest, InstanceCountCountsSlotsAndStateImagesRestoreTheScene) {
    EXPECT_EQ(Call(314, {0}), 0u);
    for (int i = 0; i < 3; ++i)
        Scene().m_instances.Add(&Scene().m_ground);
    Scene().m_instances.Release(1);
    EXPECT_EQ(Call(314, {0}), 3u);

    Scene().m_camera.m_x = 12.5f;
    fileimage::CFileImageMaker maker;
    ASSERT_TRUE(Engine().SaveState(maker));
    Scene().m_camera.m_x = 0.0f;
    const std::vector<std::uint8_t> image = maker.GetVector();
    fileimage::CFileImageAnalyser reader(image.data(), image.size());
    EXPECT_TRUE(sealengine::LoadEngineState(0, reader));
    EXPECT_EQ(Scene().m_camera.m_x, 12.5f);
    // A cut image fails.
    fileimage::CFileImageAnalyser cut(image.data(), image.size() / 2);
    EXPECT_FALSE(sealengine::LoadEngineState(0, cut));
}

}  // namespace
}  // namespace pickingtest
