/*
 * Builds small models in memory, loads them as CPolyData and checks the meshes, bones, materials,
 * UVs, tangents and reference counts that come out. Helper functions assemble the source objects;
 * PolyDataTest serialises them with the POL writer and feeds the bytes to CPolyData::Create, with
 * textures served from a temporary archive and a fake decoder. GetPolyDataTest goes one level
 * higher and asks a resource manager for models by name, from the archive or from loose files.
 * Errors land in the global g_errorQueue, which the fixtures clear before and after each test.
 * Models, decoder and factory are reference counted, so the order of releases matters throughout.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine3d/resources/game_texture.h"
#include "engine3d/resources/game_texture_manager.h"
#include "engine3d/resources/poly_data.h"
#include "engine3d/resources/resource_manager.h"
#include "engine3d/resources/tests/test_images.h"
#include "engine3d/groundwork/engine_error.h"
#include "foundation/text/sjis_literal.h"
#include "graphics/graph.h"
#include "graphics/surface_factory.h"
#include "platform/headless/box_recorder.h"
#include "testing/pol_writer.h"
#include "testing/qdr_writer.h"
#include "testing/temp_folder.h"

namespace engine3dtest {
namespace {

using sealengine::CPolyData;
using sealengine::CPolyFace;
using sealengine::CPolyMesh;
using Pol = testsupport::CPOLWriter;
using Bytes = std::vector<std::uint8_t>;
using Entry = testsupport::CQDRWriter::Entry;

// Ids and parent ids are the file's own numbers, not positions in the bone list; the tests pass -1
// for a bone without a parent. The loaded model refers to bones by index instead, so id 7 in first
// place becomes 0.
Pol::Bone Bone(const std::string& name, int id, int parentId) {
    Pol::Bone bone;
    bone.name = name;
    bone.id = id;
    bone.parentId = parentId;
    return bone;
}

Pol::Material Material(const std::string& name, const std::vector<Pol::Texture>& textures = {}) {
    Pol::Material material;
    material.name = name;
    material.textures = textures;
    return material;
}

// A flat square of two upward faces at height y. Its first-set UVs run from
// low to high (the stored v is the file's plus 1.0, so the file holds v - 1).
Pol::Object Square(const std::string& name, int material, float x, float z, float size, float y = 0.0f,
                   float low = 0.25f, float high = 0.75f) {
    Pol::Object object;
    object.name = name;
    object.materialId = material;
    // The corners run round the square: 0 at (x, z), 1 along x, 2 diagonally opposite, 3 along z.
    // Several tests name vertices by these numbers, so the order must stay.
    const float corners[4][2] = {{x, z}, {x + size, z}, {x + size, z + size}, {x, z + size}};
    const float uvs[4][2] = {{low, low}, {high, low}, {high, high}, {low, high}};
    for (int i = 0; i < 4; ++i) {
        Pol::Vertex vertex;
        vertex.x = corners[i][0];
        vertex.y = y;
        vertex.z = corners[i][1];
        object.vertices.push_back(vertex);
        // One UV is pushed per vertex, in step with the vertices. With the default range, vertex 2
        // is written as (0.75, -0.25) and is loaded as (0.75, 0.75).
        object.uvs[0].push_back({uvs[i][0], uvs[i][1] - 1.0f});
    }
    // The file's winding is reversed when read; these come out upward.
    for (const auto& corners : {std::array<int, 3>{0, 1, 2}, std::array<int, 3>{0, 2, 3}}) {
        Pol::Face face;
        face.vertex = corners;
        // The vertex indices serve as UV indices too, which holds only because both lists were
        // filled in step. After the reversal face {0, 1, 2} is read as 2, 1, 0, so a loaded face's
        // corner 0 is file vertex 2 here.
        face.uv[0] = corners;
        for (auto& normal : face.normal)
            normal = {0, 1, 0};
        object.faces.push_back(face);
    }
    return object;
}

// Gives each vertex a single full weight and hands the bone ids out in turn, starting over when
// the list is shorter than the vertices. The list must not be empty, since its size is the
// divisor.
void Weigh(Pol::Object& object, const std::vector<int>& boneIds) {
    for (std::size_t i = 0; i < object.vertices.size(); ++i)
        object.vertices[i].weights = {{boneIds[i % boneIds.size()], 1.0f}};
}

// The queue is global and keeps growing, so a count means something only after a clear just before
// the step under test.
int ErrorCount() {
    return static_cast<int>(sealengine::g_errorQueue.size());
}

// Models built over a temp game folder whose archive holds four 256 x 256
// textures and a normal map under "Model\".
class PolyDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_folder.Ok());
        sealengine::g_errorQueue.clear();
        m_factory = new surfacefactory::CSurfaceFactory;
        m_decoder = new FakeDecoder;  // the test's reference
        const char* names[] = {"a", "b", "c", "d"};
        for (int i = 0; i < 4; ++i) {
            auto* image = new CTestSurface(256, 256, true, false, 32);
            // The first pixel carries the image's number, 1 for a up to 4 for d, so that
            // AtlasPages can tell which image landed where on a page.
            image->Set(0, 0, 0xFF000000u | static_cast<std::uint32_t>(i + 1));
            m_decoder->Register(names[i], image);
        }
        m_decoder->Register("normal", new CTestSurface(4, 4, true, true, 32));
        std::vector<Entry> entries;
        for (const char* name : names) {
            // Each archive entry holds no real image, just "IMG" and the name under which the
            // picture was registered with the fake decoder.
            const std::string image = std::string("IMG") + name;
            entries.emplace_back("Model\\" + std::string(name) + ".png", Bytes(image.begin(), image.end()));
        }
        const std::string normal = "IMGnormal";
        entries.emplace_back("Model\\n.png", Bytes(normal.begin(), normal.end()));
        const Bytes archive = testsupport::CQDRWriter::Write(entries);
        ASSERT_TRUE(m_folder.Write("Data/3DData.red", std::string(archive.begin(), archive.end())));
        m_decoder->AddRef();  // the manager's
        // The decoder was given an extra reference for the manager, the factory was not; the
        // test's own references to both are dropped in TearDown, after the manager is gone.
        m_resources = std::make_unique<sealengine::CResourceManager>(&m_graph, m_decoder, m_factory, nullptr);
        ASSERT_TRUE(m_resources->OpenArchive(m_folder.SystemFolder()));
        m_textures.SetResourceManager(m_resources.get());
    }
    void TearDown() override {
        // Users go before what they use: the models were handed a pointer to m_textures, the
        // texture manager one to m_resources, and the resource manager the raw decoder and factory
        // pointers.
        m_models.clear();
        m_textures.Clear();
        m_resources.reset();
        m_decoder->Release();
        m_factory->Release();
        sealengine::g_errorQueue.clear();
    }

    struct Release {
        // The models are reference counted, so the smart pointer gives back its reference instead
        // of deleting the object itself.
        void operator()(CPolyData* data) const { data->Release(); }
    };

    // Builds the model; it lives until the test ends.
    CPolyData* Build(const Pol::Model& model, const std::string& properties, bool& ok) {
        const Bytes bytes = Pol::Write(model);
        // The model is stored before Create runs, so one whose build fails is still released in
        // TearDown. The caller therefore gets a pointer either way and must look at ok.
        m_models.emplace_back(new CPolyData("Model", &m_textures, nullptr));
        ok = m_models.back()->Create(bytes.data(), bytes.size(), properties.data(), properties.size(),
                                     "Model\\Model.pol", m_factory, &m_graph);
        return m_models.back().get();
    }

    testsupport::TempFolder m_folder;
    platform::dialog::CBoxRecorder m_recorder;
    ISurfaceFactory* m_factory = nullptr;
    FakeDecoder* m_decoder = nullptr;
    graph::CGraph m_graph;
    std::unique_ptr<sealengine::CResourceManager> m_resources;
    sealengine::CGameTextureManager m_textures;
    std::vector<std::unique_ptr<CPolyData, Release>> m_models;
};

TEST_F(PolyDataTest, Build) {
    struct Case {
        const char* name;
        Pol::Model model;
        std::string properties;
        // Returns void, as the ASSERT macros require. A failed ASSERT leaves only this function,
        // so the loop below still goes on to the next case.
        std::function<void(const CPolyData&)> check;
    };
    std::vector<Case> cases;
    {
        // Vertex i weighs on bone i % 113: faces 0 to 36 use bones 0 to 110,
        // face 37 adds 111 and 112.
        Case c{"113 bones: two meshes of one name", {}, "", nullptr};
        // Bone i gets id i + 1, so the ids 1 to 113 in the weights become the indices 0 to 112 in
        // a mesh's bone list.
        for (int i = 0; i < 113; ++i)
            c.model.bones.push_back(Bone(std::to_string(i), i + 1, -1));
        Pol::Object body;
        body.name = "Body";
        body.uvs[0] = {{0.5f, -0.5f}};
        for (int i = 0; i < 114; ++i) {
            Pol::Vertex vertex;
            vertex.x = static_cast<float>(i);
            // Vertex 113 wraps round to id 1. The last face therefore uses bone indices 111, 112
            // and 0, of which only 0 is already in the first mesh.
            vertex.weights = {{i % 113 + 1, 1.0f}};
            body.vertices.push_back(vertex);
        }
        for (int f = 0; f < 38; ++f) {
            Pol::Face face;
            face.vertex = {3 * f, 3 * f + 1, 3 * f + 2};
            body.faces.push_back(face);
        }
        c.model.objects = {body};
        c.check = [](const CPolyData& data) {
            const auto& meshes = data.GetMeshes();
            ASSERT_EQ(meshes.size(), 2u);
            EXPECT_EQ(meshes[0]->m_name, "Body");
            EXPECT_EQ(meshes[1]->m_name, "Body");
            // 37 faces of three vertices give 111 bones; the last face would bring that to 113,
            // one more than the 112 that FaceWithTooManyBonesIsRefused shows to fit, so it opens a
            // second mesh.
            EXPECT_EQ(meshes[0]->m_faces.size(), 37u);
            EXPECT_EQ(meshes[0]->m_bones.size(), 111u);
            // The list is in ascending order and without repeats, although the reversed face meets
            // vertex 113, and so bone 0, first and bone 111 last.
            EXPECT_EQ(meshes[1]->m_bones, (std::vector<int>{0, 111, 112}));
            EXPECT_EQ(data.GetPolygonCount(), 38);
        };
        cases.push_back(c);
    }
    {
        // Fewer bones than a mesh holds: one mesh with the bones of the
        // vertices its faces use (an unknown bone id as -1), not those of a
        // vertex no face uses.
        Case c{"few bones: one mesh with the used vertices' bones", {}, "", nullptr};
        for (int i = 0; i < 4; ++i)
            c.model.bones.push_back(Bone(std::to_string(i), i + 1, -1));
        Pol::Object body = Square("Body", 0, 0, 0, 10);
        Pol::Vertex unused;
        unused.weights = {{2, 1.0f}};
        body.vertices.push_back(unused);
        // Ids 4 and 1 become indices 3 and 0, and 9 matches no bone and becomes -1. Repeated ids
        // such as {1, 1} count once, which leaves -1, 0 and 3; id 2 sits only on the unused
        // vertex.
        const int ids[4][2] = {{4, 1}, {1, 1}, {9, 1}, {4, 4}};
        for (int i = 0; i < 4; ++i)
            body.vertices[i].weights = {{ids[i][0], 0.5f}, {ids[i][1], 0.5f}};
        c.model.objects = {body};
        c.check = [](const CPolyData& data) {
            ASSERT_EQ(data.GetMeshes().size(), 1u);
            EXPECT_EQ(data.GetMeshes()[0]->m_bones, (std::vector<int>{-1, 0, 3}));
        };
        cases.push_back(c);
    }
    {
        Case c{"(both): every face twice, the second turned with negated normals", {}, "", nullptr};
        c.model.objects = {Square("Cloth(both)", 0, 0, 0, 10)};
        c.check = [](const CPolyData& data) {
            ASSERT_EQ(data.GetMeshes().size(), 1u);
            const auto& faces = data.GetMeshes()[0]->m_faces;
            ASSERT_EQ(faces.size(), 4u);
            // Front and back faces alternate: 0 and 2 are the fronts, 1 and 3 their turned copies.
            for (int f = 0; f < 4; f += 2) {
                // Swapping the last two corners turns a triangle over while corner 0 stays, so
                // back corner 1 must share its vertex with front corner 2, and the other way
                // round.
                const int order[3] = {0, 2, 1};
                for (int c = 0; c < 3; ++c) {
                    const auto& front = faces[f].m_corners[order[c]];
                    const auto& back = faces[f + 1].m_corners[c];
                    EXPECT_EQ(back.m_vertexIndex, front.m_vertexIndex);
                    EXPECT_EQ(data.GetNormals()[front.m_normalIndex].ny, 1.0f);
                    EXPECT_EQ(data.GetNormals()[back.m_normalIndex].ny, -1.0f);
                    // A normal records the vertex it belongs to; the turned copy gets a new normal
                    // but must still point to the same vertex.
                    EXPECT_EQ(data.GetNormals()[back.m_normalIndex].m_vertex, front.m_vertexIndex);
                }
            }
            EXPECT_EQ(data.GetNormals().size(), 8u);  // four vertices, two sides
            EXPECT_TRUE(data.GetMeshes()[0]->m_faces.size() == 4u);
        };
        cases.push_back(c);
    }
    {
        Case c{"two equal objects merge into the first", {}, "", nullptr};
        c.model.materials = {Material("Plain")};
        c.model.objects = {Square("First", 0, 0, 0, 10), Square("Second", 0, 20, 0, 10)};
        c.check = [](const CPolyData& data) {
            ASSERT_EQ(data.GetMeshes().size(), 1u);
            EXPECT_EQ(data.GetMeshes()[0]->m_name, "First");
            // Counts the meshes taken in, not the total: First plus one other gives 1, and a mesh
            // that absorbed nothing has 0.
            EXPECT_EQ(data.GetMeshes()[0]->m_mergedCount, 1);
            EXPECT_EQ(data.GetMeshes()[0]->m_faces.size(), 4u);
            // The vertices of both objects share one array, so Second's begin at 4 and its vertex
            // 2 is 4 + 2 = 6. Its faces follow First's two, hence face 2.
            EXPECT_EQ(data.GetMeshes()[0]->m_faces[2].m_corners[0].m_vertexIndex, 6);  // Second's vertex 2
        };
        cases.push_back(c);
    }
    {
        // The property names Second alone, yet that is enough: a merge needs both meshes to allow
        // it.
        Case c{"a property keeps equal objects apart", {}, "Mesh = \"Second\" MeshCombinable = false", nullptr};
        c.model.objects = {Square("First", 0, 0, 0, 10), Square("Second", 0, 20, 0, 10)};
        c.check = [](const CPolyData& data) {
            ASSERT_EQ(data.GetMeshes().size(), 2u);
            EXPECT_EQ(data.GetMeshes()[0]->m_mergedCount, 0);
        };
        cases.push_back(c);
    }
    {
        Case c{"no bones and no materials", {}, "", nullptr};
        c.model.objects = {Square("Floor", 3, 0, 0, 10)};
        c.check = [](const CPolyData& data) {
            EXPECT_EQ(data.GetBoneCount(), 0);
            EXPECT_TRUE(data.GetMaterials().m_materials.empty());
            ASSERT_EQ(data.GetMeshes().size(), 1u);
            EXPECT_EQ(data.GetMeshes()[0]->m_materialIndex, 3);  // kept, though it names nothing
            // The text reads "number of bones = 0": the statistics must work for a model without a
            // skeleton.
            EXPECT_NE(data.DumpStatistics().find(common::SJ("ボーン数 = 0\n")), std::string::npos);
            EXPECT_TRUE(data.GetTangents().empty());
        };
        cases.push_back(c);
    }
    {
        Case c{"an unknown property key is reported, the model loads", {}, "Unknown = 1", nullptr};
        c.model.objects = {Square("Floor", 0, 0, 0, 10)};
        c.check = [](const CPolyData& data) {
            EXPECT_EQ(data.GetMeshes().size(), 1u);
            // Exactly one error is expected, which relies on the loop clearing the queue before
            // each build.
            EXPECT_EQ(ErrorCount(), 1);
        };
        cases.push_back(c);
    }
    {
        Case c{"an empty model", {}, "", nullptr};
        c.check = [](const CPolyData& data) {
            EXPECT_TRUE(data.GetMeshes().empty());
            EXPECT_FALSE(data.HasCollisionMesh());
        };
        cases.push_back(c);
    }
    {
        Case c{"collision mesh", {}, "", nullptr};
        c.model.objects = {Square("collision", 0, 0, 0, 10), Square("collision2", 0, 0, 0, 10)};
        c.check = [](const CPolyData& data) {
            EXPECT_TRUE(data.HasCollisionMesh());
            ASSERT_EQ(data.GetMeshes().size(), 2u);  // the flags differ: no merge
        };
        cases.push_back(c);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, an error left by one case would be counted in the next.
        sealengine::g_errorQueue.clear();
        bool ok = false;
        const CPolyData* data = Build(c.model, c.properties, ok);
        ASSERT_TRUE(ok);
        c.check(*data);
    }
}

TEST_F(PolyDataTest, RootBone) {
    struct Case {
        const char* name;
        std::vector<Pol::Bone> bones;
        // The expected index into the bone list, not the bone's id.
        int root;
    };
    // The cases fix an order of preference: a name with "(Root)", then a parent-less bone whose
    // name contains "Root", then the first parent-less bone, then index 0. In the third case Child
    // names id 2 as its parent, so Top at index 1 is chosen.
    const Case cases[] = {
        {"\"(Root)\" wins whatever its parent",
         {Bone("Hips", 1, -1), Bone("Root", 2, -1), Bone("Arm(Root)", 3, 1)}, 2},
        {"of two parent-less bones the one named Root, though second",
         {Bone("Hips", 1, -1), Bone("Spine", 2, 1), Bone("MyRootBone", 3, -1)}, 2},
        {"a single parent-less bone without Root", {Bone("Child", 1, 2), Bone("Top", 2, -1)}, 1},
        {"two parent-less bones, no Root: the first", {Bone("A", 1, -1), Bone("B", 2, -1)}, 0},
        {"no bone qualifies", {Bone("A", 1, 2), Bone("B", 2, 1)}, 0},
        {"no bones", {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pol::Model model;
        model.bones = c.bones;
        bool ok = false;
        const CPolyData* data = Build(model, "", ok);
        ASSERT_TRUE(ok);
        EXPECT_EQ(data->GetRootBone(), c.root);
        // A root of 0 is also the answer for an empty skeleton, so it does not prove that a bone
        // exists; the count has to be checked as well.
        ASSERT_EQ(data->GetBoneCount(), static_cast<int>(c.bones.size()));
    }
    Pol::Model model;
    // Ids with gaps, so that an id mistaken for an index would show: Child's parent id 7 must come
    // out as index 0.
    model.bones = {Bone("Top", 7, -1), Bone("Child", 9, 7)};
    model.bones[1].position = {100, 0, 0};
    bool ok = false;
    const CPolyData* data = Build(model, "", ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(data->GetBones()[1].m_name, "Child");
    EXPECT_EQ(data->GetBones()[1].m_parent, 0);
    EXPECT_FLOAT_EQ(data->GetBones()[1].m_bindPose.m_translation.x, 2.54f);  // inches to metres
}

// P and Q (textures a and b) share one atlas page; R and S touch the UV
// range's ends (0.0 and 1.0) and stay; T alone in a model keeps its own.
TEST_F(PolyDataTest, AtlasPages) {
    Pol::Model model;
    for (const char* name : {"a", "b", "c", "d"})
        model.materials.push_back(Material(std::string("M") + name, {{std::string(name) + ".png"}}));
    // P and Q keep the default range 0.25 to 0.75. R starts at 0.0 and S ends at 1.0, and reaching
    // either end is enough to keep a mesh off the page.
    model.objects = {Square("P", 0, 0, 0, 10), Square("Q", 1, 20, 0, 10), Square("R", 2, 40, 0, 10, 0, 0.0f),
                     Square("S", 3, 60, 0, 10, 0, 0.25f, 1.0f)};
    bool ok = false;
    const CPolyData* data = Build(model, "", ok);
    ASSERT_TRUE(ok);
    const auto& meshes = data->GetMeshes();
    // Four objects leave three meshes: R and S keep their order, and the merged page mesh comes
    // after them.
    ASSERT_EQ(meshes.size(), 3u);
    EXPECT_EQ(meshes[0]->m_name, "R");
    EXPECT_EQ(meshes[0]->m_materialIndex, 2);
    EXPECT_EQ(meshes[1]->m_name, "S");
    EXPECT_EQ(meshes[1]->m_materialIndex, 3);
    EXPECT_TRUE(meshes[0]->HasUVWrap());
    EXPECT_TRUE(meshes[1]->HasUVWrap());
    // P and Q moved to the page, then merged.
    const CPolyMesh& page = *meshes[2];
    EXPECT_EQ(page.m_name, "P");
    EXPECT_EQ(page.m_materialIndex, 1000);
    EXPECT_EQ(page.m_subMaterialIndex, 0);
    EXPECT_EQ(page.m_mergedCount, 1);
    // The page is 512 x 256: a at (0, 0), b at (256, 0).
    ASSERT_EQ(page.m_faces.size(), 4u);
    const auto& pCorner = page.m_faces[0].m_corners[0];  // file vertex 2: (0.75, 0.75)
    // The page is twice as wide as texture a, so u is halved, 0.75 * 256 / 512 = 0.375, while v
    // stays because the heights are equal.
    EXPECT_FLOAT_EQ(pCorner.m_uv[0][0], 0.375f);
    EXPECT_FLOAT_EQ(pCorner.m_uv[0][1], 0.75f);
    const auto& qCorner = page.m_faces[2].m_corners[2];  // file vertex 0: (0.25, 0.25)
    // Texture b starts 256 pixels in: (256 + 0.25 * 256) / 512 = 0.625.
    EXPECT_FLOAT_EQ(qCorner.m_uv[0][0], 0.625f);
    EXPECT_FLOAT_EQ(qCorner.m_uv[0][1], 0.25f);
    // Square fills only the first UV set, yet the second reads 0.25 here, the u from before the
    // move to the page; only the first set is rescaled.
    EXPECT_FLOAT_EQ(page.m_faces[2].m_corners[2].m_uv[1][0], 0.25f);  // the second set stays
    // Materials 0 and 1 went; the page material holds the composed image.
    const auto& materials = data->GetMaterials().m_materials;
    EXPECT_EQ(materials.count(0), 0u);
    EXPECT_EQ(materials.count(1), 0u);
    ASSERT_EQ(materials.count(1000), 1u);
    const auto& combined = *materials.at(1000);
    EXPECT_EQ(combined.m_name, "Combine(0) Numof(2)");
    EXPECT_TRUE(combined.m_entries.empty());
    ASSERT_EQ(combined.m_textures.GetFrames().size(), 1u);
    const sealengine::CGameTexture* texture = combined.m_textures.GetFrames()[0];
    EXPECT_EQ(texture->GetName(), "Combine(0) Numof(2)");
    EXPECT_NE(texture->GetNameCrc(), 0u);
    ASSERT_NE(texture->GetSourceSurface(), nullptr);
    EXPECT_EQ(texture->GetSourceSurface()->GetWidth(), 512);
    EXPECT_EQ(texture->GetSourceSurface()->GetHeight(), 256);
    std::uint32_t pixel = 0;
    // Column 256 of the top row is where b's own first pixel must land. The mask below drops the
    // alpha byte, leaving the number SetUp stored.
    std::memcpy(&pixel, texture->GetSourceSurface()->GetPixelAddress(256, 0), 4);
    EXPECT_EQ(pixel & 0xFFFFFF, 2u);  // b's first pixel
    EXPECT_EQ(materials.count(2), 1u);
    EXPECT_EQ(materials.count(3), 1u);

    Pol::Model alone;
    // With a single candidate no page is built: the material keeps index 0 and the UVs are not
    // rescaled.
    alone.materials = {Material("Ma", {{"a.png"}})};
    alone.objects = {Square("T", 0, 0, 0, 10)};
    const CPolyData* single = Build(alone, "", ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(single->GetMeshes()[0]->m_materialIndex, 0);
    EXPECT_EQ(single->GetMaterials().m_materials.size(), 1u);
    EXPECT_FLOAT_EQ(single->GetMeshes()[0]->m_faces[0].m_corners[0].m_uv[0][0], 0.75f);
}

// An atlas page whose material index the model's own material 1000 takes
// would delete that material while meshes still name it: the build fails.
TEST_F(PolyDataTest, AtlasPageOnATakenIndexFails) {
    Pol::Model model;
    model.materials = {Material("Ma", {{"a.png"}}), Material("Mb", {{"b.png"}})};
    // Fills the indices 2 to 1000, so the model has 1001 materials and the last one sits exactly
    // where the first page would go.
    for (int i = 2; i <= 1000; ++i)
        model.materials.push_back(Material("Plain"));
    model.objects = {Square("P", 0, 0, 0, 10), Square("Q", 1, 20, 0, 10), Square("R", 1000, 40, 0, 10)};
    // Starts as true so that the check below passes only if Build really writes a failure.
    bool ok = true;
    Build(model, "", ok);
    EXPECT_FALSE(ok);
    // Material 1000 and R, the object that names it, have to go together; what remains is P and Q
    // with the indices 0 to 999 in use.
    model.materials.pop_back();  // 1000 free again: the page takes it
    model.objects.pop_back();
    const CPolyData* data = Build(model, "", ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(data->GetMeshes().back()->m_materialIndex, 1000);
}

// v runs along z on the first square, so every tangent is (-1, 0, 0) in
// the drawing winding; the second square's v is constant (T = 0 becomes (1, 0, 0)).
TEST_F(PolyDataTest, TangentsOfKnownSquares) {
    Pol::Model model;
    model.materials = {Material("Bumpy", {{"n.png", 8}})};
    model.objects = {Square("Wall", 0, 0, 0, 10), Square("Flat", 0, 20, 0, 10)};
    // Flattens v to one value over the whole second square while u still varies, so v gives no
    // direction and the fallback tangent is used.
    for (auto& uv : model.objects[1].uvs[0])
        uv[1] = -0.5f;
    bool ok = false;
    const CPolyData* data = Build(model, "", ok);
    ASSERT_TRUE(ok);
    const auto& tangents = data->GetTangents();
    // Two squares of four corners each: entries 0 to 3 belong to Wall and 4 to 7 to Flat.
    ASSERT_EQ(tangents.size(), 8u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(tangents[i].x, -1.0f) << i;
        EXPECT_EQ(tangents[i].y, 0.0f) << i;
        EXPECT_EQ(tangents[i].z, 0.0f) << i;
    }
    for (int i = 4; i < 8; ++i) {
        EXPECT_EQ(tangents[i].x, 1.0f) << i;
        EXPECT_EQ(tangents[i].y, 0.0f) << i;
        EXPECT_EQ(tangents[i].z, 0.0f) << i;
    }
}

TEST_F(PolyDataTest, StatisticsText) {
    Pol::Model model;
    model.materials = {Material("Skin"), Material("Leaf(sprite)")};
    model.bones = {Bone("Root", 1, -1), Bone("Spine", 2, 1), Bone("Head", 3, 2)};
    Pol::Object body = Square("Body", 0, 0, 0, 10);
    // The ids go to the vertices in order: vertex 0 to Root, 1 and 2 to Spine, 3 to Head.
    Weigh(body, {1, 2, 2, 3});
    Pol::Object leaf = Square("Leaf(alpha)", 1, 0, 20, 10, 0, 0.0f);
    // Leaves a single triangle. The dropped face {0, 2, 3} was the only user of vertex 3, so that
    // vertex and its UV can go too without shifting any index.
    leaf.faces.pop_back();
    leaf.vertices.pop_back();
    leaf.uvs[0].pop_back();
    Weigh(leaf, {3});
    model.objects = {leaf, body};
    bool ok = false;
    const CPolyData* data = Build(model, "", ok);
    ASSERT_TRUE(ok);
    // The path is relative, so the test has to run from the directory that contains engine3d.
    // Binary mode keeps the bytes as stored, since the comparison below is exact, line ends
    // included.
    std::ifstream file("engine3d/resources/tests/poly_statistics.txt", std::ios::binary);
    ASSERT_TRUE(file.good());
    // The extra parentheses round the first argument keep this from being parsed as a function
    // declaration.
    const std::string expected((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_EQ(data->DumpStatistics(), expected);
}

// Refused rather than split without end: a face whose corners alone carry
// more bones than a mesh may hold.
TEST_F(PolyDataTest, FaceWithTooManyBonesIsRefused) {
    // A local object without texture manager or cache is enough here, because AddMeshes is called
    // directly on vertices filled in by hand.
    CPolyData data("Direct", nullptr, nullptr);
    auto& vertices = data.EditVertices();
    vertices.resize(3);
    for (int v = 0; v < 3; ++v)
        for (int b = 0; b < 38; ++b)
            vertices[v].m_boneIndices.push_back(v * 38 + b);  // 114 in all
    CPolyFace face;
    for (int c = 0; c < 3; ++c)
        face.m_corners[c].m_vertexIndex = c;
    EXPECT_FALSE(data.AddMeshes("Many", 0, 0, false, false, {face}));
    // Cuts the third vertex to bones 76 to 111, so the face carries 38 + 38 + 36 bones, the most
    // that fits.
    vertices[2].m_boneIndices.resize(36);  // 112: fits
    EXPECT_TRUE(data.AddMeshes("Many", 0, 0, false, false, {face}));
    ASSERT_EQ(data.GetMeshes().size(), 1u);
    EXPECT_EQ(data.GetMeshes()[0]->m_bones.size(), 112u);
    // A corner outside the vertices is reported with the object name.
    face.m_corners[1].m_vertexIndex = 3;
    // Drops whatever the earlier refusal may have queued, so that only the report of the next call
    // is counted.
    sealengine::g_errorQueue.clear();
    EXPECT_FALSE(data.AddMeshes("Broken", 0, 0, false, false, {face}));
    ASSERT_EQ(ErrorCount(), 1);
    // The message reads "Object name [ Broken ]", then "The vertex index is invalid". With three
    // vertices, index 3 is the first one out of range.
    EXPECT_EQ(sealengine::g_errorQueue[0], common::SJ("オブジェクト名【 Broken 】\n頂点インデックスが無効です"));
}

TEST(PolyDataRelease, MarksUnusedAtOneAndTheCacheDeletes) {
    sealengine::CPolyDataCache cache;
    auto* data = new CPolyData("Box", nullptr, &cache);
    // The cache takes a reference of its own on top of the one from new, so when the last outside
    // user lets go the count is 1, not 0.
    ASSERT_TRUE(cache.Add("Box", data));  // 2
    data->AddRef();                       // 3
    EXPECT_EQ(data->Release(), 2);
    cache.Prune();
    EXPECT_EQ(cache.GetCount(), 1u);  // nothing marked yet
    EXPECT_EQ(data->Release(), 1);    // marks
    cache.Prune();                    // the cache's release deletes it
    // From here data points to a deleted object and must not be used.
    EXPECT_EQ(cache.GetCount(), 0u);
}

// GetPolyData over a temp game folder: archive and loose files.
class GetPolyDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_folder.Ok());
        sealengine::g_errorQueue.clear();
        m_factory = new surfacefactory::CSurfaceFactory;
        m_decoder = new FakeDecoder;
    }
    void TearDown() override {
        m_manager.reset();
        m_decoder->Release();
        m_factory->Release();
        sealengine::g_errorQueue.clear();
    }
    // Not part of SetUp, because the test calls it once per debug setting. Each call writes the
    // archive and the loose file again and builds a new manager.
    void Start(bool debug) {
        Pol::Model box;
        box.objects = {Square("Box", 0, 0, 0, 10)};
        Pol::Model loose;
        // Two squares that can merge, so a merged count of 1 later shows that a loose file goes
        // through the same build as an archived one.
        loose.objects = {Square("Loose", 0, 0, 0, 10), Square("Other", 0, 20, 0, 10)};
        // Spells out the property text Mesh = "Box" ZWrite = false, which switches off depth
        // writing for the box.
        const Bytes text = {'M', 'e', 's', 'h', ' ', '=', ' ', '"', 'B', 'o', 'x', '"', ' ', 'Z', 'W',
                            'r', 'i', 't', 'e', ' ', '=', ' ', 'f', 'a', 'l', 's', 'e'};
        // NoProps has the same model but no .opr file beside it. Empty has no bytes at all and Bad
        // stops after three, so neither can be built.
        const std::vector<Entry> entries = {
            Entry("Box\\Box.pol", Pol::Write(box), 0), Entry("Box\\Box.opr", text),
            Entry("NoProps\\NoProps.pol", Pol::Write(box)), Entry("Empty\\Empty.pol", Bytes{}),
            Entry("Bad\\Bad.pol", Bytes{'P', 'O', 'L'})};
        const Bytes archive = testsupport::CQDRWriter::Write(entries);
        ASSERT_TRUE(m_folder.Write("Data/3DData.red", std::string(archive.begin(), archive.end())));
        // This model exists only as a file in the folder and not in the archive, which is what
        // makes the debug setting visible.
        ASSERT_TRUE(m_folder.Write("Loose/Loose.pol", Pol::Write(loose)));
        m_debugMode.m_debug = debug;
        m_decoder->AddRef();  // the manager's
        m_manager = std::make_unique<sealengine::CResourceManager>(&m_graph, m_decoder, m_factory, &m_debugMode);
        m_manager->SetGameTextureManager(new sealengine::CGameTextureManager);
        // The texture manager needs the resource manager to load from, and the resource manager
        // hands out the texture manager, so the two are linked both ways before the archive is
        // opened.
        m_manager->GetGameTextureManager()->SetResourceManager(m_manager.get());
        ASSERT_TRUE(m_manager->OpenArchive(m_folder.SystemFolder()));
    }

    testsupport::TempFolder m_folder;
    platform::dialog::CBoxRecorder m_recorder;
    FakeDebugMode m_debugMode;
    FakeDecoder* m_decoder = nullptr;
    ISurfaceFactory* m_factory = nullptr;
    graph::CGraph m_graph;
    std::unique_ptr<sealengine::CResourceManager> m_manager;
};

TEST_F(GetPolyDataTest, SourcesAndSharing) {
    for (const bool debug : {false, true}) {
        SCOPED_TRACE(debug);
        Start(debug);
        CPolyData* box = m_manager->GetPolyData("Box");
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->GetName(), "Box");
        EXPECT_EQ(box->GetSourcePath(), "Box\\Box.pol");
        ASSERT_EQ(box->GetMeshes().size(), 1u);
        EXPECT_FALSE(box->GetMeshes()[0]->m_depthWrite);  // from "Box\Box.opr"
        EXPECT_EQ(m_manager->GetPolyData("Box"), box);    // the same object, one more reference
        // The count was 3: one for the cache and one for each GetPolyData call. This gives back
        // the reference of the second call, whose pointer was not kept.
        EXPECT_EQ(box->Release(), 2);

        CPolyData* noProps = m_manager->GetPolyData("NoProps");
        ASSERT_NE(noProps, nullptr);
        EXPECT_TRUE(noProps->GetMeshes()[0]->m_depthWrite);

        // Empty, missing and truncated models all come back as null and leave the error queue
        // empty, so a caller has to test the pointer.
        EXPECT_EQ(m_manager->GetPolyData("Empty"), nullptr);
        EXPECT_EQ(m_manager->GetPolyData("Nowhere"), nullptr);
        EXPECT_EQ(m_manager->GetPolyData("Bad"), nullptr);
        EXPECT_TRUE(sealengine::g_errorQueue.empty());
        CPolyData* loose = m_manager->GetPolyData("Loose");
        EXPECT_EQ(loose != nullptr, debug);  // loose files only in debug mode
        if (loose) {
            EXPECT_EQ(loose->GetMeshes()[0]->m_mergedCount, 1);
            loose->Release();
        }

        // The three failed names left no entry behind: the cache holds Box and NoProps, plus Loose
        // in debug mode.
        EXPECT_EQ(m_manager->GetModelCache().GetCount(), debug ? 3u : 2u);
        EXPECT_EQ(box->Release(), 1);  // only the cache holds it: marked unused
        m_manager->GetModelCache().Prune();
        // Box, and Loose in debug mode, were down to the cache's reference and are deleted.
        // NoProps is still held by the test, so one entry remains in both modes.
        EXPECT_EQ(m_manager->GetModelCache().GetCount(), 1u);
        noProps->Release();
        m_manager->GetModelCache().Prune();
        EXPECT_EQ(m_manager->GetModelCache().GetCount(), 0u);
        // Ends this pass's manager so that the next Start begins with an empty cache.
        m_manager.reset();
    }
}

}  // namespace
}  // namespace engine3dtest
