#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "engine3d/resources/poly_data.h"
#include "engine3d/resources/height_detection.h"
#include "testing/pol_writer.h"

namespace {

using sealengine::CHeightDetection;
using sealengine::CPolyData;
using Pol = testsupport::CPOLWriter;

// File positions are in inches: 100 reads as 2.54.
constexpr float kMetresPerFileUnit = 0.0254f;

// One file face over three new vertices; the reader turns the winding, so
// counter-clockwise corners here (seen from above) come out facing up.
void AddFace(Pol::Object& object, std::array<float, 3> a, std::array<float, 3> b, std::array<float, 3> c) {
    const int base = static_cast<int>(object.vertices.size());
    for (const auto& p : {a, b, c}) {
        Pol::Vertex vertex;
        vertex.x = p[0];
        vertex.y = p[1];
        vertex.z = p[2];
        object.vertices.push_back(vertex);
    }
    Pol::Face face;
    face.vertex = {base, base + 1, base + 2};
    object.faces.push_back(face);
    object.uvs[0] = {{0.5f, -0.5f}};
}

// "Ground": a floor square 0-1000 at y 0, a triangle at y 100 over its
// lower right half and a vertical triangle. "Roof", unmarked, lies above all.
Pol::Model GroundModel() {
    Pol::Object ground;
    ground.name = "Ground";
    AddFace(ground, {0, 0, 0}, {1000, 0, 0}, {1000, 0, 1000});
    AddFace(ground, {0, 0, 0}, {1000, 0, 1000}, {0, 0, 1000});
    AddFace(ground, {0, 100, 0}, {1000, 100, 0}, {1000, 100, 1000});
    AddFace(ground, {0, 0, 500}, {0, 300, 500}, {1000, 0, 500});
    Pol::Object roof;
    roof.name = "Roof";
    AddFace(roof, {0, 500, 0}, {1000, 500, 0}, {1000, 500, 1000});
    Pol::Model model;
    model.objects = {ground, roof};
    return model;
}

struct Model {
    explicit Model(const std::string& properties) : data("Ground", nullptr, nullptr) {
        const auto bytes = Pol::Write(GroundModel());
        ok = data.Create(bytes.data(), bytes.size(), properties.data(), properties.size(), "Ground\\Ground.pol",
                         nullptr, nullptr);
    }
    CPolyData data;
    bool ok = false;
};

TEST(HeightDetection, GridOfTheMarkedMeshes) {
    Model model("Mesh = \"Ground\" HeightDetection = true");
    ASSERT_TRUE(model.ok);
    const CHeightDetection& grid = model.data.GetHeightDetection();
    ASSERT_TRUE(grid.IsBuilt());
    EXPECT_EQ(grid.GetTriangles().size(), 3u);  // the vertical one is ignored, the roof unmarked
    const float edge = 1000 * kMetresPerFileUnit;
    const struct {
        const char* name;
        float x, z;
        bool found;
        float height;
    } cases[] = {
        {"under the raised triangle: the higher", 0.8f * edge, 0.2f * edge, true, 100 * kMetresPerFileUnit},
        {"floor only", 0.2f * edge, 0.8f * edge, true, 0},
        {"on the shared diagonal: counts as inside", 0.5f * edge, 0.5f * edge, true,
         100 * kMetresPerFileUnit},
        {"on the floor's outer edge", 0, 0.5f * edge, true, 0},
        {"the maximum x has no cell", edge, 0.5f * edge, false, 0},
        {"outside", -1, 0.5f * edge, false, 0},
        {"NaN", std::numeric_limits<float>::quiet_NaN(), 1, false, 0},
        {"infinity", std::numeric_limits<float>::infinity(), 1, false, 0},
        {"minus infinity", 1, -std::numeric_limits<float>::infinity(), false, 0},
        {"1e30", 1e30f, 1, false, 0},
        {"-1e30", 1, -1e30f, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        float height = -7;
        EXPECT_EQ(grid.GetHeight(c.x, c.z, height), c.found);
        if (c.found) {
            EXPECT_FLOAT_EQ(height, c.height);
        }
    }

    // Pick: the ray meets the raised triangle at a smaller z than the floor
    // (depth z' = z), then the floor first.
    math::Matrix identity{};
    for (int i = 0; i < 4; ++i)
        identity.m[i][i] = 1.0f;
    math::Vector3 picked{};
    ASSERT_TRUE(grid.Pick({0.8f * edge, 10, 0.1f * edge}, {0.8f * edge, -10, 0.3f * edge}, identity, picked));
    EXPECT_FLOAT_EQ(picked.y, 100 * kMetresPerFileUnit);
    ASSERT_TRUE(grid.Pick({0.8f * edge, 10, 0.3f * edge}, {0.8f * edge, -10, 0.1f * edge}, identity, picked));
    EXPECT_FLOAT_EQ(picked.y, 0);
    EXPECT_FALSE(grid.Pick({2 * edge, 10, 2 * edge}, {3 * edge, -10, 3 * edge}, identity, picked));
}

TEST(HeightDetection, NothingMarkedNothingBuilt) {
    Model model("");
    ASSERT_TRUE(model.ok);
    const CHeightDetection& grid = model.data.GetHeightDetection();
    EXPECT_FALSE(grid.IsBuilt());
    float height = 0;
    EXPECT_FALSE(grid.GetHeight(0.5f, 0.5f, height));
}

// The grid of a model whose face names a vertex outside it is refused.
TEST(HeightDetection, BadVertexIndexFails) {
    CPolyData data("Direct", nullptr, nullptr);
    data.EditVertices().resize(3);
    sealengine::CPolyFace face;
    for (int c = 0; c < 3; ++c)
        face.m_corners[c].m_vertexIndex = c;
    ASSERT_TRUE(data.AddMeshes("Ground", 0, 0, false, false, {face}));
    const_cast<sealengine::CPolyMesh&>(*data.GetMeshes()[0]).m_heightDetection = true;
    data.EditVertices().resize(2);
    CHeightDetection grid;
    EXPECT_FALSE(grid.AddFaces(data));
}

}  // namespace
