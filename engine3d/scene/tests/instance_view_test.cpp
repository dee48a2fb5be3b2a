#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "engine3d/scene/particles/particle_effect_view.h"
#include "engine3d/drawing/drawables/line_list_view.h"
#include "engine3d/drawing/drawables/motion_object.h"
#include "engine3d/drawing/drawables/poly_object.h"
#include "engine3d/drawing/drawables/surface_texture_manager.h"
#include "engine3d/drawing/drawables/billboard.h"
#include "engine3d/groundwork/debug_mode.h"
#include "engine3d/drawing/draw_instance_list.h"
#include "engine3d/scene/model/instance.h"
#include "engine3d/scene/instance_view_list.h"
#include "engine3d/groundwork/sphere_volume_list.h"
#include "engine3d/scene/tests/scene_view_fixture.h"
#include "foundation/text/sjis_literal.h"

namespace {

using sealengine::CDrawInstance;
using sealengine::CInstance;
using sealengine::CInstanceView;
using sealengine::CInstanceViewList;

class InstanceViewTest : public scenetest::SceneViewFixture {
protected:
    void SetUp() override {
        SceneViewFixture::SetUp();
        m_views.m_workers = &m_workers;
        m_views.m_resourceManager = m_manager.get();
        m_views.m_textureManager = m_textures;
    }
    void TearDown() override {
        m_views.Clear();
        SceneViewFixture::TearDown();
    }
    // An instance of the type loaded at once under the name.
    CInstance* Loaded(int type, const std::string& name) {
        CInstance* instance = Make(type);
        instance->SetBackground(false);
        EXPECT_TRUE(instance->Load(name)) << name;
        if (type == CInstance::kLines)
            instance->AddLine({0, 0, 0}, 0xFFFFFFFF, {1, 1, 1}, 0xFFFF0000);
        return instance;
    }
    bool Build() { return m_views.Build(m_list, m_debug, &m_surfaceTextures, m_engine.get()); }
    bool Update() {
        return m_views.Update(m_list, m_camera, m_debug, 16.0f, m_engine.get(), -1);
    }
    // The drawable a view shows for its type, null when none is ready.
    static CDrawInstance* Drawable(const CInstanceView& view) {
        sealengine::CDrawInstanceList list;
        view.CollectDrawables(list);
        return list.m_list.empty() ? nullptr : list.m_list.front();
    }
    // Whether the drawable's device step ran.
    static bool DeviceBuilt(const CInstanceView& view) {
        switch (view.GetType()) {
            case CInstance::kModel:
                return view.m_polyObject && view.m_polyObject->m_buffersBuilt;
            case CInstance::kSkinnedModel:
                return view.m_motionObject && view.m_motionObject->m_buffersBuilt;
            case CInstance::kBillboard:
                return view.m_billboard && view.m_billboard->m_built;
            case CInstance::kEffect:
                return view.m_effectView && view.m_effectView->IsBuilt();
            default:
                return view.m_lineList != nullptr;
        }
    }

    CInstanceViewList m_views;
    sealengine::CDebugMode m_debug;
    sealengine::CSurfaceTextureManager m_surfaceTextures;
    sealengine::CInstanceViewCamera m_camera;
};

struct Kind {
    int type;
    const char* name;
};
const Kind kKinds[] = {{CInstance::kModel, "Box"},
                       {CInstance::kSkinnedModel, "Figure"},
                       {CInstance::kBillboard, "Leaf"},
                       {CInstance::kEffect, "Fx\\Spark"},
                       {CInstance::kLines, ""}};

TEST_F(InstanceViewTest, EachTypeBuildsItsDrawableAtOnceWithoutBackground) {
    m_views.m_background = false;
    for (const Kind& kind : kKinds)
        Loaded(kind.type, kind.name);
    ASSERT_TRUE(Build()) << (Errors().empty() ? "" : Errors()[0]);
    // A new view counts as hidden until its next build (its type changed).
    EXPECT_FALSE(m_views.m_views[0]->IsShown());
    ASSERT_TRUE(Build());
    ASSERT_TRUE(Update());
    ASSERT_EQ(m_views.m_views.size(), std::size(kKinds));
    for (std::size_t i = 0; i < std::size(kKinds); ++i) {
        const CInstanceView& view = *m_views.m_views[i];
        EXPECT_EQ(view.GetType(), kKinds[i].type);
        EXPECT_TRUE(DeviceBuilt(view)) << kKinds[i].type;
        EXPECT_NE(Drawable(view), nullptr) << kKinds[i].type;
    }
    EXPECT_FALSE(m_views.IsLoading());
    EXPECT_TRUE(m_views.IsUpToDate(m_list, false));

    // Drawables come in slot order (a static model hands over its meshes).
    sealengine::CDrawInstanceList all;
    m_views.CollectDrawables(all);
    std::vector<CDrawInstance*> expected;
    for (CInstanceView* view : m_views.m_views) {
        sealengine::CDrawInstanceList one;
        view->CollectDrawables(one);
        expected.insert(expected.end(), one.m_list.begin(), one.m_list.end());
    }
    EXPECT_EQ(all.m_list, expected);
    EXPECT_EQ(all.m_list.back(), static_cast<CDrawInstance*>(m_views.m_views[4]->m_lineList));
    EXPECT_TRUE(Errors().empty());
}

TEST_F(InstanceViewTest, InTheBackgroundTheJobRunsAndTheDeviceStepFollowsAtTheNextPrepare) {
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(kind.type);
        m_views.Clear();
        m_list.Clear();
        Loaded(kind.type, kind.name);
        CloseGate();
        ASSERT_TRUE(Build());
        CInstanceView& view = *m_views.m_views[0];
        if (kind.type == CInstance::kLines) {
            OpenGate();
            m_workers.WaitIdle();
            EXPECT_FALSE(m_views.IsLoading());  // lines need no job
            continue;
        }
        EXPECT_TRUE(m_views.IsLoading());
        EXPECT_EQ(Drawable(view), nullptr);
        EXPECT_TRUE(m_views.IsUpToDate(m_list, false));  // a loading view still matches
        OpenGate();
        m_workers.WaitIdle();
        EXPECT_FALSE(m_views.IsLoading());
        EXPECT_FALSE(DeviceBuilt(view));
        ASSERT_TRUE(Build());
        EXPECT_TRUE(DeviceBuilt(view));
        EXPECT_NE(Drawable(view), nullptr);
    }
}

TEST_F(InstanceViewTest, MatchesFollowsTheInstancesResources) {
    m_views.m_background = false;
    CInstance* model = Loaded(CInstance::kModel, "Box");
    CInstance* billboard = Loaded(CInstance::kBillboard, "Leaf");
    CInstance* effect = Loaded(CInstance::kEffect, "Fx\\Spark");
    CInstance* skinned = Loaded(CInstance::kSkinnedModel, "Figure");
    ASSERT_TRUE(Build());
    ASSERT_TRUE(Build());
    const CDrawInstance* floor = Drawable(*m_views.m_views[0]);
    ASSERT_NE(floor, nullptr);
    ASSERT_TRUE(m_views.IsUpToDate(m_list, false));

    // The same model again keeps its drawable.
    EXPECT_TRUE(model->Load("Box"));
    ASSERT_TRUE(Build());
    EXPECT_EQ(Drawable(*m_views.m_views[0]), floor);

    struct Change {
        const char* what;
        std::function<void()> apply;
        std::size_t slot;
    };
    const Change changes[] = {
        {"model", [&] { EXPECT_TRUE(model->Load("Ground")); }, 0},
        {"billboard", [&] { EXPECT_TRUE(billboard->Load("Fx\\Fire")); }, 1},
        {"effect", [&] { EXPECT_TRUE(effect->Load("Fx\\Smoke")); }, 2},
    };
    for (const Change& change : changes) {
        change.apply();
        EXPECT_FALSE(m_views.m_views[change.slot]->Matches(m_list.GetInstance(static_cast<int>(change.slot)), false))
            << change.what;
        EXPECT_FALSE(m_views.IsUpToDate(m_list, false)) << change.what;
        Build();
        TakeErrors();
    }
    // Debug normals replace every skinned drawable.
    EXPECT_FALSE(m_views.m_views[3]->Matches(skinned, true));
    m_debug.Set(0, 1);
    ASSERT_TRUE(Build());
    EXPECT_TRUE(m_views.m_views[3]->Matches(skinned, true));
    EXPECT_TRUE(m_views.m_views[3]->m_motionObject->m_debugNormals);

    // A released instance leaves its slot empty: its view goes at the next build.
    m_list.Release(1);
    EXPECT_FALSE(m_views.IsUpToDate(m_list, true));
    ASSERT_TRUE(Build());
    EXPECT_EQ(m_views.m_views[1], nullptr);
}

TEST_F(InstanceViewTest, AFailedCreationReportsOnceAndStaysLoadingUntilCleared) {
    // The scene fixture's floor has meshes without a material: no drawable.
    Loaded(CInstance::kModel, "Floor");
    TakeErrors();
    ASSERT_TRUE(Build());  // posted: the failure comes from the job
    m_workers.WaitIdle();
    const std::string expected = common::SJ("ポリゴンオブジェクト【 Floor 】\nの作成に失敗しました");
    std::vector<std::string> errors = TakeErrors();
    EXPECT_EQ(std::count(errors.begin(), errors.end(), expected), 1) << errors.size();
    for (int frame = 0; frame < 3; ++frame) {
        ASSERT_TRUE(Build());
        m_workers.WaitIdle();
    }
    EXPECT_TRUE(m_views.IsLoading());
    EXPECT_TRUE(TakeErrors().empty());  // never retried
    m_views.m_views[0]->Clear();
    EXPECT_FALSE(m_views.IsLoading());
}

TEST_F(InstanceViewTest, ShortOptionListsHiddenInstancesAndTypeChanges) {
    m_views.m_background = false;
    CInstance* model = Loaded(CInstance::kModel, "Box");
    CInstance* skinned = Loaded(CInstance::kSkinnedModel, "Figure");
    CInstance* lines = Loaded(CInstance::kLines, "");
    for (CInstance* instance : {model, skinned, lines})
        instance->m_options = {0};
    ASSERT_TRUE(Build());
    ASSERT_TRUE(Build());
    ASSERT_TRUE(Update());
    // A missing edge element means no edges; missing depth elements mean on.
    EXPECT_FALSE(m_views.m_views[0]->m_polyObject->m_edgeOn);
    EXPECT_FALSE(m_views.m_views[1]->m_motionObject->m_edgeOn);
    EXPECT_FALSE(m_views.m_views[2]->m_lineList->m_depthTest);
    EXPECT_TRUE(m_views.m_views[2]->m_lineList->m_depthWrite);
    model->m_options = {1, 1, 1};
    ASSERT_TRUE(Update());
    EXPECT_TRUE(m_views.m_views[0]->m_polyObject->m_edgeOn);

    // Hidden: prepared, not updated, not collected.
    model->m_shown = false;
    model->SetPosition(5, 6, 7);
    ASSERT_TRUE(Build());
    ASSERT_TRUE(Update());
    EXPECT_NE(m_views.m_views[0]->m_polyObject->m_position[0], 5.0f);
    EXPECT_EQ(Drawable(*m_views.m_views[0]), nullptr);

    // A type change clears the drawables first; that frame shows nothing.
    skinned->Unload();
    skinned->SetType(CInstance::kBillboard);
    ASSERT_TRUE(skinned->Load("Leaf"));
    ASSERT_TRUE(Build());
    EXPECT_EQ(m_views.m_views[1]->m_motionObject, nullptr);
    EXPECT_EQ(m_views.m_views[1]->GetType(), CInstance::kBillboard);

    // A billboard with three corners fails the update.
    ASSERT_TRUE(Build());
    ASSERT_TRUE(Update());
    skinned->m_billboardCorners.resize(3);
    EXPECT_FALSE(Update());
}

TEST_F(InstanceViewTest, ShadowSpheresFollowDebugSettingTwo) {
    m_views.m_background = false;
    CInstance* hero = Loaded(CInstance::kSkinnedModel, "Figure");
    hero->m_castsShadow = true;
    ASSERT_TRUE(Build());
    ASSERT_TRUE(Build());
    ASSERT_TRUE(Update());
    EXPECT_EQ(m_views.m_views[0]->m_shadowSphere, nullptr);
    m_debug.Set(2, 1);
    ASSERT_TRUE(Update());
    ASSERT_NE(m_views.m_views[0]->m_shadowSphere, nullptr);
    sealengine::CDrawInstanceList list;
    m_views.CollectDrawables(list);
    EXPECT_EQ(list.m_list.size(), 2u);
    sealengine::CSphereVolumeList spheres;
    m_views.CollectShadowSpheres(spheres);
    EXPECT_EQ(spheres.m_list.size(), 1u);
    m_debug.Set(2, 0);
    ASSERT_TRUE(Update());
    EXPECT_EQ(m_views.m_views[0]->m_shadowSphere, nullptr);
}

// Besides the skinned casters: a static model that casts adds the sphere around its
// casting meshes to the mode-0 fit; one that does not cast, or is hidden,
// or is translucent as a whole, adds none.
TEST_F(InstanceViewTest, StaticCastersAddTheirSpheresToTheShadowFit) {
    m_views.m_background = false;
    CInstance* box = Loaded(CInstance::kModel, "Box");
    box->SetPosition(1.0f, 2.0f, 3.0f);
    ASSERT_TRUE(Build());
    ASSERT_TRUE(Build());
    ASSERT_TRUE(Update());
    sealengine::CSphereVolumeList spheres;
    m_views.CollectCasterSpheres(spheres);
    EXPECT_TRUE(spheres.m_list.empty());

    box->m_castsShadow = true;
    ASSERT_TRUE(Update());
    m_views.CollectCasterSpheres(spheres);
    ASSERT_EQ(spheres.m_list.size(), 1u);
    // "Box": a cube of half size 14 file units centred 40 units left of
    // its origin; the sphere holds its corners.
    const sealengine::CSphereVolume& s = spheres.m_list[0];
    EXPECT_NEAR(s.m_x, 1.0f - 40 * 0.0254f, 1e-4f);
    EXPECT_NEAR(s.m_y, 2.0f, 1e-4f);
    EXPECT_NEAR(s.m_z, 3.0f, 1e-4f);
    EXPECT_NEAR(s.m_radius, std::sqrt(3.0f) * 14 * 0.0254f, 1e-4f);
    // The skinned casters' list is not changed by it.
    sealengine::CSphereVolumeList skinned;
    m_views.CollectShadowSpheres(skinned);
    EXPECT_TRUE(skinned.m_list.empty());

    box->m_alpha = 0.5f;
    ASSERT_TRUE(Update());
    spheres.m_list.clear();
    m_views.CollectCasterSpheres(spheres);
    EXPECT_TRUE(spheres.m_list.empty());
    box->m_alpha = 1.0f;
    box->m_shown = false;  // taken at the next build
    ASSERT_TRUE(Build());
    ASSERT_TRUE(Update());
    m_views.CollectCasterSpheres(spheres);
    EXPECT_TRUE(spheres.m_list.empty());
}

// A POL bone's rest record is its model-to-bone transform: the skinned
// drawable takes the instance's bind-pose matrices as its inverse bind
// matrices as they stand. "Figure"'s bone k rests
// at (0, -k x 20, 0) file units.
TEST_F(InstanceViewTest, SkinnedDrawablesTakeTheRestRecordsAsInverseBindMatrices) {
    m_views.m_background = false;
    CInstance* figure = Loaded(CInstance::kSkinnedModel, "Figure");
    ASSERT_TRUE(Build());
    ASSERT_TRUE(Build());
    ASSERT_TRUE(Update());
    const sealengine::CMotionObject* object = m_views.m_views[0]->m_motionObject;
    ASSERT_NE(object, nullptr);
    std::vector<math::Matrix> bind;
    ASSERT_TRUE(figure->GetBindPoseMatrices(bind));
    ASSERT_EQ(object->m_inverseBindMatrices.size(), 3u);
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_NEAR(object->m_inverseBindMatrices[k].m[3][1], -20.0f * 0.0254f * static_cast<float>(k), 1e-5f)
            << k;
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                EXPECT_EQ(object->m_inverseBindMatrices[k].m[r][c], bind[k].m[r][c]) << k;
    }
}

}  // namespace
