// The whole scene drawn by the scene view on the EGL context: a ground, a
// box, a skinned figure posed at frame 15 of its motion, a billboard, a
// particle effect at frame 30, a line list and a background image, in
// render mode 1, in mode 3 with shadows, with depth of field and with
// ambient occlusion, each against its reviewed picture. And the figure
// alone: bent as its motion says, its skinned mesh whole, drawn where the
// skinning formula puts it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine3d/drawing/drawables/motion_object.h"
#include "engine3d/scene/model/instance.h"
#include "foundation/text/sjis_literal.h"
#include "engine3d/scene/seal_view.h"
#include "engine3d/scene/tests/scene_gl_fixture.h"
#include "graphics/graph_engine.h"
#include "platform/gpu/gl_gpu.h"
#include "testing/egl_test_context.h"
#include "testing/golden_image.h"

namespace {

using sealengine::CInstance;
using sealengine::CSealView;

// The way the light travels (light parameters 8 to 10 and the shadows').
constexpr float kLightDirection[3] = {0.8f, -1.0f, 0.25f};

class ScenePictureGlTest : public scenetest::SceneGlFixture {
protected:

    void BuildScene() override {
        SetPictureView();
        m_model->m_camera.m_y = 0.5f;
        m_model->m_camera.m_z = -3.0f;
        m_model->m_camera.m_angleX = -10.0f;
        CInstance* ground = AddInstance(CInstance::kModel, "Ground");
        ground->m_receivesShadows = true;
        // The scene's light and the shadows' light come from the same side
        // (upper left, a little in front of the scene).
        std::vector<float>& light = m_model->GetLightParams()->Values();
        for (int k = 0; k < 3; ++k)
            light[static_cast<std::size_t>(8 + k)] = m_model->m_shadowLightDirection[k] = kLightDirection[k];
        CInstance* box = AddInstance(CInstance::kModel, "Box");
        box->m_castsShadow = true;
        box->m_receivesShadows = true;
        box->m_yaw = 30.0f;
        // Standing on the ground (its model reaches 14 file units below its
        // origin, the ground's top is 20 below).
        box->SetPosition(0.0f, -6 * 0.0254f, 0.0f);
        CInstance* figure = m_figure = AddInstance(CInstance::kSkinnedModel, "Figure");
        ASSERT_TRUE(figure->LoadMotion("Pose"));
        figure->m_motionState.m_frame = 15.0f;
        figure->m_castsShadow = true;
        figure->SetPosition(0.3f, -0.5f, 0.2f);
        CInstance* leaf = AddInstance(CInstance::kBillboard, "Leaf");
        leaf->SetPosition(0.9f, 0.4f, -0.4f);
        leaf->m_billboardCorners = {{-0.25f, 0.25f, 0}, {0.25f, 0.25f, 0}, {-0.25f, -0.25f, 0}, {0.25f, -0.25f, 0}};
        CInstance* effect = AddInstance(CInstance::kEffect, "Fx\\Glint");
        effect->m_motionState.m_frame = 30.0f;
        effect->SetPosition(-0.6f, 0.5f, -0.5f);
        CInstance* lines = AddInstance(CInstance::kLines, nullptr);
        lines->AddLine({-1.5f, -0.4f, -1.0f}, 0xFFFF2020u, {1.5f, -0.4f, -1.0f}, 0xFFFFFF20u);
        lines->AddLine({-1.5f, -0.4f, -1.0f}, 0xFFFF2020u, {-1.5f, 1.0f, 1.0f}, 0xFF20FF20u);
        m_model->m_backCGs.SetName(0, "sky");
        m_model->m_backCGs.m_entries[0].m_scale = 5.0f;
        // The pose at frame 15 (the motion does not play on).
        ASSERT_TRUE(m_model->m_instances.Update(0, 1));
    }
    void ExpectPicture(const char* name) {
        const std::vector<std::uint8_t> pixels = DrawPicture();
        ASSERT_EQ(pixels.size(), static_cast<std::size_t>(kWidth * kHeight * 4));
        const testsupport::GoldenResult result =
            testsupport::CompareWithGolden(name, kWidth, kHeight, pixels, {3, 0.005});
        EXPECT_TRUE(result.matched) << result.message;
        // The colour count of the same scene: blue, green and red bytes of
        // every pixel, as in the picture read back.
        int counted[256] = {};
        ASSERT_TRUE(m_view->CountColours(counted));
        int expected[256] = {};
        for (std::size_t i = 0; i < pixels.size(); i += 4)
            for (std::size_t k = 0; k < 3; ++k)
                ++expected[pixels[i + k]];
        long long sum = 0;
        for (int n : counted)
            sum += n;
        EXPECT_EQ(sum, 3ll * kWidth * kHeight);
        EXPECT_TRUE(std::equal(std::begin(counted), std::end(counted), std::begin(expected)));
        EXPECT_TRUE(Errors().empty()) << Errors()[0];
    }

    CInstance* m_figure = nullptr;
};

// Render mode 1 has no material programs: every drawable (models,
// billboards, effects, line lists) fails the draw with
// "非アルファインスタンス描画に失敗しました"; what mode 1 draws is the background.
TEST_F(ScenePictureGlTest, RenderMode1) {
    m_model->m_renderMode = 1;
    EXPECT_TRUE(m_view->Build(0));
    EXPECT_TRUE(m_view->Build(0));
    EXPECT_FALSE(m_view->Draw());
    ASSERT_FALSE(Errors().empty());
    EXPECT_EQ(Errors().back(), common::SJ("非アルファインスタンス描画に失敗しました"));
    ClearErrors();
    m_model->m_instances.Clear();
    m_model->m_backCGs.m_entries[0].m_scale = 3.0f;
    m_model->m_backCGs.m_entries[0].m_x = 64.0f;
    m_model->m_backCGs.m_entries[0].m_y = 48.0f;
    m_model->m_backCGs.SetCGNumber(1, 5);
    m_model->m_backCGs.m_entries[1].m_scale = 4.0f;
    m_model->m_backCGs.m_entries[1].m_alpha = 0.5f;
    ExpectPicture("engine3d_scene_mode1");
}

// Shadow mode 3: the box and the skinned figure cast their own shapes
// (below mode 3 the figure would cast its disc).
TEST_F(ScenePictureGlTest, RenderMode3WithShadows) {
    m_model->m_renderMode = 3;
    m_model->m_shadowMode = 3;
    ExpectPicture("engine3d_scene_mode3_shadows");
}

TEST_F(ScenePictureGlTest, DepthOfField) {
    m_model->m_renderMode = 3;
    m_model->m_switches[2] = 1;
    m_model->m_dofOn = true;
    m_model->m_dofValues[0] = 3.0f;
    m_model->m_dofValues[1] = 1.5f;
    m_model->m_dofValues[2] = 2.0f;
    ExpectPicture("engine3d_scene_dof");
}

TEST_F(ScenePictureGlTest, AmbientOcclusion) {
    m_model->m_renderMode = 3;
    m_model->m_aoMode = 1;
    m_model->m_sceneList1 = {0.1f, 0.05f, 0.0f, 0.02f, 3.0f, 0.05f, 0.4f, 5.0f, 15.0f};
    ExpectPicture("engine3d_scene_ao");
}

// The skinning formula of the material program (engine3d/drawing/shaders/README.md)
// on the CPU: the bones' skin matrices as dual quaternions, blended by the
// vertex's weights (each turned to the first one's side), normalised, and
// applied to the model point.
math::Vector3 SkinPoint(const std::vector<math::Matrix>& skin,
                        const std::vector<std::pair<int, float>>& weights, const math::Vector3& p) {
    float r[4] = {}, d[4] = {}, first[4] = {};
    for (std::size_t k = 0; k < weights.size(); ++k) {
        const math::Matrix& m = skin[static_cast<std::size_t>(weights[k].first)];
        const math::Quaternion q = math::QuaternionFromMatrix(m);
        const float tx = m.m[3][0], ty = m.m[3][1], tz = m.m[3][2];
        const float rot[4] = {q.x, q.y, q.z, q.w};
        const float dual[4] = {
            0.5f * (tx * q.w + ty * q.z - tz * q.y), 0.5f * (-tx * q.z + ty * q.w + tz * q.x),
            0.5f * (tx * q.y - ty * q.x + tz * q.w), -0.5f * (tx * q.x + ty * q.y + tz * q.z)};
        if (k == 0)
            std::copy(rot, rot + 4, first);
        const float side = rot[0] * first[0] + rot[1] * first[1] + rot[2] * first[2] + rot[3] * first[3];
        const float w = side < 0.0f ? -weights[k].second : weights[k].second;
        for (int c = 0; c < 4; ++c) {
            r[c] += w * rot[c];
            d[c] += w * dual[c];
        }
    }
    const float l = std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2] + r[3] * r[3]);
    for (int c = 0; c < 4; ++c) {
        r[c] /= l;
        d[c] /= l;
    }
    auto cross = [](const float* a, const math::Vector3& b) {
        return math::Vector3{a[1] * b.z - a[2] * b.y, a[2] * b.x - a[0] * b.z, a[0] * b.y - a[1] * b.x};
    };
    // v + 2 q.xyz x (q.xyz x v + w v)
    const math::Vector3 inner = cross(r, p);
    const math::Vector3 t{inner.x + r[3] * p.x, inner.y + r[3] * p.y, inner.z + r[3] * p.z};
    const math::Vector3 turn = cross(r, t);
    const math::Vector3 rotated{p.x + 2 * turn.x, p.y + 2 * turn.y, p.z + 2 * turn.z};
    const math::Vector3 dxyz{d[0], d[1], d[2]};
    const math::Vector3 rd = cross(r, dxyz);
    return {rotated.x + 2 * (r[3] * d[0] - d[3] * r[0] + rd.x),
            rotated.y + 2 * (r[3] * d[1] - d[3] * r[1] + rd.y),
            rotated.z + 2 * (r[3] * d[2] - d[3] * r[2] + rd.z)};
}

float Distance(const math::Vector3& a, const math::Vector3& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The figure of the pictures alone, at frame 15 of "Pose": the skin
// matrices the engine made turn the column's joints by 20 degrees each, so
// that its top leans 40 degrees; every edge of the skinned mesh keeps its
// length within 15 % (no pinch, no fin); and the picture shows the figure
// exactly where those skinned triangles lie, to within a pixel or two.
TEST_F(ScenePictureGlTest, TheFigureBendsFortyDegreesAndItsMeshStaysWhole) {
    m_model->m_renderMode = 3;
    CInstance* figure = m_figure;
    ASSERT_NE(figure, nullptr);
    for (int i = 0; i < m_model->m_instances.GetCount(); ++i)
        if (CInstance* other = m_model->m_instances.GetInstance(i); other && other != figure)
            other->m_shown = false;
    const std::vector<std::uint8_t> withFigure = DrawPicture();
    figure->m_shown = false;
    const std::vector<std::uint8_t> without = DrawPicture();
    figure->m_shown = true;

    // The model as the fixture wrote it (file units, 0.0254 m each): rings
    // of four at heights 0, 20, 40, 60 and half width 6, ring k on bone k
    // (the top ring on bone 2), the middle rings 0.75 on their bone and 0.25
    // on the one below; two faces a side a segment.
    const modeltest::Pol::Model column = modeltest::SkinnedColumn(3, 20, 6, "Figure");
    const auto& object = column.objects.at(0);
    const sealengine::CInstanceView* view = nullptr;
    for (const sealengine::CInstanceView* v : m_view->m_instanceViews.m_views)
        if (v && v->m_motionObject)
            view = v;
    ASSERT_NE(view, nullptr);
    const std::vector<math::Matrix>& skin = view->m_motionObject->m_skinMatrices;
    ASSERT_EQ(skin.size(), 3u);
    std::vector<math::Vector3> bind, posed;
    for (const auto& vertex : object.vertices) {
        const math::Vector3 p{vertex.x * 0.0254f, vertex.y * 0.0254f, vertex.z * 0.0254f};
        std::vector<std::pair<int, float>> weights;
        for (const auto& weight : vertex.weights)
            weights.emplace_back(weight.boneId, weight.weight);
        bind.push_back(p);
        // Placed where the instance stands (no turn, scale 1).
        const math::Vector3 q = SkinPoint(skin, weights, p);
        posed.push_back({q.x + 0.3f, q.y - 0.5f, q.z + 0.2f});
    }
    ASSERT_EQ(posed.size(), 16u);

    // The bend: the foot ring stays level, the top segment (rings 2 to 3)
    // leans 40 degrees from the upright, the middle one 20.
    auto centre = [&](int ring) {
        math::Vector3 c{0, 0, 0};
        for (int k = 0; k < 4; ++k) {
            const math::Vector3& p = posed[static_cast<std::size_t>(4 * ring + k)];
            c = {c.x + p.x / 4, c.y + p.y / 4, c.z + p.z / 4};
        }
        return c;
    };
    auto lean = [&](int ring) {
        const math::Vector3 a = centre(ring), b = centre(ring + 1);
        return std::acos((b.y - a.y) / Distance(a, b)) * 180.0f / 3.14159265f;
    };
    EXPECT_NEAR(lean(0), 0.0f, 0.5f);
    EXPECT_NEAR(lean(1), 20.0f, 1.5f);
    EXPECT_NEAR(lean(2), 40.0f, 1.5f);
    EXPECT_NEAR(centre(0).y, -0.5f, 1e-3f);

    // Whole: every edge of every face keeps its bind length within 15 % (a
    // ring turned by 3/4 of its joint's 20 degrees next to one turned by the
    // whole stretches the edge between them by about 10 %).
    float worst = 0.0f;
    for (const auto& face : object.faces)
        for (int c = 0; c < 3; ++c) {
            const int a = face.vertex[c], b = face.vertex[(c + 1) % 3];
            const float before = Distance(bind[a], bind[b]), after = Distance(posed[a], posed[b]);
            worst = std::max(worst, std::fabs(after / before - 1.0f));
        }
    EXPECT_LT(worst, 0.15f);

    // Drawn there: the pixels the figure changes are the pixels its
    // outward-facing skinned triangles cover (the column is open at both
    // ends: its inner walls are culled), but for a margin of 2 pixels along
    // their outline.
    const math::Matrix& viewProjection = m_view->m_camera.m_viewProjection;
    const math::Vector3 eye = m_view->m_camera.m_position;
    struct Screen {
        float x, y;
    };
    auto onScreen = [&](const math::Vector3& p) {
        const math::Vector3 ndc = math::Vec3TransformCoord(viewProjection, p);
        return Screen{(ndc.x + 1.0f) * 0.5f * kWidth, (1.0f - ndc.y) * 0.5f * kHeight};
    };
    const float sideNormals[4][3] = {{0, 0, -1}, {1, 0, 0}, {0, 0, 1}, {-1, 0, 0}};
    std::vector<std::uint8_t> expected(static_cast<std::size_t>(kWidth * kHeight), 0);
    int frontFaces = 0;
    for (std::size_t f = 0; f < object.faces.size(); ++f) {
        const auto& v = object.faces[f].vertex;
        auto normal = [&](const std::vector<math::Vector3>& p) {
            const math::Vector3 e1{p[v[1]].x - p[v[0]].x, p[v[1]].y - p[v[0]].y, p[v[1]].z - p[v[0]].z};
            const math::Vector3 e2{p[v[2]].x - p[v[0]].x, p[v[2]].y - p[v[0]].y, p[v[2]].z - p[v[0]].z};
            return math::Vec3Cross(e1, e2);
        };
        // The face's winding against its side's outward normal in the bind
        // pose gives the sign that makes the posed cross product point out.
        const float* side = sideNormals[(f / 2) % 4];
        const math::Vector3 n0 = normal(bind);
        const float sign = n0.x * side[0] + n0.y * side[1] + n0.z * side[2] > 0.0f ? 1.0f : -1.0f;
        const math::Vector3 n = normal(posed);
        const math::Vector3 toEye{eye.x - posed[v[0]].x, eye.y - posed[v[0]].y, eye.z - posed[v[0]].z};
        if (sign * (n.x * toEye.x + n.y * toEye.y + n.z * toEye.z) <= 0.0f)
            continue;
        ++frontFaces;
        const Screen a = onScreen(posed[v[0]]), b = onScreen(posed[v[1]]), c = onScreen(posed[v[2]]);
        auto edge = [](const Screen& p, const Screen& q, float x, float y) {
            return (q.x - p.x) * (y - p.y) - (q.y - p.y) * (x - p.x);
        };
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
                const float e0 = edge(a, b, px, py), e1 = edge(b, c, px, py), e2 = edge(c, a, px, py);
                if ((e0 >= 0 && e1 >= 0 && e2 >= 0) || (e0 <= 0 && e1 <= 0 && e2 <= 0))
                    expected[static_cast<std::size_t>(y * kWidth + x)] = 1;
            }
    }
    EXPECT_GE(frontFaces, 8);
    int inside = 0, outside = 0, wrong = 0, firstX = -1, firstY = -1;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const std::size_t i = static_cast<std::size_t>(y * kWidth + x);
            bool nearOutline = false;
            for (int dy = -2; dy <= 2 && !nearOutline; ++dy)
                for (int dx = -2; dx <= 2 && !nearOutline; ++dx) {
                    const int u = std::clamp(x + dx, 0, kWidth - 1), w = std::clamp(y + dy, 0, kHeight - 1);
                    nearOutline = expected[static_cast<std::size_t>(w * kWidth + u)] != expected[i];
                }
            if (nearOutline)
                continue;
            bool changed = false;
            for (int c = 0; c < 3; ++c)
                changed = changed || std::abs(withFigure[i * 4 + c] - without[i * 4 + c]) > 8;
            (expected[i] ? inside : outside) += 1;
            if (changed != (expected[i] != 0)) {
                ++wrong;
                if (firstX < 0)
                    firstX = x, firstY = y;
            }
        }
    EXPECT_GT(inside, 1500);
    EXPECT_EQ(wrong, 0) << "first at " << firstX << ", " << firstY << " (" << inside << " inside, " << outside
                        << " outside)";
    const testsupport::GoldenResult result =
        testsupport::CompareWithGolden("engine3d_scene_figure", kWidth, kHeight, withFigure, {3, 0.005});
    EXPECT_TRUE(result.matched) << result.message;
    EXPECT_TRUE(Errors().empty()) << Errors()[0];
}

}  // namespace
