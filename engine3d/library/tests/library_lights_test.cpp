#include "engine3d/library/tests/scene_family_test_support.h"
#include "engine3d/scene/model/instance.h"
#include "engine3d/groundwork/light_param_list.h"
#include "foundation/worker_thread_manager.h"

namespace scenelibtest {
namespace {

using sealengine::CInstance;
using sealengine::CLightParamList;

class LightsLibraryTest : public SceneLibraryTest {
protected:
    // A new instance of plug-in 0's scene with the type.
    int AddInstance(int type) {
        const int n = Model().m_instances.Add(&Model().m_ground);
        Model().m_instances.GetInstance(n)->SetType(type);
        return n;
    }
    CInstance& Instance(int n) { return *Model().m_instances.GetInstance(n); }
    std::vector<float>& SceneValues() { return Model().GetLightParams()->Values(); }
};

TEST_F(LightsLibraryTest, InvalidPluginsAndInstancesFailAndChangeNothing) {
    constexpr Failure Z = Failure::kZero;
    ExpectFailures({{157, "i", Z}, {158, "i", Z}, {303, "", Z}, {304, "if", Z}, {305, "i", Z}});
    // Instances: past the end, the list's size, a released slot.
    AddInstance(CInstance::kLightParams);
    const int released = AddInstance(CInstance::kLightParams);
    Model().m_instances.Release(released);
    const std::vector<float> before = SceneValues();
    ExpectFailures({{157, "i", Z}, {158, "i", Z}}, {-1, released, released + 1});
    EXPECT_EQ(SceneValues(), before);
}

TEST_F(LightsLibraryTest, SingleValuesResetAndTheirRange) {
    const std::vector<float> defaults = CLightParamList().Values();
    EXPECT_EQ(CallInt(304, {0, 0, 9.5f}), 1);
    EXPECT_EQ(CallInt(304, {0, 40, -2.5f}), 1);
    EXPECT_EQ(CallFloat(305, {0, 0}), 9.5f);
    EXPECT_EQ(CallFloat(305, {0, 40}), -2.5f);
    for (int index : {41, -1, 1000}) {
        EXPECT_EQ(CallInt(304, {0, index, 1.0f}), 0) << index;
        EXPECT_EQ(CallFloat(305, {0, index}), 0.0f) << index;
    }
    EXPECT_EQ(SceneValues().size(), CLightParamList::kValueCount);

    // Reset gives the defaults back; values past the renderer's keep theirs.
    EXPECT_EQ(CallInt(303, {0}), 1);
    EXPECT_EQ(CallFloat(305, {0, 0}), defaults[0]);
    EXPECT_EQ(CallFloat(305, {0, 40}), -2.5f);
}

TEST_F(LightsLibraryTest, CopiesBetweenTheSceneAndAnInstance) {
    const int light = AddInstance(CInstance::kLightParams);
    const int model = AddInstance(CInstance::kModel);
    ASSERT_EQ(CallInt(304, {0, 7, 0.5f}), 1);

    // To an instance without a set: it gets one, holding the scene's values.
    ASSERT_EQ(Instance(light).GetLightParams(), nullptr);
    EXPECT_EQ(CallInt(157, {0, light}), 1);
    ASSERT_NE(Instance(light).GetLightParams(), nullptr);
    EXPECT_EQ(Instance(light).GetLightParams()->Values(), SceneValues());

    // From the instance back to the scene.
    Instance(light).GetLightParams()->Values()[3] = 4.25f;
    EXPECT_EQ(CallInt(158, {0, light}), 1);
    EXPECT_EQ(CallFloat(305, {0, 3}), 4.25f);

    // An instance with no set gives nothing and is given nothing by 158.
    const std::vector<float> before = SceneValues();
    EXPECT_EQ(CallInt(158, {0, model}), 0);
    EXPECT_EQ(SceneValues(), before);
    EXPECT_EQ(Instance(model).GetLightParams(), nullptr);

    // Sets of different lengths are not copied either way.
    Instance(light).GetLightParams()->Values().resize(40, 1.0f);
    EXPECT_EQ(CallInt(157, {0, light}), 0);
    EXPECT_EQ(CallInt(158, {0, light}), 0);
    EXPECT_EQ(SceneValues(), before);
    EXPECT_EQ(Instance(light).GetLightParams()->Values().size(), 40u);
}

TEST_F(LightsLibraryTest, CopyToAnInstanceStillLoadingItsFileKeepsTheSceneValues) {
    const int light = AddInstance(CInstance::kLightParams);
    Model().m_instances.SetBackground(true);
    Instance(light).SetBackground(true);
    ASSERT_EQ(CallInt(304, {0, 0, 0.75f}), 1);
    // The file's first value is 0.25; its job may still be queued.
    ASSERT_TRUE(Instance(light).Load("Light\\Day.litp"));
    EXPECT_EQ(CallInt(157, {0, light}), 1);
    Model().GetWorkerThreads()->WaitIdle();
    ASSERT_NE(Instance(light).GetLightParams(), nullptr);
    EXPECT_EQ(Instance(light).GetLightParams()->Values()[0], 0.75f);
}

}  // namespace
}  // namespace scenelibtest
