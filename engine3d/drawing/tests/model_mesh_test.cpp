// Vertex writers, face packs, drawing materials and mesh lists, without a device.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "engine3d/drawing/drawables/material_list.h"
#include "engine3d/drawing/drawables/mesh_list.h"
#include "engine3d/resources/motion_data.h"
#include "engine3d/drawing/drawables/motion_object.h"
#include "engine3d/resources/poly_mesh.h"
#include "engine3d/drawing/drawables/poly_object.h"
#include "engine3d/resources/tests/model_fixture.h"
#include "engine3d/drawing/write_vertex_list.h"
#include "foundation/text/sjis_literal.h"
#include "platform/headless/box_recorder.h"

namespace modeltest {
namespace {

using sealengine::CMesh;
using sealengine::CMeshList;
using sealengine::CPolyVertex;
using sealengine::CWriteVertex;
using sealengine::CWriteVertexList;

// Tests that build a model derive from this fixture. A fatal failure in SetUp makes the test
// framework skip the test body, so the bodies can use m_world without checking it again.
class ModelMeshTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_world.Ok());
        // Messages left over from building the world are dropped here, so a later comparison
        // against TakeErrors sees what the test itself caused.
        TakeErrors();
    }
    void TearDown() override { TakeErrors(); }

    // Declared before m_world because members are constructed in this order and destroyed in
    // reverse: the recorder exists for the whole life of the world.
    platform::dialog::CBoxRecorder m_recorder;
    ModelWorld m_world;
};

// Checks the ordering that vertex welding rests on. CWriteVertexList::Find can give equal corners
// one index only if WriteVertexLess is a strict order that looks at every field that has to keep
// two vertices apart.
TEST(WriteVertexLessTest, DecidesAtTheFirstDifferingField) {
    CPolyVertex base;
    // The base values leave room on both sides, so a case can raise one field while the later ones
    // are lowered below it.
    base.m_vertexIndex = 4;
    base.m_normalIndex = 2;
    base.m_colour = 0x80000000u;
    base.m_extra = 3;
    for (int s = 0; s < 3; ++s)
        base.m_uv[s][0] = base.m_uv[s][1] = 0.5f;
    struct Case {
        const char* field;
        void (*raise)(CPolyVertex&, std::vector<int>&);
    };
    // Each case makes b larger than a in exactly one field, and smaller in
    // every later one, so only the first difference can decide.
    const Case cases[] = {
        {"vertex index", [](CPolyVertex& v, std::vector<int>&) { v.m_vertexIndex = 5; }},
        {"normal index", [](CPolyVertex& v, std::vector<int>&) { v.m_normalIndex = 3; }},
        {"colour unsigned", [](CPolyVertex& v, std::vector<int>&) { v.m_colour = 0xFF000000u; }},
        {"extra byte", [](CPolyVertex& v, std::vector<int>&) { v.m_extra = 200; }},
        {"first u", [](CPolyVertex& v, std::vector<int>&) { v.m_uv[0][0] = 0.75f; }},
        {"first v", [](CPolyVertex& v, std::vector<int>&) { v.m_uv[0][1] = 0.75f; }},
        {"second u", [](CPolyVertex& v, std::vector<int>&) { v.m_uv[1][0] = 0.75f; }},
        {"second v", [](CPolyVertex& v, std::vector<int>&) { v.m_uv[1][1] = 0.75f; }},
        {"third u", [](CPolyVertex& v, std::vector<int>&) { v.m_uv[2][0] = 0.75f; }},
        {"third v", [](CPolyVertex& v, std::vector<int>&) { v.m_uv[2][1] = 0.75f; }},
        {"longer slot list", [](CPolyVertex&, std::vector<int>& s) { s = {0, 0, 0}; }},
        {"first differing slot", [](CPolyVertex&, std::vector<int>& s) { s = {1, 3}; }},
    };
    // The position in the table is also the field's rank in the order: 0 to 3 are the integer
    // fields, 4 to 9 the UV values, 10 and 11 the slot list. Adding or moving a case means
    // adjusting the limits in the lowering steps below.
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        CPolyVertex a = base, b = base;
        std::vector<int> slotsA = {1, 2}, slotsB = {1, 2};
        cases[i].raise(b, slotsB);
        // Lower every field after this one in b (a NaN-free, order-only change).
        if (i < 1) b.m_normalIndex = 0;
        if (i < 2) b.m_colour = 0;
        if (i < 3) b.m_extra = 0;
        // Ranks 4 to 9 map to a UV pair and a component: rank 7 gives m_uv[1][1]. For case 6
        // (second u) this lowers ranks 7, 8 and 9 and leaves the raised 0.75 alone.
        for (std::size_t k = 4; k < 10; ++k)
            if (i < k)
                b.m_uv[(k - 4) / 2][(k - 4) % 2] = 0.25f;
        // One slot against two makes b's list the smaller one. Case 10 shows that length is
        // compared before contents: {0, 0, 0} ranks above {1, 2} although its first slot is lower.
        if (i < 10) slotsB = {0};
        // A CWriteVertex refers to its corner by pointer, so a and b have to outlive wa and wb.
        CWriteVertex wa(&a), wb(&b);
        wa.m_boneSlots = slotsA;
        wb.m_boneSlots = slotsB;
        // Besides the direction, the reversed call and the self-comparison must both be false. An
        // order that answered true either way round would break the lookup of equal vertices.
        EXPECT_TRUE(sealengine::WriteVertexLess(wa, wb)) << cases[i].field;
        EXPECT_FALSE(sealengine::WriteVertexLess(wb, wa)) << cases[i].field;
        EXPECT_FALSE(sealengine::WriteVertexLess(wa, wa)) << cases[i].field;
    }

    // Without a source corner a vertex reads as index -1: before index 0.
    CPolyVertex zero;
    // The other fields keep their defaults, so the vertex index has to settle this comparison, -1
    // against 0.
    zero.m_vertexIndex = 0;
    CWriteVertex none, first(&zero);
    EXPECT_TRUE(sealengine::WriteVertexLess(none, first));
    EXPECT_FALSE(sealengine::WriteVertexLess(first, none));

    // Two corners differing only in the second UV pair stay two vertices; a
    // NaN in a damaged file still welds with itself.
    CPolyVertex c1 = base, c2 = base, c3 = base;
    c2.m_uv[1][1] = 0.0f;
    // With a plain less-than, NaN is neither below nor above 0.5, and c3 would weld with c1. The
    // expected new index 2, returned again on the second lookup, requires NaN to have its own
    // place in the order and to equal itself.
    c3.m_uv[0][0] = std::numeric_limits<float>::quiet_NaN();
    // Find returns the index of an equal stored vertex or appends the new one. Indices are
    // therefore handed out in order of first appearance, and the last lookup of c1 still gives 0
    // after two insertions.
    CWriteVertexList list;
    EXPECT_EQ(list.Find(CWriteVertex(&c1)), 0);
    EXPECT_EQ(list.Find(CWriteVertex(&c2)), 1);
    EXPECT_EQ(list.Find(CWriteVertex(&c3)), 2);
    EXPECT_EQ(list.Find(CWriteVertex(&c3)), 2);
    EXPECT_EQ(list.Find(CWriteVertex(&c1)), 0);
    EXPECT_EQ(list.GetCount(), 3);
}

// One triangle whose vertices have two weighted bones, with all three UV sets
// and an extra byte; tangents computed on request.
Pol::Model WriterModel() {
    Pol::Model model;
    model.materials = {Material("Plain")};
    model.bones = {Bone("Root", 10, -1), Bone("Arm", 11, 10), Bone("Hand", 12, 11)};
    Pol::Object object;
    object.name = "Body";
    // No coordinate occurs twice, so a writer that swapped axes or vertices would produce a
    // visibly different float.
    const float xyz[3][3] = {{1.5f, 2.5f, 3.5f}, {4.0f, 0.5f, -1.0f}, {-2.0f, 1.0f, 0.25f}};
    for (int i = 0; i < 3; ++i) {
        Pol::Vertex v;
        v.x = xyz[i][0];
        v.y = xyz[i][1];
        v.z = xyz[i][2];
        // The weights are listed with the smaller one first and refer to bones by id (12 and 10),
        // not by position in the bone list.
        v.weights = {{12, 0.25f}, {10, 0.75f}};
        object.vertices.push_back(v);
        object.uvs[0].push_back({0.125f * static_cast<float>(i + 1), -0.5f});
        object.uvs[1].push_back({0.3f, 0.6f + static_cast<float>(i)});
        object.uvs[2].push_back({0.7f, 0.9f - static_cast<float>(i)});
        // The colours are 0x11223344, 0x22446688 and 0x336699CC. No byte carries into the next,
        // and the four bytes of each value differ, so a wrong byte order cannot go unnoticed.
        object.colours.push_back(0x11223344u * static_cast<std::uint32_t>(i + 1));
        object.extras.push_back(static_cast<std::uint8_t>(0x40 + i));
    }
    Pol::Face face;
    face.uv = {std::array<int, 3>{0, 1, 2}, std::array<int, 3>{0, 1, 2}, std::array<int, 3>{0, 1, 2}};
    face.colour = {0, 1, 2};
    face.extra = {0, 1, 2};
    // Three different unit normals, one for each corner; the second has length 1 because 0.36 +
    // 0.64 = 1.
    face.normal = {std::array<float, 3>{0, 0, -1}, std::array<float, 3>{0, 0.6f, -0.8f},
                   std::array<float, 3>{1, 0, 0}};
    object.faces.push_back(face);
    model.objects.push_back(object);
    return model;
}

// Writes the same three vertices in all sixteen layouts and reads the buffer back field by field.
// The sequence of reads below is the byte layout, so a change to the vertex format has to be
// repeated here in the same order.
TEST_F(ModelMeshTest, WrittenBytesOfEveryLayout) {
    sealengine::CPolyData* model = m_world.Build(WriterModel());
    ASSERT_NE(model, nullptr);
    // Tangents are filled in on request. They have to exist before the write, since the layouts
    // with a tangent read one entry for each model vertex.
    model->ComputeTangents();
    // A vertex without weights (a model without bones) is written fully
    // weighted to its first slot.
    model->EditVertices()[1].m_boneWeights.clear();
    ASSERT_EQ(model->GetMeshes().size(), 1u);
    const sealengine::CPolyMesh& mesh = *model->GetMeshes()[0];
    ASSERT_EQ(mesh.m_faces.size(), 1u);
    // The list keeps pointers to the corners inside the model's mesh, so the model's faces must
    // stay unchanged while the list is in use.
    CWriteVertexList list;
    for (const CPolyVertex& corner : mesh.m_faces[0].m_corners) {
        CWriteVertex written(&corner);
        // The slots of a skinned pack; a fifth one has no byte to go to.
        written.m_boneSlots = {corner.m_vertexIndex + 1, 0x1FF, 7, 8, 9};
        list.Find(written);
    }
    ASSERT_EQ(list.GetCount(), 3);
    const auto& vertices = model->GetVertices();
    const auto& normals = model->GetNormals();
    const auto& tangents = model->GetTangents();
    ASSERT_EQ(tangents.size(), vertices.size());

    for (int flags = 0; flags < 16; ++flags) {
        // Each bit switches on one optional part: flags 5 means second and third UV set without
        // tangent or skinning, which gives 36 + 8 + 12 = 56 bytes.
        const bool uv2 = flags & 1, tangent = flags & 2, uv3 = flags & 4, skinned = flags & 8;
        const int size = sealengine::WrittenVertexSize(uv2, tangent, uv3, skinned);
        // The fixed 36 bytes are position 12, normal 12, colour 4 and first UV pair 8. The third
        // UV set costs 12 because the extra value takes 4 bytes beside the pair, and skinning
        // costs 20 for four slot bytes and four float weights.
        EXPECT_EQ(size, 36 + 12 * tangent + 12 * uv3 + 8 * uv2 + 20 * skinned);
        // Four bytes beyond the vertices are filled with 0xEE as a guard. The first of them is
        // checked after the write, so running over the end shows up.
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size * 3 + 4), 0xEE);
        const std::uint8_t* end = sealengine::WriteVertices(list, bytes.data(), *model, uv2, tangent, uv3, skinned);
        ASSERT_EQ(end - bytes.data(), size * 3) << flags;
        EXPECT_EQ(bytes[static_cast<std::size_t>(size * 3)], 0xEE);
        for (int i = 0; i < 3; ++i) {
            const CWriteVertex& w = list.m_vertices[static_cast<std::size_t>(i)];
            const CPolyVertex& c = *w.m_source;
            const std::uint8_t* p = bytes.data() + size * i;
            // Both readers capture p by reference and move it on by four bytes, so every call
            // consumes the next field and their order matters. Copying with memcpy avoids reading
            // a float through a byte pointer.
            auto f = [&p]() {
                float value;
                std::memcpy(&value, p, 4);
                p += 4;
                return value;
            };
            auto u32 = [&p]() {
                std::uint32_t value;
                std::memcpy(&value, p, 4);
                p += 4;
                return value;
            };
            // Position and normal come from separate tables with separate indices, so corners that
            // share a position can still have different normals.
            const auto& v = vertices[static_cast<std::size_t>(c.m_vertexIndex)];
            const auto& n = normals[static_cast<std::size_t>(c.m_normalIndex)];
            const std::string at = "flags " + std::to_string(flags) + " vertex " + std::to_string(i);
            EXPECT_EQ(f(), v.x) << at;
            EXPECT_EQ(f(), v.y) << at;
            EXPECT_EQ(f(), v.z) << at;
            EXPECT_EQ(f(), n.nx) << at;
            EXPECT_EQ(f(), n.ny) << at;
            EXPECT_EQ(f(), n.nz) << at;
            if (tangent) {
                // Tangents are looked up by the vertex index, like positions, and not by the
                // normal index.
                const auto& t = tangents[static_cast<std::size_t>(c.m_vertexIndex)];
                EXPECT_EQ(f(), t.x) << at;
                EXPECT_EQ(f(), t.y) << at;
                EXPECT_EQ(f(), t.z) << at;
            }
            EXPECT_EQ(u32(), c.m_colour) << at;
            // The third UV set adds bytes in two places: the extra value here, right after the
            // colour, and its UV pair at the end of the UVs. The extra byte lands in the top byte,
            // so 0x40 is stored as 0x40000000.
            if (uv3) {
                EXPECT_EQ(u32(), static_cast<std::uint32_t>(c.m_extra) << 24) << at;
            }
            EXPECT_EQ(f(), c.m_uv[0][0]) << at;
            EXPECT_EQ(f(), c.m_uv[0][1]) << at;
            if (uv2) {
                EXPECT_EQ(f(), c.m_uv[1][0]) << at;
                EXPECT_EQ(f(), c.m_uv[1][1]) << at;
            }
            if (uv3) {
                EXPECT_EQ(f(), c.m_uv[2][0]) << at;
                EXPECT_EQ(f(), c.m_uv[2][1]) << at;
            }
            if (skinned) {
                // Slots are stored as single bytes, and the first four are written. The fifth
                // slot, 9, leaves no trace, because the weights follow directly.
                EXPECT_EQ(p[0], static_cast<std::uint8_t>(w.m_boneSlots[0])) << at;
                EXPECT_EQ(p[1], 0xFF) << at;  // the low byte
                EXPECT_EQ(p[2], 7) << at;
                EXPECT_EQ(p[3], 8) << at;
                p += 4;
                // These defaults are what a vertex without weights is written with: full weight on
                // the first slot. A vertex with two weights has the remaining two places filled
                // with zero.
                float expected[4] = {1, 0, 0, 0};
                if (!v.m_boneWeights.empty()) {
                    expected[0] = v.m_boneWeights[0];
                    expected[1] = v.m_boneWeights[1];
                    expected[2] = expected[3] = 0;
                }
                for (float e : expected)
                    EXPECT_EQ(f(), e) << at;
            }
            // The reader must end exactly where the next vertex begins, which ties the fields read
            // here to the size reported by WrittenVertexSize.
            EXPECT_EQ(p, bytes.data() + size * (i + 1)) << at;
        }
    }
    // Filling up to four weights happens in the output; the model's own list keeps its two
    // entries.
    EXPECT_EQ(vertices[0].m_boneWeights.size(), 2u);
}


// A triangle or quad of vertices each weighted fully to one bone id.
Pol::Object Weighted(const std::string& name, int material, const std::vector<std::vector<Pol::Weight>>& weights,
                     const std::vector<std::array<int, 3>>& faces, const std::vector<int>& groups = {}) {
    Pol::Object object;
    object.name = name;
    object.materialId = material;
    for (std::size_t i = 0; i < weights.size(); ++i) {
        Pol::Vertex v;
        // Vertices are laid out in two columns going upwards: vertex 5 sits at (1, 2). Three
        // consecutive vertices therefore always form a real triangle, which the strip test relies
        // on.
        v.x = static_cast<float>(i % 2);
        v.y = static_cast<float>(i / 2);
        v.weights = weights[i];
        object.vertices.push_back(v);
        // Every vertex has the same UV, and the faces below share one normal, so these attributes
        // do not keep corners apart.
        object.uvs[0].push_back({0, 0});
    }
    for (std::size_t f = 0; f < faces.size(); ++f) {
        Pol::Face face;
        face.vertex = faces[f];
        // Faces beyond the end of the list fall into group 0, so leaving the list out puts all
        // faces in one group.
        face.normalGroup = f < groups.size() ? groups[f] : 0;
        for (auto& normal : face.normal)
            normal = {0, 0, -1};
        object.faces.push_back(face);
    }
    return object;
}

// Bone i has id i, and all bones after the first are children of bone 0. Ids and positions in the
// list are therefore equal, and tests can use them interchangeably.
std::vector<Pol::Bone> Bones(int count) {
    std::vector<Pol::Bone> bones;
    for (int i = 0; i < count; ++i)
        bones.push_back(Bone("B" + std::to_string(i), i, i == 0 ? -1 : 0));
    return bones;
}

// The bones of a mesh are numbered by ascending id, not by the order in which the weights mention
// them: 40, 3 and 7 become slots 2, 0 and 1.
TEST_F(ModelMeshTest, FacePackSlotsFollowTheMeshBones) {
    Pol::Model pol;
    pol.materials = {Material("Plain")};
    pol.bones = Bones(41);
    pol.objects = {Weighted("Body", 0, {{{40, 0.5f}, {3, 0.5f}}, {{7, 1}}, {{3, 1}}}, {{0, 1, 2}})};
    sealengine::CPolyData* model = m_world.Build(pol);
    ASSERT_NE(model, nullptr);
    sealengine::CMaterialList materials;
    ASSERT_TRUE(materials.Create(*model, m_world.SurfaceTextures()));
    for (const bool skinned : {false, true}) {
        CMeshList meshes;
        ASSERT_TRUE(meshes.Create(*model, materials, skinned, false));
        ASSERT_EQ(meshes.m_meshes.size(), 1u);
        const sealengine::CFacePack& pack = meshes.m_meshes[0]->m_facePack;
        EXPECT_EQ(pack.m_boneSlots, (std::map<int, int>{{3, 0}, {7, 1}, {40, 2}}));
        // A static pack still has the map from bone to slot, but its palette and its corners' slot
        // lists stay empty, so slots cannot keep static vertices from welding.
        if (!skinned) {
            EXPECT_TRUE(pack.m_palette.empty());
            for (const auto& corner : pack.m_faces[0].m_corners)
                EXPECT_TRUE(corner.m_boneSlots.empty());
            continue;
        }
        // The palette is the reverse of the slot map: the position is the slot and the value is
        // the bone.
        EXPECT_EQ(pack.m_palette, (std::vector<int>{3, 7, 40}));
        // The corners in drawing winding (the file's reversed): vertices 2, 1, 0.
        EXPECT_EQ(pack.m_faces[0].m_corners[0].m_boneSlots, std::vector<int>{0});
        EXPECT_EQ(pack.m_faces[0].m_corners[1].m_boneSlots, std::vector<int>{1});
        // The slots follow the order of the vertex's weights, bone 40 first and then bone 3,
        // because slot and weight are paired by position when the vertex is written.
        EXPECT_EQ(pack.m_faces[0].m_corners[2].m_boneSlots, (std::vector<int>{2, 0}));
    }
}

TEST_F(ModelMeshTest, MeshesShareEqualVerticesAndWriteIndicesInMeshOrder) {
    // A strip of 30 faces over 32 vertices, vertex i weighted to bones 4i to
    // 4i + 3: the bone limit ends the first mesh after 26 faces, and the
    // second mesh starts on the first one's last two vertices.
    struct Case {
        const char* name;
        bool skinned;
        int vertices;
    };
    // The first mesh covers vertices 0 to 27, which is 28 * 4 = 112 bones; one more face would
    // need 116. The second covers vertices 26 to 31. Static corners of vertices 26 and 27 weld,
    // giving 32. Skinned, vertex 26 has slots 104 to 107 in the first mesh and 0 to 3 in the
    // second, so both are stored twice: 28 + 6 = 34.
    const Case cases[] = {
        {"static: equal corners weld across meshes", false, 32},
        {"skinned: other slots in the second mesh keep them apart", true, 34},
    };
    for (const Case& c : cases) {
        Pol::Model pol;
        pol.materials = {Material("Plain")};
        // Thirty-two vertices with four bones each need ids 0 to 127.
        pol.bones = Bones(128);
        std::vector<std::vector<Pol::Weight>> weights;
        for (int i = 0; i < 32; ++i)
            weights.push_back({{4 * i, 0.25f}, {4 * i + 1, 0.25f}, {4 * i + 2, 0.25f}, {4 * i + 3, 0.25f}});
        std::vector<std::array<int, 3>> faces;
        for (int k = 0; k < 30; ++k)
            faces.push_back({k, k + 1, k + 2});
        pol.objects = {Weighted("Strip", 0, weights, faces)};
        sealengine::CPolyData* model = m_world.Build(pol);
        ASSERT_NE(model, nullptr) << c.name;
        sealengine::CMaterialList materials;
        ASSERT_TRUE(materials.Create(*model, m_world.SurfaceTextures()));
        CMeshList meshes;
        ASSERT_TRUE(meshes.Create(*model, materials, c.skinned, false)) << c.name;
        ASSERT_EQ(meshes.m_meshes.size(), 2u) << c.name;
        EXPECT_EQ(meshes.m_vertexList.GetCount(), c.vertices) << c.name;
        EXPECT_EQ(meshes.IndexCount(), 90) << c.name;
        // One element more than the 90 indices serves as a guard; it must still hold 0xEEEE when
        // the whole buffer is compared at the end.
        std::vector<std::uint16_t> indices(91, 0xEEEE);
        EXPECT_EQ(meshes.WriteIndices16(indices.data()), indices.data() + 90);
        std::vector<std::uint16_t> expected;
        for (const CMesh* mesh : meshes.m_meshes) {
            // The start index of a pack equals the number of indices written by the meshes before
            // it, so 0 for the first mesh and 26 * 3 = 78 for the second.
            EXPECT_EQ(mesh->m_facePack.m_startIndex, static_cast<int>(expected.size())) << c.name;
            for (const auto& face : mesh->m_facePack.m_faces)
                for (int k = 0; k < 3; ++k) {
                    expected.push_back(static_cast<std::uint16_t>(face.m_indices[k]));
                    // Every position holds a vertex equal to the corner.
                    const CWriteVertex& stored = meshes.m_vertexList.m_vertices[static_cast<std::size_t>(face.m_indices[k])];
                    // Neither vertex being less than the other is how this order expresses
                    // equality.
                    EXPECT_FALSE(sealengine::WriteVertexLess(stored, face.m_corners[k]));
                    EXPECT_FALSE(sealengine::WriteVertexLess(face.m_corners[k], stored));
                }
        }
        expected.push_back(0xEEEE);
        EXPECT_EQ(indices, expected) << c.name;
    }
}

// Checks the vertex window of each pack. The packs share no vertices here, so the windows lie next
// to each other and together cover all 25.
TEST_F(ModelMeshTest, LowestVertexAndRangeOfEachPack) {
    Pol::Model pol;
    pol.materials = {Material("A"), Material("B")};
    pol.objects = {Grid("Small", 0, 0, 0, 1, 1, 0, 2), Grid("Large", 1, 0, 0, 1, 1, 1, 3)};
    sealengine::CPolyData* model = m_world.Build(pol, "Mesh = \"Small\" MeshCombinable = false");
    ASSERT_NE(model, nullptr);
    sealengine::CMaterialList materials;
    ASSERT_TRUE(materials.Create(*model, m_world.SurfaceTextures()));
    CMeshList meshes;
    ASSERT_TRUE(meshes.Create(*model, materials, false, true));
    ASSERT_EQ(meshes.m_meshes.size(), 2u);
    const auto& first = meshes.m_meshes[0]->m_facePack;
    const auto& second = meshes.m_meshes[1]->m_facePack;
    // The order of the two meshes is not assumed. The small grid has 8 faces and 9 vertices, the
    // large one 16 vertices, so the face count tells which came first.
    const int firstCount = first.GetFaceCount() == 8 ? 9 : 16;
    EXPECT_EQ(first.m_lowestVertex, 0);
    EXPECT_EQ(first.m_vertexRange, firstCount);
    EXPECT_EQ(second.m_lowestVertex, firstCount);
    EXPECT_EQ(second.m_vertexRange, 25 - firstCount);
    EXPECT_EQ(second.m_startIndex, 3 * first.GetFaceCount());
    // Bounds from the corners' model positions.
    for (const CMesh* mesh : meshes.m_meshes) {
        EXPECT_TRUE(mesh->m_boundsValid);
        EXPECT_EQ(mesh->m_bounds.m_minX, 0.0f);
        // The grid reaches 1 in y in the source model, and building the model scales positions by
        // kPositionScale, so the upper bound is that factor itself.
        EXPECT_FLOAT_EQ(mesh->m_bounds.m_maxY, sealengine::CPolyData::kPositionScale);
    }
}

// The same model is given to a skinned and a static drawable. The stray bone must stop the first
// one and leave the second unaffected, which also shows that the failed attempt does not spoil the
// model.
TEST_F(ModelMeshTest, BonesOutsideTheSkinTableFailTheSkinnedModelOnly) {
    struct Case {
        const char* name;
        int boneCount;
        int strayBone;  // a bone id: 99 names no bone of the first model
    };
    // In the first case id 99 matches none of the bones 0 to 3. In the second the bone does exist,
    // as ids run to 1029, but its index is too high for skinning.
    for (const Case& c : {Case{"a weight naming no bone", 4, 99}, Case{"bone 1025 of 1030", 1030, 1025}}) {
        Pol::Model pol;
        pol.materials = {Material("Plain")};
        pol.bones = Bones(c.boneCount);
        pol.objects = {Weighted("Body", 0, {{{1, 1}}, {{c.strayBone, 1}}, {{2, 1}}}, {{0, 1, 2}})};
        sealengine::CPolyData* model = m_world.Build(pol);
        ASSERT_NE(model, nullptr) << c.name;
        // Messages from building the model are discarded so that the comparison below contains
        // those of Create alone.
        TakeErrors();

        auto* skinned = new sealengine::CMotionObject;
        EXPECT_FALSE(skinned->Create(model, false, m_world.SurfaceTextures())) << c.name;
        // The messages appear from the inside out: first the face pack that could not be made,
        // then the mesh creation that failed because of it.
        EXPECT_EQ(TakeErrors(), (std::vector<std::string>{common::SJ("フェイスパックの作成に失敗しました"),
                                                          common::SJ("メッシュの作成に失敗しました")}))
            << c.name;
        EXPECT_TRUE(skinned->m_meshes.m_meshes.empty());
        // A drawable whose Create failed still has to be given up through Release.
        skinned->Release();

        auto* still = new sealengine::CPolyObject;
        EXPECT_TRUE(still->Create(model, false, m_world.SurfaceTextures())) << c.name;
        EXPECT_EQ(still->m_meshes.m_meshes.size(), 1u);
        EXPECT_EQ(TakeErrors(), std::vector<std::string>{});
        still->Release();
    }
}


// Opaque meshes draw in 0, 3 and 6, plus 1 with an edge; additive blending and the depth pass flag
// make no difference to them. Translucent meshes draw in 4, or in 5 when additive, plus 2 with the
// depth pass, and ignore the edge. A factor of 0 removes a mesh from every pass.
TEST(MeshPassTest, PassTable) {
    struct Case {
        bool alpha;
        float factor;
        bool additive;
        bool edge;
        bool depthPass;
        const char* passes;  // the passes 0 to 6 it draws in
    };
    const Case cases[] = {
        {false, 1.0f, false, false, false, "036"},
        {false, 1.0f, false, true, false, "0136"},
        {false, 1.0f, true, true, true, "0136"},
        {true, 1.0f, false, true, false, "4"},
        {true, 1.0f, true, false, false, "5"},
        {true, 1.0f, false, false, true, "24"},
        {true, 0.0f, false, true, true, ""},
        {false, 0.0f, true, false, true, ""},
        {false, 0.5f, false, true, false, "4"},
        {false, 0.5f, true, false, true, "25"},
        {true, 0.5f, true, true, true, "25"},
    };
    // Additive blending is read from the source mesh while the other switches belong to CMesh, so
    // one source is shared and changed before each case.
    sealengine::CPolyMesh source(0, 0, false, false, false);
    for (const Case& c : cases) {
        source.m_additiveBlend = c.additive;
        CMesh mesh;
        mesh.m_source = &source;
        mesh.m_alpha = c.alpha;
        mesh.m_alphaFactor = c.factor;
        mesh.m_edgeOn = c.edge;
        mesh.m_translucentDepthPass = c.depthPass;
        std::string passes;
        for (int pass = 0; pass <= 6; ++pass)
            if (mesh.InPass(pass))
                passes += static_cast<char>('0' + pass);
        EXPECT_EQ(passes, c.passes) << c.alpha << " " << c.factor << " " << c.additive << " " << c.edge << " "
                                    << c.depthPass;
        // A mesh counts as translucent even at factor 0, where it draws nowhere; the two questions
        // are answered separately.
        EXPECT_EQ(mesh.IsTranslucent(), c.alpha || c.factor != 1.0f);
    }
}

TEST_F(ModelMeshTest, MotionTracksPerMesh) {
    Pol::Model pol;
    pol.materials = {Material("A"), Material("B")};
    pol.objects = {Grid("Body", 0, 0, 0, 1, 1, 0, 1), Grid("Hat", 1, 0, 1, 1, 2, 0, 1)};
    sealengine::CPolyData* model = m_world.Build(pol, "Mesh = \"Body\" MeshCombinable = false");
    ASSERT_NE(model, nullptr);
    sealengine::CMaterialList materials;
    ASSERT_TRUE(materials.Create(*model, m_world.SurfaceTextures()));
    CMeshList meshes;
    ASSERT_TRUE(meshes.Create(*model, materials, true, false));
    ASSERT_EQ(meshes.m_meshes.size(), 2u);

    // Tracks for "Body" only, keyed at frames 0 and 10 (linear).
    sealengine::CMotionData data;
    // The value type of the track is taken from the first argument, so both keys must be given as
    // the same frame type.
    auto keys = [](auto a, auto b) {
        using Key = sealengine::FrameKey<decltype(a)>;
        return std::vector<Key>{{0, sealengine::InterpolationType::Linear, a}, {10, sealengine::InterpolationType::Linear, b}};
    };
    data.m_meshMulDiffuse["Body"] = keys(sealengine::CFrameMulColor(1, 1, 1, 1), sealengine::CFrameMulColor(0, 0.5f, 1, 0));
    data.m_meshAddAmbient["Body"] = keys(sealengine::CFrameAddColor(0, 0, 0, 0), sealengine::CFrameAddColor(0.4f, 0.2f, 0, 1));
    data.m_meshMulAlpha["Body"] = keys(sealengine::CFrameMulAlpha(1), sealengine::CFrameMulAlpha(0.5f));
    // A texture index is not blended: at frame 5 the expected value is the earlier key's 1, not
    // the midpoint 2.
    data.m_meshTextureAnime["Body"] = keys(sealengine::CFrameIndex(1), sealengine::CFrameIndex(3));

    const sealengine::CFrameMulColor objectMul(0.5f, 1, 0.8f, 1);
    const sealengine::CFrameAddColor objectAdd(0.1f, 0.1f, 0.1f, 0);
    struct Case {
        const sealengine::CMotionData* data;
        const char* mesh;
        float mul[4];
        float add[4];
        float alpha;
        int frame;
    };
    // At frame 5 the tracks are halfway. Multiply: (0.5, 0.75, 1, 0.5) times the object's (0.5, 1,
    // 0.8, 1) gives (0.25, 0.75, 0.8, 0.5). Add: (0.2, 0.1, 0, 0.5) plus (0.1, 0.1, 0.1, 0) gives
    // (0.3, 0.2, 0.1, 0.5). Alpha: 0.75 * 0.8 = 0.6. Without a track the object's values stand
    // alone and the texture frame is 0.
    const Case cases[] = {
        {&data, "Body", {0.25f, 0.75f, 0.8f, 0.5f}, {0.3f, 0.2f, 0.1f, 0.5f}, 0.6f, 1},
        {&data, "Hat", {0.5f, 1, 0.8f, 1}, {0.1f, 0.1f, 0.1f, 0}, 0.8f, 0},
        {nullptr, "Body", {0.5f, 1, 0.8f, 1}, {0.1f, 0.1f, 0.1f, 0}, 0.8f, 0},
        {nullptr, "Hat", {0.5f, 1, 0.8f, 1}, {0.1f, 0.1f, 0.1f, 0}, 0.8f, 0},
    };
    // The cases run on the same mesh list, and the order matters: the later cases without motion
    // data show that values from an earlier track are replaced, not kept or multiplied further.
    for (const Case& c : cases) {
        meshes.ApplyMeshMulDiffuse(c.data, 5.0f, objectMul);
        meshes.ApplyMeshAddAmbient(c.data, 5.0f, objectAdd);
        meshes.ApplyMeshMulAlpha(c.data, 5.0f, 0.8f);
        meshes.ApplyMeshTextureAnime(c.data, 5.0f);
        const CMesh* mesh = meshes.m_meshes[0]->m_name == c.mesh ? meshes.m_meshes[0] : meshes.m_meshes[1];
        ASSERT_EQ(mesh->m_name, c.mesh);
        for (int i = 0; i < 4; ++i) {
            EXPECT_FLOAT_EQ(mesh->m_mulColour[i], c.mul[i]) << c.mesh << " " << i;
            EXPECT_FLOAT_EQ(mesh->m_addColour[i], c.add[i]) << c.mesh << " " << i;
        }
        EXPECT_FLOAT_EQ(mesh->m_alphaFactor, c.alpha) << c.mesh;
        EXPECT_EQ(mesh->m_textureFrame, c.frame) << c.mesh;
    }
}

TEST_F(ModelMeshTest, UVScrollWrapsIntoTheUnitRange) {
    Pol::Model pol;
    pol.materials = {Material("A")};
    pol.objects = {Grid("Water", 0, 0, 0, 1, 1, 0, 1)};
    sealengine::CPolyData* model = m_world.Build(pol);
    ASSERT_NE(model, nullptr);
    // On the source mesh m_uvScroll is a speed per 1000 units of the time passed to
    // UpdateUVScroll; on CMesh the member of the same name is the current offset.
    model->GetMeshes()[0]->m_uvScroll[0] = 0.5f;
    model->GetMeshes()[0]->m_uvScroll[1] = -0.5f;
    sealengine::CMaterialList materials;
    ASSERT_TRUE(materials.Create(*model, m_world.SurfaceTextures()));
    CMeshList meshes;
    ASSERT_TRUE(meshes.Create(*model, materials, false, false));
    const CMesh* mesh = meshes.m_meshes[0];
    meshes.UpdateUVScroll(3000.0f);  // u 1.5 wraps to 0.5; v -1.5 becomes 0.5
    EXPECT_FLOAT_EQ(mesh->m_uvScroll[0], 0.5f);
    EXPECT_FLOAT_EQ(mesh->m_uvScroll[1], 0.5f);
    // Both offsets go back to 0 so that the next step starts from a known place. A negative result
    // has to wrap upwards, which a plain remainder would not do.
    meshes.m_meshes[0]->m_uvScroll[0] = meshes.m_meshes[0]->m_uvScroll[1] = 0.0f;
    meshes.UpdateUVScroll(1000.0f);  // v from 0 to -0.5 becomes 0.5
    EXPECT_FLOAT_EQ(mesh->m_uvScroll[0], 0.5f);
    EXPECT_FLOAT_EQ(mesh->m_uvScroll[1], 0.5f);
}

TEST_F(ModelMeshTest, CollisionAndMaterialCases) {
    {
        // A collision mesh counts in the buffers but draws in no pass.
        Pol::Model pol;
        pol.materials = {Material("A"), Material("B")};
        pol.objects = {Grid("Floor", 0, 0, 0, 1, 1, 0, 1), Grid("collision", 1, 0, 0, 1, 1, 1, 2)};
        sealengine::CPolyData* model = m_world.Build(pol);
        ASSERT_NE(model, nullptr);
        sealengine::CMaterialList materials;
        ASSERT_TRUE(materials.Create(*model, m_world.SurfaceTextures()));
        CMeshList meshes;
        ASSERT_TRUE(meshes.Create(*model, materials, false, false));
        ASSERT_EQ(meshes.m_meshes.size(), 2u);
        // The 2 faces of the floor and the 8 of the collision mesh are both in the index buffer,
        // so start indices must count meshes that are never drawn.
        EXPECT_EQ(meshes.IndexCount(), 3 * (2 + 8));
        EXPECT_EQ(meshes.m_vertexList.GetCount(), 4 + 9);
        for (const CMesh* mesh : meshes.m_meshes)
            for (int pass = 0; pass <= 5; ++pass) {
                // A factor of 1 makes the mesh opaque, so passes 0 and 3 are the ones expected for
                // the floor.
                const_cast<CMesh*>(mesh)->m_alphaFactor = 1.0f;
                EXPECT_EQ(mesh->CanDraw(pass), mesh->m_name != "collision" && (pass == 0 || pass == 3)) << pass;
            }
        // It still casts shadows.
        for (CMesh* mesh : meshes.m_meshes)
            EXPECT_TRUE(mesh->IsShadowCaster());
    }
    {
        // A third UV set without sub-materials has no material for its layers.
        Pol::Model pol;
        pol.materials = {Material("Plain")};
        Pol::Object object = Grid("Layered", 0, 0, 0, 1, 1, 0, 1);
        // The third set copies the first, and there is one extra byte for each vertex, which is
        // why the faces can reuse their vertex indices as extra indices.
        object.uvs[2] = object.uvs[0];
        object.extras.assign(object.vertices.size(), 0x80);
        for (auto& face : object.faces) {
            face.uv[2] = face.uv[0];
            face.extra = face.vertex;
        }
        pol.objects = {object};
        sealengine::CPolyData* model = m_world.Build(pol);
        ASSERT_NE(model, nullptr);
        // Confirms that the model really carries the third set; otherwise Create could fail for
        // another reason and the test would prove nothing.
        ASSERT_TRUE(model->GetMeshes()[0]->m_usesUV3);
        TakeErrors();
        auto* drawable = new sealengine::CPolyObject;
        EXPECT_FALSE(drawable->Create(model, false, m_world.SurfaceTextures()));
        // The first message names the mesh concerned, and the second comes from the enclosing step
        // that gave up because of it.
        EXPECT_EQ(TakeErrors(), (std::vector<std::string>{common::SJ("メッシュ【 Layered 】にマテリアルが存在しません"),
                                                          common::SJ("メッシュリストの作成に失敗しました")}));
        drawable->Release();
    }
}

}  // namespace
}  // namespace modeltest
