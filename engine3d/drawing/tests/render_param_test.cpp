/*
 * Checks the render parameters' starting values, their counted hold on a shared light parameter
 * list, and the debug display number they take from a debug mode object.
 */
#include <gtest/gtest.h>

#include "engine3d/groundwork/debug_mode.h"
#include "engine3d/groundwork/light_param_list.h"
#include "engine3d/drawing/render_param.h"

namespace {

using sealengine::CRenderParam;

TEST(RenderParamTest, DefaultsAndThreeDefaultShadowEntries) {
    CRenderParam param;
    ASSERT_EQ(param.m_shadows.size(), 3u);
    for (const auto& shadow : param.m_shadows) {
        EXPECT_EQ(shadow.m_shadowTexture.m[3][3], 1.0f);
        EXPECT_EQ(shadow.m_lightView.m[0][1], 0.0f);
        EXPECT_EQ(shadow.m_bias, 0.0f);
    }
    EXPECT_EQ(param.m_textureFiltering, 1);
    EXPECT_EQ(param.m_lightingLevel, 1);
    EXPECT_EQ(param.m_screenDepthWidth, 1);
    EXPECT_FLOAT_EQ(param.m_edgeValue1, 0.02f);
    EXPECT_EQ(param.m_shadowValue, 0.5f);
    EXPECT_EQ(param.GetLightParamList(), nullptr);
}

// A new list starts with one reference, owned by the test. Setting it adds one; setting the same
// list again must leave the count at 2. Switching to another list gives back the first reference,
// and the destructor gives back the second, so the test's own release brings each count to 0.
TEST(RenderParamTest, HoldsOneReferenceOnTheLightParameters) {
    auto* first = new sealengine::CLightParamList;
    auto* second = new sealengine::CLightParamList;
    {
        CRenderParam param;
        param.SetLightParamList(first);
        param.SetLightParamList(first);
        EXPECT_EQ(first->GetRefCount(), 2);
        param.SetLightParamList(second);
        EXPECT_EQ(first->GetRefCount(), 1);
        EXPECT_EQ(second->GetRefCount(), 2);
    }
    EXPECT_EQ(second->GetRefCount(), 1);
    EXPECT_EQ(sealengine::ReleaseShared(first), 0);
    EXPECT_EQ(sealengine::ReleaseShared(second), 0);
}

TEST(RenderParamTest, DebugDisplayFromSettingFive) {
    sealengine::CDebugMode mode;
    CRenderParam param;
    // Values 1 to 3 pass through and 4 falls back to 0. The setter is called again after each
    // change so that the new setting is picked up.
    for (int value : {1, 2, 3, 4, 0}) {
        mode.Set(5, value);
        param.SetDebugMode(&mode);
        EXPECT_EQ(param.m_debugDisplay, value <= 3 ? value : 0) << value;
        EXPECT_EQ(param.m_debugMode, &mode);
    }
    param.SetDebugMode(nullptr);
    EXPECT_EQ(param.m_debugDisplay, 0);
}

}  // namespace
