/*
 * Tests the bounding sphere of a volume list, the unit sphere mesh and its drawing, and the
 * specular lookup texture. The mesh is checked by index formulas, by its points and by its winding
 * and area, without a device. The device tests run on a recording engine, where the log shows
 * whether a pass drew anything. The sphere needs Create before a volume is set and drawn, and the
 * table needs a resource manager that has a surface factory.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>

#include "engine3d/resources/resource_manager.h"
#include "engine3d/drawing/renderer.h"
#include "engine3d/drawing/specular_table_texture.h"
#include "engine3d/drawing/drawables/sphere.h"
#include "engine3d/groundwork/sphere_volume_list.h"
#include "graphics/surface_factory.h"
#include "graphics/tests/engine_test_support.h"
#include "testing/test_surface.h"

namespace {

using sealengine::CSphere;
using sealengine::CSphereVolume;
using sealengine::CSphereVolumeList;

TEST(SphereVolumeTest, BoundingSphereHoldsEveryVolume) {
    CSphereVolumeList list;
    // An empty list gives a sphere of radius 0 at the origin, not an error.
    CSphereVolume none = list.GetBoundingSphere();
    EXPECT_EQ(none.m_x, 0.0f);
    EXPECT_EQ(none.m_radius, 0.0f);

    list.m_list = {CSphereVolume(2, -3, 4, 1.5f)};
    CSphereVolume one = list.GetBoundingSphere();
    EXPECT_EQ(one.m_x, 2.0f);
    EXPECT_EQ(one.m_y, -3.0f);
    EXPECT_EQ(one.m_z, 4.0f);
    EXPECT_EQ(one.m_radius, 1.5f);

    list.m_list = {CSphereVolume(-1, 0, 0, 1), CSphereVolume(3, 0, 0, 1)};
    // The centres span -1 to 3, so the middle is 1. Each end is 2 away and has radius 1, which
    // gives 3.
    CSphereVolume two = list.GetBoundingSphere();
    EXPECT_EQ(two.m_x, 1.0f);
    EXPECT_EQ(two.m_radius, 3.0f);

    // The centre is the middle of the centres' box, not of the spheres: the
    // big sphere at one end reaches farthest.
    list.m_list = {CSphereVolume(0, 0, 0, 5), CSphereVolume(0, 4, 0, 1), CSphereVolume(0, 2, 2, 0)};
    // The centres' box runs from 0 to 4 in y and 0 to 2 in z, so its middle is (0, 2, 1). The
    // radius is the largest distance plus own radius: √5 + 5 for the first, √5 + 1 for the second
    // and 1 + 0 for the third.
    CSphereVolume box = list.GetBoundingSphere();
    EXPECT_EQ(box.m_y, 2.0f);
    EXPECT_EQ(box.m_z, 1.0f);
    EXPECT_FLOAT_EQ(box.m_radius, std::sqrt(5.0f) + 5.0f);
}

// Index i of the sphere's list worked out from the triangle number alone.
int ExpectedIndex(int i) {
    // Two poles and 14 rings of 16 points make 226 vertices. The triangles are 16 at the top, 13
    // bands of 32 and 16 at the bottom: 448, or 1344 indices.
    const int n = 16, vertexCount = 226;
    const int triangle = i / 3, corner = i % 3;
    if (triangle < n) {
        // The remainder closes the cap: triangle 15 is {0, 16, 1}, back at the first point of the
        // ring.
        const int corners[3] = {0, triangle + 1, (triangle + 1) % n + 1};
        return corners[corner];
    }
    const int band = triangle - n;
    if (band < 13 * n * 2) {
        // A band has two triangles for each slice, upper ring a and lower ring b. Band triangle 33
        // is r = 1, j = 0, second = 1, so a = 17, b = 33, k = 1 and the corners are 17, 34, 18.
        const int r = band / (2 * n), j = (band % (2 * n)) / 2, second = band % 2;
        const int a = r * n + 1, b = (r + 1) * n + 1, k = (j + 1) % n;
        const int corners[2][3] = {{a + j, b + j, b + k}, {a + j, b + k, a + k}};
        return corners[second][corner];
    }
    // The last ring starts at 226 - 16 - 1 = 209. The corners go from the next point back to this
    // one, {210, 209, 225} at first, so that the bottom faces outwards like the top.
    const int j = band - 13 * n * 2, c = vertexCount - n - 1;
    const int corners[3] = {c + (j + 1) % n, c + j, vertexCount - 1};
    return corners[corner];
}

TEST(SphereTest, MeshOfTheDefaultSphere) {
    const auto vertices = CSphere::BuildVertices(16, 16);
    const auto indices = CSphere::BuildIndices(16, 16);
    ASSERT_EQ(vertices.size(), 226u);
    ASSERT_EQ(indices.size(), 1344u);
    // Six floats and a four-byte colour, with no padding between or after them.
    static_assert(sizeof(sealengine::SphereVertex) == 28);
    for (std::size_t i = 0; i < indices.size(); ++i)
        ASSERT_EQ(indices[i], ExpectedIndex(static_cast<int>(i))) << i;

    for (const auto& v : vertices) {
        // On a unit sphere about the origin the normal is the position itself.
        EXPECT_NEAR(v.x * v.x + v.y * v.y + v.z * v.z, 1.0f, 1e-5f);
        EXPECT_NEAR(v.nx, v.x, 1e-6f);
        EXPECT_NEAR(v.ny, v.y, 1e-6f);
        EXPECT_NEAR(v.nz, v.z, 1e-6f);
        EXPECT_EQ(v.colour, 0x80FF0000u);
    }
    EXPECT_EQ(vertices[0].y, 1.0f);
    EXPECT_EQ(vertices[225].y, -1.0f);
    // Ring 1 is 12 degrees below the top; slice 4 is a quarter turn towards +x.
    const float s = std::sin(12.0f * std::numbers::pi_v<float> / 180.0f),
                c = std::cos(12.0f * std::numbers::pi_v<float> / 180.0f);
    // Slices count from +z in steps of 22.5 degrees, and vertex 0 is the pole, so slice 4 of the
    // first ring is vertex 5.
    EXPECT_NEAR(vertices[1].x, 0.0f, 1e-6f);
    EXPECT_NEAR(vertices[1].y, c, 1e-6f);
    EXPECT_NEAR(vertices[1].z, s, 1e-6f);
    EXPECT_NEAR(vertices[5].x, s, 1e-6f);
    EXPECT_NEAR(vertices[5].z, 0.0f, 1e-6f);

    // Every triangle is wound the same way (the same turn seen from
    // outside), and the
    // triangles cover the sphere's area (no hole, no overlap).
    float area = 0.0f;
    for (std::size_t t = 0; t < indices.size(); t += 3) {
        const auto& a = vertices[indices[t]];
        const auto& b = vertices[indices[t + 1]];
        const auto& d = vertices[indices[t + 2]];
        const float ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z;
        const float wx = d.x - a.x, wy = d.y - a.y, wz = d.z - a.z;
        const float nx = uy * wz - uz * wy, ny = uz * wx - ux * wz, nz = ux * wy - uy * wx;
        // The cross product of two edges is set against the sum of the corners, which points away
        // from the centre. A positive result means the triangle is wound to face outwards.
        const float outward = nx * (a.x + b.x + d.x) + ny * (a.y + b.y + d.y) + nz * (a.z + b.z + d.z);
        const float doubleArea = std::sqrt(nx * nx + ny * ny + nz * nz);
        // For a sliver the sign would be rounding noise, so it is left out of the winding check
        // but still adds to the area.
        if (doubleArea > 1e-6f) {
            EXPECT_GT(outward, 0.0f) << "triangle " << t / 3;
        }
        area += doubleArea * 0.5f;
    }
    // Flat triangles cut inside the curve, so the sum falls a little short of 4π; the tolerance
    // allows for that.
    EXPECT_NEAR(area, 4.0f * std::numbers::pi_v<float>, 0.3f);
}

// The engine is given the address of m_option, so the option is declared first and outlives it.
class SphereDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_state = std::make_shared<platform::gpu::CRecordingState>();
        m_engine = graphtest::MakeRecordingEngine(m_state, &m_option);
        ASSERT_TRUE(m_engine->CreateDevice());
    }

    graphtest::CTestDXOption m_option;
    std::shared_ptr<platform::gpu::CRecordingState> m_state;
    graphtest::EnginePtr m_engine;
};

TEST_F(SphereDeviceTest, CreatedPlacedAndDrawnOnlyInTheBlendedPass) {
    // Made with new and given up through Release at the end, not by leaving the scope.
    auto* sphere = new CSphere;
    sealengine::CRenderer renderer;
    // Not created: nothing to draw in any pass.
    EXPECT_TRUE(sphere->Draw(4, &renderer, m_engine.get()));

    ASSERT_TRUE(sphere->Create(m_engine.get()));
    EXPECT_TRUE(sphere->m_created);
    EXPECT_EQ(sphere->m_vertexBuffer->GetCount(), 226);
    EXPECT_EQ(sphere->m_indexBuffer->GetCount(), 1344);
    EXPECT_TRUE(sphere->m_indexBuffer->Is16Bit());
    EXPECT_TRUE(sphere->IsTranslucent());
    EXPECT_EQ(sphere->GetDepth(), 0.0f);
    EXPECT_EQ(sphere->GetSortKey(0), 0u);

    ASSERT_TRUE(sphere->SetVolume(CSphereVolume(1, 2, 3, 2)));
    // The scaling comes before the move: (0, 1, 0) times 2 plus (1, 2, 3) is (1, 4, 3). The other
    // order would give (2, 6, 6).
    const math::Vector3 top = math::Vec3TransformCoord(sphere->m_world, {0, 1, 0});
    EXPECT_FLOAT_EQ(top.x, 1.0f);
    EXPECT_FLOAT_EQ(top.y, 4.0f);
    EXPECT_FLOAT_EQ(top.z, 3.0f);

    m_state->ClearLog();
    // A pass that is not the sphere's own counts as success, so the caller need not know which
    // pass it belongs to.
    for (int pass : {0, 1, 2, 3, 5})
        EXPECT_TRUE(sphere->Draw(pass, &renderer, m_engine.get())) << pass;
    EXPECT_EQ(m_state->Count("Draw"), 0u);
    EXPECT_EQ(m_state->Count("SetStreamSource"), 0u);
    // Pass 4 sets alpha blending without depth writes and then needs the
    // renderer's shader; with none the draw fails before anything is drawn.
    EXPECT_FALSE(sphere->Draw(4, &renderer, m_engine.get()));
    EXPECT_EQ(m_state->Count("Draw"), 0u);
    EXPECT_EQ(sphere->Release(), 0);
}

TEST(SpecularTableTest, PowersOfTheColumnByRow) {
    auto* made = new testsupport::CTestSurface(256, 256, true, false);
    testsupport::CTestSurface& surface = *made;
    sealengine::CSpecularTableTexture::Fill(&surface, 32.0f);
    // Row 0 has the exponent 0, and even 0 to the power 0 is 1, so the whole row is white. The top
    // byte stays 0.
    EXPECT_EQ(surface.Get(0, 0), 0x00FFFFFFu);
    for (int x = 0; x < 256; ++x)
        EXPECT_EQ(surface.Get(x, 0), 0x00FFFFFFu) << x;
    // From row 1 on the exponent is above 0, so column 0 drops to black at once.
    for (int y = 1; y < 256; ++y)
        EXPECT_EQ(surface.Get(0, y), 0u) << y;
    for (int y : {1, 100, 255})
        for (int x : {1, 128, 200, 255}) {
            const double value = std::pow(x / 256.0, y / 256.0 * 32.0);
            // The value is cut off, not rounded: column 128 in row 1 is 0.5 to the power 0.125,
            // about 0.917, and 233.8 becomes 233. The three colour channels get the same byte.
            const auto byte = static_cast<std::uint32_t>(value * 255.0);
            EXPECT_EQ(surface.Get(x, y), byte << 16 | byte << 8 | byte) << x << "," << y;
        }
    // The last row: (j/256)^31.875 reaches 1/255 only near the right edge.
    EXPECT_EQ(surface.Get(200, 255), 0u);
    // This comes to about 0.883 * 255, cut to 225, while column 200 in the same row gives only
    // about 0.1 and so 0.
    EXPECT_EQ(surface.Get(255, 255) & 0xFF,
              static_cast<std::uint32_t>(std::pow(255.0 / 256.0, 31.875) * 255.0));
    made->Release();
}

TEST(SpecularTableTest, CreatedThroughTheSurfaceFactoryAsATexture) {
    auto state = std::make_shared<platform::gpu::CRecordingState>();
    graphtest::CTestDXOption option;
    graphtest::EnginePtr engine = graphtest::MakeRecordingEngine(state, &option);
    ASSERT_TRUE(engine->CreateDevice());
    auto* factory = new surfacefactory::CSurfaceFactory;
    sealengine::CSpecularTableTexture table;
    {
        // Without a factory no surface can be made: Create returns false and leaves no texture
        // behind.
        sealengine::CResourceManager noFactory(nullptr, nullptr, nullptr, nullptr);
        EXPECT_FALSE(table.Create(&noFactory, 32.0f, engine.get()));
        EXPECT_EQ(table.m_texture, nullptr);
    }
    sealengine::CResourceManager resources(nullptr, nullptr, factory, nullptr);
    ASSERT_TRUE(table.Create(&resources, 32.0f, engine.get()));
    ASSERT_NE(table.m_surface, nullptr);
    EXPECT_EQ(table.m_surface->GetWidth(), 256);
    EXPECT_EQ(table.m_surface->GetHeight(), 256);
    // Two bytes of column 0 show that the table was filled: row 0 is white and row 1 is black.
    EXPECT_EQ(table.m_surface->GetPixelAddress(0, 0)[0], 255);
    EXPECT_EQ(table.m_surface->GetPixelAddress(0, 1)[0], 0);
    EXPECT_TRUE(table.m_texture->IsCreated());
    EXPECT_EQ(table.m_texture->GetWidth(), 256);
    // Made again: the old objects are let go first.
    ASSERT_TRUE(table.Create(&resources, 16.0f, engine.get()));
    EXPECT_TRUE(table.m_texture->IsCreated());
    table.Release();
    factory->Release();
}

}  // namespace
