// Shadows drawn by the scene view on the EGL context: a box and a column
// standing on a plane, both casting and receiving, under the scene's
// directional light with the shadow map fitted in mode 0. The shadow on the
// plane is held against the casters' projection along the light, worked out
// here by casting a ray from every pixel to the plane and from there
// towards the light; and the picture against its reviewed reference.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

#include "engine3d/scene/model/instance.h"
#include "engine3d/scene/seal_view.h"
#include "engine3d/drawing/shadow_map.h"
#include "engine3d/scene/tests/scene_gl_fixture.h"
#include "graphics/graph_engine.h"
#include "platform/gpu/gl_gpu.h"
#include "testing/egl_test_context.h"
#include "testing/golden_image.h"

namespace {

using sealengine::CInstance;
using sealengine::CSealView;

constexpr float kInch = 0.0254f;  // one file unit in metres

// A box standing on the plane (its model spans y 0 to height), placed by a
// turn about the height axis and a position: as the test knows it.
struct Caster {
    float halfX, height, halfZ;  // metres
    float x, z;                  // position on the plane
    float yaw;                   // degrees
};
// The box 0.7 m on a side turned 30 degrees, right; the column 0.25 x 1.2 x
// 0.25 m, left and nearer.
constexpr Caster kBox{14 * kInch, 28 * kInch, 14 * kInch, 0.6f, 0.4f, 30.0f};
constexpr Caster kColumn{5 * kInch, 48 * kInch, 5 * kInch, -0.4f, -0.5f, 0.0f};
// The scene's light travels this way (light parameters 8 to 10), and so do
// the shadows: left, down and a little towards the camera.
constexpr math::Vector3 kLight{-0.8f, -1.0f, -0.25f};

struct Ray {
    math::Vector3 origin, direction;
};

// The world point into the caster's own frame (the inverse of the engine's
// world matrix: RotationY(yaw) then the position, row vectors).
math::Vector3 IntoCaster(const Caster& c, const math::Vector3& p, bool isDirection) {
    const float a = c.yaw * 3.14159265f / 180.0f, cs = std::cos(a), sn = std::sin(a);
    const float x = isDirection ? p.x : p.x - c.x, z = isDirection ? p.z : p.z - c.z;
    return {x * cs - z * sn, p.y, x * sn + z * cs};
}

// The distance along the ray at which it enters the caster, if it does
// (slab test in the caster's frame), beyond `from`.
std::optional<float> Hit(const Caster& c, const Ray& ray, float from) {
    const math::Vector3 o = IntoCaster(c, ray.origin, false), d = IntoCaster(c, ray.direction, true);
    const float lo[3] = {-c.halfX, 0.0f, -c.halfZ}, hi[3] = {c.halfX, c.height, c.halfZ};
    const float os[3] = {o.x, o.y, o.z}, ds[3] = {d.x, d.y, d.z};
    float t0 = from, t1 = 1e30f;
    for (int k = 0; k < 3; ++k) {
        if (std::fabs(ds[k]) < 1e-9f) {
            if (os[k] < lo[k] || os[k] > hi[k])
                return std::nullopt;
            continue;
        }
        float a = (lo[k] - os[k]) / ds[k], b = (hi[k] - os[k]) / ds[k];
        if (a > b)
            std::swap(a, b);
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
        if (t0 > t1)
            return std::nullopt;
    }
    return t0;
}

// Pixel i of a picture (blue, green, red, alpha): the sum of its colours.
int Brightness(const std::vector<std::uint8_t>& bgra, int i) {
    return bgra[i * 4] + bgra[i * 4 + 1] + bgra[i * 4 + 2];
}

class ShadowSceneGlTest : public scenetest::SceneGlFixture {
protected:
    std::vector<testsupport::CQDRWriter::Entry> ExtraEntries() override {
        using Entry = testsupport::CQDRWriter::Entry;
        using modeltest::Box;
        using modeltest::Material;
        using modeltest::Pol;
        std::vector<Entry> entries = SceneViewFixture::ExtraEntries();
        auto standing = [](const char* name, const Caster& c, std::uint32_t colour) {
            Pol::Model model;
            model.materials = {Material(name)};
            model.objects = {Box(name, 0, {0, c.height / 2 / kInch, 0},
                                 {c.halfX / kInch, c.height / 2 / kInch, c.halfZ / kInch}, colour)};
            return Pol::Write(model);
        };
        // The plane's top at y 0, 10 m square, grey (lit, it stays below
        // white).
        Pol::Model plane;
        plane.materials = {Material("Plane")};
        plane.objects = {Box("Plane", 0, {0, -2, 0}, {200, 2, 200}, 0xFF707070u)};
        entries.emplace_back("Plane\\Plane.pol", Pol::Write(plane), 0);
        entries.emplace_back("Crate\\Crate.pol", standing("Crate", kBox, 0xFFC08040u), 0);
        entries.emplace_back("Column\\Column.pol", standing("Column", kColumn, 0xFF4080C0u), 0);
        return entries;
    }

    CInstance* Add(const char* name, const Caster* caster) {
        CInstance* instance = AddInstance(CInstance::kModel, name);
        instance->m_receivesShadows = true;
        if (caster) {
            instance->m_castsShadow = true;
            instance->SetPosition(caster->x, 0.0f, caster->z);
            instance->m_yaw = caster->yaw;
        }
        return instance;
    }
    void BuildScene() override {
        SetPictureView();
        m_model->m_camera.m_y = 2.4f;
        m_model->m_camera.m_z = -2.6f;
        m_model->m_camera.m_angleX = -38.0f;
        m_model->m_renderMode = 3;
        std::vector<float>& light = m_model->GetLightParams()->Values();
        light[8] = kLight.x;
        light[9] = kLight.y;
        light[10] = kLight.z;
        m_model->m_shadowLightDirection[0] = kLight.x;
        m_model->m_shadowLightDirection[1] = kLight.y;
        m_model->m_shadowLightDirection[2] = kLight.z;
        Add("Plane", nullptr);
        Add("Crate", &kBox);
        Add("Column", &kColumn);
        ASSERT_TRUE(m_model->m_instances.Update(0, 1));
    }
    // The picture, with no error reported on the way.
    std::vector<std::uint8_t> DrawCheckedPicture() {
        std::vector<std::uint8_t> pixels = DrawPicture();
        EXPECT_TRUE(Errors().empty()) << Errors()[0];
        return pixels;
    }
    // The camera ray through the centre of pixel (x, y), rows top first.
    Ray PixelRay(int x, int y) const {
        math::Matrix inverse;
        EXPECT_TRUE(math::MatrixInverse(m_view->m_camera.m_viewProjection, &inverse));
        const float nx = (static_cast<float>(x) + 0.5f) / kWidth * 2.0f - 1.0f;
        const float ny = 1.0f - (static_cast<float>(y) + 0.5f) / kHeight * 2.0f;
        const math::Vector3 nearPoint = math::Vec3TransformCoord(inverse, {nx, ny, 0.0f});
        const math::Vector3 farPoint = math::Vec3TransformCoord(inverse, {nx, ny, 1.0f});
        math::Vector3 d{farPoint.x - nearPoint.x, farPoint.y - nearPoint.y, farPoint.z - nearPoint.z};
        math::Vec3NormalizeInPlace(&d);
        return {nearPoint, d};
    }

};

// What each pixel shows, as the test works it out.
enum class Seen { kOther, kCaster, kLitPlane, kShadowedPlane };

TEST_F(ShadowSceneGlTest, ShadowsOnThePlaneAreTheCastersProjectedAlongTheLight) {
    // The same scene without shadows, then with them (shadow mode 1; the
    // map fitted to the casters' spheres, split mode 0, the scene's
    // default).
    const std::vector<std::uint8_t> unshadowed = DrawCheckedPicture();
    m_model->m_shadowMode = 1;
    ASSERT_EQ(m_model->m_shadowSplitMode, 0);
    const std::vector<std::uint8_t> shadowed = DrawCheckedPicture();
    ASSERT_EQ(shadowed.size(), unshadowed.size());
    ASSERT_EQ(m_view->m_splitShadowMap.m_maps.size(), 1u);
    // Both casters' spheres went into the fit.
    EXPECT_EQ(m_view->m_sphereVolumes.m_list.size(), 2u);

    // Each pixel: the plane's point, or a caster in front of it, and whether
    // that point sees the light past both casters.
    math::Vector3 towardsLight{-kLight.x, -kLight.y, -kLight.z};
    math::Vec3NormalizeInPlace(&towardsLight);
    std::vector<Seen> seen(static_cast<std::size_t>(kWidth * kHeight), Seen::kOther);
    std::vector<math::Vector3> ground(seen.size());
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const Ray ray = PixelRay(x, y);
            const std::size_t i = static_cast<std::size_t>(y * kWidth + x);
            if (ray.direction.y >= 0.0f)
                continue;  // the sky
            const float t = -ray.origin.y / ray.direction.y;
            const math::Vector3 p{ray.origin.x + ray.direction.x * t, 0.0f,
                                  ray.origin.z + ray.direction.z * t};
            ground[i] = p;
            if (std::fabs(p.x) > 5.0f || std::fabs(p.z) > 5.0f)
                continue;  // off the plane
            const std::optional<float> box = Hit(kBox, ray, 0.0f), column = Hit(kColumn, ray, 0.0f);
            if ((box && *box < t) || (column && *column < t)) {
                seen[i] = Seen::kCaster;
                continue;
            }
            const Ray shadowRay{p, towardsLight};
            seen[i] = Hit(kBox, shadowRay, 1e-4f) || Hit(kColumn, shadowRay, 1e-4f) ? Seen::kShadowedPlane
                                                                                    : Seen::kLitPlane;
        }

    // How wide the map's blur is on the plane, in pixels: 2 texels each
    // side (the 5-tap kernel) of a map 2G wide (G = 1.03 x the fitted
    // sphere's radius), stretched along the plane by the light's slant;
    // the plane's smallest pixel is where the plane is nearest.
    const sealengine::CShadowMap& map = *m_view->m_splitShadowMap.m_maps[0];
    const float G = m_view->m_sphereVolumes.GetBoundingSphere().m_radius * 1.03f;
    const float blurOnPlane = 2.0f * (2.0f * G / static_cast<float>(map.m_width)) / towardsLight.y;
    float smallestPixel = 1e30f;
    for (int y = 0; y + 1 < kHeight; ++y)
        for (int x = 0; x + 1 < kWidth; ++x) {
            const std::size_t i = static_cast<std::size_t>(y * kWidth + x);
            if (seen[i] == Seen::kOther || seen[i + 1] == Seen::kOther || seen[i + kWidth] == Seen::kOther)
                continue;
            for (std::size_t j : {i + 1, i + kWidth}) {
                const float dx = ground[j].x - ground[i].x, dz = ground[j].z - ground[i].z;
                smallestPixel = std::min(smallestPixel, std::sqrt(dx * dx + dz * dz));
            }
        }
    const float blurPixels = blurOnPlane / smallestPixel;
    // Within this many pixels of the worked-out outline (or of a caster's
    // edge) a pixel may go either way: the blur, and a pixel of rounding on
    // each side.
    const int margin = 2 + static_cast<int>(std::ceil(blurPixels));
    std::printf("fit radius %.3f m, blur %.4f m on the plane, %.2f pixels; margin %d\n", G, blurOnPlane,
                blurPixels, margin);
    EXPECT_LE(margin, 4);

    int shadowedChecked = 0, litChecked = 0, wrongDark = 0, wrongLit = 0, firstX = -1, firstY = -1;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const std::size_t i = static_cast<std::size_t>(y * kWidth + x);
            const Seen what = seen[i];
            if (what != Seen::kLitPlane && what != Seen::kShadowedPlane)
                continue;
            bool nearEdge = false;
            for (int dy = -margin; dy <= margin && !nearEdge; ++dy)
                for (int dx = -margin; dx <= margin && !nearEdge; ++dx) {
                    const int u = x + dx, v = y + dy;
                    if (u < 0 || v < 0 || u >= kWidth || v >= kHeight)
                        continue;
                    nearEdge = seen[static_cast<std::size_t>(v * kWidth + u)] != what;
                }
            if (nearEdge)
                continue;
            const int before = Brightness(unshadowed, static_cast<int>(i));
            const int after = Brightness(shadowed, static_cast<int>(i));
            if (what == Seen::kShadowedPlane) {
                // Shadow value 0.5 takes half the direct light: about a
                // quarter of the plane's brightness here.
                ++shadowedChecked;
                if (after > before * 85 / 100) {
                    ++wrongLit;
                    if (firstX < 0)
                        firstX = x, firstY = y;
                }
            } else {
                ++litChecked;
                if (after < before - 6) {
                    ++wrongDark;
                    if (firstX < 0)
                        firstX = x, firstY = y;
                }
            }
        }
    std::printf("checked %d shadowed and %d lit plane pixels\n", shadowedChecked, litChecked);
    EXPECT_GT(shadowedChecked, 2000);
    EXPECT_GT(litChecked, 20000);
    EXPECT_EQ(wrongLit, 0) << "first wrong pixel at " << firstX << ", " << firstY;
    EXPECT_EQ(wrongDark, 0) << "first wrong pixel at " << firstX << ", " << firstY;

    const testsupport::GoldenResult result =
        testsupport::CompareWithGolden("engine3d_shadow_box_column", kWidth, kHeight, shadowed, {3, 0.005});
    EXPECT_TRUE(result.matched) << result.message;
}

}  // namespace
