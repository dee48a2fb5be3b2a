/*
 * Checks how CPOLData turns a model file into materials, objects, faces and bones, and how it
 * refuses damaged input. FullObject and FullModel describe a model for a given version, PolWriter
 * writes it as bytes, and the fixture's Read sets the scale and parses into one m_pol that is
 * reused from call to call. A read therefore has to replace or clear what the previous one left.
 * Structural damage is reported as one debug text, while vertices that lack bone weights are
 * reported through the global g_errorQueue.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine3d/resources/pol_data.h"
#include "engine3d/groundwork/engine_error.h"
#include "foundation/text/sjis_literal.h"
#include "platform/headless/box_recorder.h"
#include "testing/pol_writer.h"

namespace {

using sealengine::CPOLData;
using PolWriter = testsupport::CPOLWriter;
using Bytes = std::vector<std::uint8_t>;

class PolDataTest : public ::testing::Test {
protected:
    void SetUp() override { sealengine::g_errorQueue.clear(); }
    void TearDown() override { sealengine::g_errorQueue.clear(); }

    bool Read(const Bytes& bytes, float scale = 1.0f) {
        // Set on each call, so a scale from an earlier read does not stay in force when the caller
        // leaves it out.
        m_pol.SetScale(scale);
        return m_pol.Read(bytes.data(), bytes.size());
    }

    CPOLData m_pol;
    platform::dialog::CBoxRecorder m_recorder;
};

// A triangle object with every table its version can hold.
PolWriter::Object FullObject(std::uint32_t version) {
    PolWriter::Object o;
    o.name = "Body";
    o.materialId = 3;
    // The weights name bones by id, here 10 and 11, not by position. The lowest y is 4, which at a
    // scale of 2 gives the sort key 8 checked later.
    o.vertices = {
        {1, 5, 0, {{10, 0.25f}, {11, 0.75f}}, {}}, {2, 4, 0, {{11, 1.0f}}, {}}, {3, 6, 0, {{10, 1.0f}}, {}}};
    // Faces index the UV sets as one joined table: the first set takes 0 to 2, the second set 3
    // and the third set 4. The face below relies on these positions.
    o.uvs[0] = {{0.0f, 0.5f}, {1.0f, 0.5f}, {0.5f, 1.0f}};
    if (version >= 1)
        o.uvs[1] = {{0.25f, 0.25f}};
    if (version >= 3)
        o.uvs[2] = {{0.75f, 0.75f}};
    if (version >= 2) {
        // The first corner uses colour 0 and alpha 1, so its top byte 0x11 is replaced by 0x40 and
        // the result is 0x40223344.
        o.colours = {0x11223344u, 0x55667788u};
        o.alphas = {0x80, 0x40};
    } else {
        // A component is cut, not rounded: 0.5 x 255 = 127.5 becomes 0x7F.
        o.floatColours = {{1.0f, 0.5f, 0.0f}, {0.0f, 1.0f, 0.25f}};
    }
    if (version >= 3)
        o.extras = {7, 9};
    PolWriter::Face f;
    f.vertex = {0, 1, 2};
    f.uv[0] = {0, 1, 2};
    f.uv[1] = {3, 3, 3};
    f.uv[2] = {4, 4, 4};
    f.colour = {0, 1, 0};
    f.alpha = {1, 0, 0};
    f.extra = {1, 0, 1};
    f.normal = {{{0, 0, 1}, {0, 1, 0}, {1, 0, 0}}};
    f.normalGroup = 5;
    o.faces = {f};
    // Versions 0 and 1 carry a trailing block after the faces, so it is filled only for them.
    if (version < 2)
        o.trailingObjects = {PolWriter::Object{}};
    return o;
}

// Builds a model with nested materials, an empty object slot before the real object, and two
// bones. The second bone names its parent by the id 10.
PolWriter::Model FullModel(std::uint32_t version) {
    PolWriter::Model m;
    m.version = version;
    PolWriter::Material mat{"Mat", 1, {{"a.png", 1, 0.5f, 2.0f}, {"n.png", 8}}, {}, {}};
    mat.children = {PolWriter::Material{"Sub", 0, {{"s.png", 1}}, {}, {}}};
    m.materials = {mat, PolWriter::Material{"Plain", 0, {}, {}, {}}};
    m.objects = {PolWriter::Object{}, FullObject(version)};
    // Marks the slot as empty; the reader must step over it without adding an object.
    m.objects[0].marker = 0xFFFFFFFFu;
    m.bones = {{"root", 10, -1, {1, 2, 3}, {0.5f, 0.5f, 0.5f, 0.5f}},
               {"arm", 11, 10, {0, 1, 0}, {1, 0, 0, 0}}};
    return m;
}

// Writes the same model in the versions 0 to 5 and checks which tables survive. A table that a
// version does not have must come back as a neutral value: factors of 1, indices and extra bytes
// of 0.
TEST_F(PolDataTest, EveryVersionReadsBackItsTables) {
    struct Case {
        std::uint32_t version;
        bool uv2, uv3, alpha, factors, multiFromChildren;
        std::uint32_t colour0;  // corner colour of the first table entry after alpha
        std::uint8_t extra0;
    };
    // Before 2: float colours (1, 0.5, 0) -> 0xFFFF7F00, no alpha table.
    // From 2: packed colours whose top byte the alpha table replaces.
    const Case cases[] = {
        {0, false, false, false, false, true, 0xFFFF7F00u, 0},
        {1, true, false, false, false, true, 0xFFFF7F00u, 0},
        {2, true, false, true, false, true, 0x40223344u, 0},
        {3, true, true, true, true, true, 0x40223344u, 9},
        {4, true, true, true, true, true, 0x40223344u, 9},
        {5, true, true, true, true, true, 0x40223344u, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        ASSERT_TRUE(Read(PolWriter::Write(FullModel(c.version)), 2.0f));
        EXPECT_EQ(m_pol.GetVersion(), static_cast<int>(c.version));
        ASSERT_EQ(m_pol.GetMaterialCount(), 2);
        const auto& mat = *m_pol.GetMaterials()[0];
        EXPECT_EQ(mat.m_name, "Mat");
        EXPECT_EQ(mat.m_multi, 1);
        ASSERT_EQ(mat.m_textures.size(), 2u);
        EXPECT_EQ(mat.m_textures[0].m_name, "a.png");
        EXPECT_EQ(mat.m_textures[1].m_kind, 8);
        EXPECT_EQ(mat.m_textures[0].m_factor1, c.factors ? 0.5f : 1.0f);
        EXPECT_EQ(mat.m_textures[0].m_factor2, c.factors ? 2.0f : 1.0f);
        ASSERT_EQ(mat.m_children.size(), 1u);
        EXPECT_EQ(mat.m_children[0]->m_name, "Sub");
        EXPECT_EQ(mat.m_children[0]->m_textures[0].m_name, "s.png");
        EXPECT_EQ(m_pol.GetMaterials()[1]->m_multi, 0);

        // The empty slot adds no object.
        ASSERT_EQ(m_pol.GetObjectCount(), 1);
        const auto& o = m_pol.GetObjects()[0];
        EXPECT_EQ(o.name, "Body");
        EXPECT_EQ(o.materialId, 3);
        EXPECT_EQ(o.hasUV2, c.uv2);
        EXPECT_EQ(o.hasUV3, c.uv3);
        // The flags count as 0 or 1, so the joined table holds three entries plus one for each
        // further set.
        EXPECT_EQ(o.uvs.size(), 3u + c.uv2 + c.uv3);
        ASSERT_EQ(m_pol.GetVertexCount(0), 3);
        float x, y, z;
        std::vector<int> bones;
        std::vector<float> weights;
        ASSERT_TRUE(m_pol.GetVertex(0, 0, x, y, z, bones, weights));
        EXPECT_EQ(x, 2.0f);  // scaled
        EXPECT_EQ(y, 10.0f);
        // The file's ids 10 and 11 have become positions in the bone list.
        EXPECT_EQ(bones, (std::vector<int>{0, 1}));
        EXPECT_EQ(weights, (std::vector<float>{0.25f, 0.75f}));

        ASSERT_EQ(m_pol.GetFaceCount(0), 1);
        const auto& f = o.faces[0];
        // The stored faces keep the corner order of the file, so corner 0 here is the first corner
        // written; only GetFace turns the order round.
        EXPECT_EQ(f.colour[0], c.colour0);
        EXPECT_EQ(f.extra[0], c.extra0);
        EXPECT_EQ(f.uv[1][0], c.uv2 ? 3 : 0);
        EXPECT_EQ(f.uv[2][0], c.uv3 ? 4 : 0);
        EXPECT_EQ(f.normalGroup, 5);
        EXPECT_EQ(f.sortKey, 8.0f);  // smallest scaled y

        ASSERT_EQ(m_pol.GetBoneCount(), 2);
        const auto& root = m_pol.GetBones()[0].transform;
        // Bone translations are scaled like the vertices, so 1 becomes 2 and 3 becomes 6, while
        // the rotation stays as written.
        EXPECT_EQ(root.m_translation.x, 2.0f);
        EXPECT_EQ(root.m_translation.z, 6.0f);
        EXPECT_EQ(root.m_rotation.w, 0.5f);
    }
    EXPECT_TRUE(sealengine::g_errorQueue.empty());
    EXPECT_TRUE(m_recorder.RecordedDebugTexts().empty());
}

TEST_F(PolDataTest, OldFileMaterialCountsAndColours) {
    // A negative sub count still makes a multi-material, without sub-materials.
    PolWriter::Model m;
    m.version = 0;
    // The second field is 0, yet the material reads back as multi: in a version 0 file the sub
    // count decides, and it only has to differ from zero.
    PolWriter::Material mat{"M", 0, {}, {}, std::int32_t{-2}};
    m.materials = {mat};
    ASSERT_TRUE(Read(PolWriter::Write(m)));
    EXPECT_EQ(m_pol.GetMaterials()[0]->m_multi, 1);
    EXPECT_TRUE(m_pol.GetMaterials()[0]->m_children.empty());
}

TEST_F(PolDataTest, WeightsAreNormalisedAndLimited) {
    struct Case {
        const char* name;
        std::vector<PolWriter::Weight> weights;
        std::vector<int> bones;
        std::vector<float> expected;
    };
    // Weights summing to 0.9 are divided by their sum, while 0.98 is close enough to 1 to be left
    // alone. Of six weights the four largest stay, in falling order, and are divided by their sum
    // 0.85; ids 3 and 6 tie at 0.1 and the earlier one wins. An id without a bone becomes -1 and
    // keeps its weight.
    const Case cases[] = {
        {"sum 0.9 is normalised", {{1, 0.5f}, {2, 0.4f}}, {0, 1}, {0.5f / 0.9f, 0.4f / 0.9f}},
        {"sum 0.98 stays", {{1, 0.5f}, {2, 0.48f}}, {0, 1}, {0.5f, 0.48f}},
        {"six keep the four largest",
         {{1, 0.05f}, {2, 0.3f}, {3, 0.1f}, {4, 0.2f}, {5, 0.25f}, {6, 0.1f}},
         {1, 4, 3, 2},
         {0.3f / 0.85f, 0.25f / 0.85f, 0.2f / 0.85f, 0.1f / 0.85f}},
        {"unknown bone id", {{99, 1.0f}}, {-1}, {1.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PolWriter::Model m;
        PolWriter::Object o;
        o.name = "O";
        o.vertices = {{0, 0, 0, c.weights, {}}};
        m.objects = {o};
        for (int id = 1; id <= 6; ++id)
            m.bones.push_back({"b", id, -1, {}, {1, 0, 0, 0}});
        ASSERT_TRUE(Read(PolWriter::Write(m)));
        float x, y, z;
        std::vector<int> bones;
        std::vector<float> weights;
        ASSERT_TRUE(m_pol.GetVertex(0, 0, x, y, z, bones, weights));
        // Bone index = position of the id; ids 1..6 sit at 0..5.
        EXPECT_EQ(bones, c.bones);
        ASSERT_EQ(weights.size(), c.expected.size());
        for (std::size_t i = 0; i < weights.size(); ++i)
            EXPECT_NEAR(weights[i], c.expected[i], 1e-5f);
    }
}

// Checks two separate steps: Read sorts the faces by their lowest y, keeping file order for equal
// keys, and GetFace hands out the corners of a face in reverse.
TEST_F(PolDataTest, FacesSortByLowestYStablyAndComeOutReversed) {
    PolWriter::Model m;
    m.version = 3;
    PolWriter::Object o;
    o.name = "O";
    o.vertices = {{0, 3, 0, {}, {}}, {0, 1, 0, {}, {}}, {0, 2, 0, {}, {}}, {0, 1, 0, {}, {}}};
    o.uvs[0] = {{0, 0}, {1, 0}, {0, 1}};
    o.uvs[1] = {{2, 2}};
    o.colours = {1, 2, 3};
    o.extras = {4, 5, 6};
    o.uvs[2] = {{3, 3}};
    // Face a uses vertices with y 3 and 2, so its key is 2. Faces b and c both reach y 1 and must
    // come before it.
    PolWriter::Face a;  // key 2
    a.vertex = {0, 2, 0};
    a.normalGroup = 1;
    PolWriter::Face b;  // key 1
    b.vertex = {0, 1, 2};
    b.uv[0] = {0, 1, 2};
    b.uv[1] = {3, 4, 3};
    b.uv[2] = {4, 3, 4};
    b.colour = {0, 1, 2};
    b.extra = {2, 1, 0};
    b.normal = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    b.normalGroup = 2;
    // Copies a first, so the vertices and the normal group have to be changed after this.
    PolWriter::Face c = a;  // key 1, after b in the file
    c.vertex = {3, 0, 0};
    c.normalGroup = 3;
    o.faces = {a, b, c};
    m.objects = {o};
    ASSERT_TRUE(Read(PolWriter::Write(m)));
    const auto& faces = m_pol.GetObjects()[0].faces;
    ASSERT_EQ(faces.size(), 3u);
    EXPECT_EQ(faces[0].normalGroup, 2);
    EXPECT_EQ(faces[1].normalGroup, 3);
    EXPECT_EQ(faces[2].normalGroup, 1);

    CPOLData::Face out;
    // Sorted position 0 is face b. Each per-corner value has to turn round together with the
    // vertices, or colours, UVs and normals would sit on the wrong corners.
    ASSERT_TRUE(m_pol.GetFace(0, 0, out));
    EXPECT_EQ(std::vector<int>(out.vertex, out.vertex + 3), (std::vector<int>{2, 1, 0}));
    EXPECT_EQ(std::vector<int>(out.uv[0], out.uv[0] + 3), (std::vector<int>{2, 1, 0}));
    EXPECT_EQ(std::vector<int>(out.uv[1], out.uv[1] + 3), (std::vector<int>{3, 4, 3}));
    EXPECT_EQ(std::vector<int>(out.uv[2], out.uv[2] + 3), (std::vector<int>{4, 3, 4}));
    // The model has no alpha table, so the packed colours 1, 2, 3 keep their top byte and only
    // their order changes.
    EXPECT_EQ(std::vector<std::uint32_t>(out.colour, out.colour + 3), (std::vector<std::uint32_t>{3, 2, 1}));
    // The indices {2, 1, 0} pick 6, 5, 4 from the table, and the reversal makes that 4, 5, 6.
    EXPECT_EQ(std::vector<int>(out.extra, out.extra + 3), (std::vector<int>{4, 5, 6}));
    EXPECT_EQ(out.normal[0][2], 1.0f);
    EXPECT_EQ(out.normal[2][0], 1.0f);
    EXPECT_EQ(out.normalGroup, 2);
    // Indices outside the list return false, for the face as well as for the object.
    EXPECT_FALSE(m_pol.GetFace(0, 3, out));
    EXPECT_FALSE(m_pol.GetFace(1, 0, out));
    EXPECT_FALSE(m_pol.GetFace(-1, 0, out));
}

// The order over keys of every sign and size, ties in file order, -0.0 equal
// to 0.0 and NaN keys after every number.
TEST_F(PolDataTest, FaceOrderOverNegativeZeroHugeAndNaNKeys) {
    PolWriter::Model m;
    m.version = 3;
    PolWriter::Object o;
    o.name = "O";
    // Position matters, since the faces below pick these values by index. The two zeros differ
    // only in sign, which an order based on the raw bits would see as different keys.
    const float ys[] = {3.0f, -1.0f, 0.0f, -0.0f, std::nanf(""), -5.0f, 1e30f, -1e30f, 256.5f};
    for (float y : ys)
        o.vertices.push_back({0, y, 0, {}, {}});
    o.uvs[0] = {{0, 0}};
    // (tag, vertex): each face's key is its vertex's y.
    const int faces[][2] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 0},
                            {7, 2}, {8, 4}, {9, 6}, {10, 7}, {11, 1}, {12, 3}, {13, 8}};
    for (const auto& [tag, vertex] : faces) {
        PolWriter::Face f;
        // The same vertex three times makes the face's lowest y exactly that vertex's value, NaN
        // included.
        f.vertex = {vertex, vertex, vertex};
        f.normalGroup = tag;
        o.faces.push_back(f);
    }
    m.objects = {o};
    ASSERT_TRUE(Read(PolWriter::Write(m)));
    std::vector<int> order;
    for (const auto& f : m_pol.GetObjects()[0].faces)
        order.push_back(f.normalGroup);
    // By key: 10 is -1e30, 5 is -5, then 1 and 11 share -1, the tags 2, 3, 7 and 12 share zero, 0
    // and 6 share 3, 13 is 256.5, 9 is 1e30, and the NaN faces 4 and 8 come last.
    EXPECT_EQ(order, (std::vector<int>{10, 5, 1, 11, 2, 3, 7, 12, 0, 6, 13, 9, 4, 8}));
}

// Parents are stored as ids and handed out as positions. With a repeated id the first bone wins,
// and an id that no bone has makes the bone a root.
TEST_F(PolDataTest, BonesFindTheirParents) {
    PolWriter::Model m;
    m.bones = {
        {"a", 7, 9, {}, {0.0f, 1.0f, 0.0f, 0.0f}}, {"b", 9, -1, {}, {1, 0, 0, 0}}, {"c", 9, 42, {}, {}}};
    ASSERT_TRUE(Read(PolWriter::Write(m)));
    sealengine::CSQT sqt;
    // Starts at a value that is no valid answer here, so a parent that was never written would be
    // noticed.
    int parent = 5;
    std::string name;
    ASSERT_TRUE(m_pol.GetBone(0, sqt, parent, name));
    EXPECT_EQ(parent, 1);
    EXPECT_EQ(name, "a");
    EXPECT_EQ(sqt.m_rotation.x, 1.0f);  // stored w first
    EXPECT_EQ(sqt.m_rotation.w, 0.0f);
    ASSERT_TRUE(m_pol.GetBone(2, sqt, parent, name));
    EXPECT_EQ(parent, -1);
    EXPECT_FALSE(m_pol.GetBone(3, sqt, parent, name));
    EXPECT_EQ(m_pol.FindBoneById(9), 1);  // the first of two
    EXPECT_EQ(m_pol.FindBoneById(8), -1);
}

// A vertex without weights is fine in a model without bones but makes the whole file fail once
// there is a bone.
TEST_F(PolDataTest, VerticesWithoutWeightsFailOnlyWithBones) {
    PolWriter::Model m;
    PolWriter::Object o;
    o.name = "Hand";
    o.vertices = {{0, 0, 0, {}, {}}, {0, 0, 0, {}, {}}};
    m.objects = {o};
    EXPECT_TRUE(Read(PolWriter::Write(m)));
    EXPECT_TRUE(sealengine::g_errorQueue.empty());

    // Adding one bone is the only change, so the failure comes from the missing weights alone.
    // Both vertices lack them, yet one message is queued, naming the object.
    m.bones = {{"root", 1, -1, {}, {1, 0, 0, 0}}};
    EXPECT_FALSE(Read(PolWriter::Write(m)));
    ASSERT_EQ(sealengine::g_errorQueue.size(), 1u);
    EXPECT_EQ(
        sealengine::g_errorQueue[0],
        common::SJ("ボーンが存在するPOLデータにおいて、ボーン関連づけが存在しない頂点が含まれていました\n\n"
                   "オブジェクト名 = [Hand]"));
    // The first read left one object in m_pol, so this shows that a failed read clears it.
    EXPECT_EQ(m_pol.GetObjectCount(), 0);
}

// Takes a good model, damages one thing per case and expects a refusal with a single debug text
// that gives the reason and the offset.
TEST_F(PolDataTest, DamagedFilesFailWithOneDebugLine) {
    auto base = [] {
        PolWriter::Model m;
        m.version = 3;
        m.objects = {FullObject(3)};
        m.bones = {{"root", 10, -1, {}, {1, 0, 0, 0}}, {"b", 11, 10, {}, {1, 0, 0, 0}}};
        return m;
    };
    // Wraps the material levels - 1 times, so the nesting is exactly as deep as asked: 33 must be
    // refused, 32 must be read.
    auto deep = [](int levels) {
        PolWriter::Model m;
        m.version = 4;
        PolWriter::Material leaf{"m", 0, {}, {}, {}};
        for (int i = 1; i < levels; ++i) {
            PolWriter::Material parent{"m", 0, {}, {leaf}, {}};
            leaf = parent;
        }
        m.materials = {leaf};
        return m;
    };
    struct Case {
        const char* name;
        Bytes bytes;
        const char* reason;
    };
    std::vector<Case> cases;
    // Each change works on a fresh base model, so exactly one thing is wrong in each of these
    // files.
    auto with = [&](const char* name, const char* reason, auto change) {
        PolWriter::Model m = base();
        change(m);
        cases.push_back({name, PolWriter::Write(m), reason});
    };
    with("bad magic", "magic", [](PolWriter::Model& m) { m.magic = "POM"; });
    with("version 6", "version", [](PolWriter::Model& m) { m.version = 6; });
    with("object marker 1", "marker", [](PolWriter::Model& m) { m.objects[0].marker = 1; });
    // The index cases use the first value past the end: vertex 3 of 3, UV 5 of 5 in the joined
    // table, and colour, alpha or extra 2 of 2. A check that is off by one would let them through.
    with("vertex index", "vertex index", [](PolWriter::Model& m) { m.objects[0].faces[0].vertex[2] = 3; });
    with("negative vertex index", "vertex index",
         [](PolWriter::Model& m) { m.objects[0].faces[0].vertex[0] = -1; });
    with("UV index", "UV index", [](PolWriter::Model& m) { m.objects[0].faces[0].uv[0][1] = 5; });
    with("third-set UV index", "UV index", [](PolWriter::Model& m) { m.objects[0].faces[0].uv[2][1] = 5; });
    with("colour index", "colour index", [](PolWriter::Model& m) { m.objects[0].faces[0].colour[1] = 2; });
    with("alpha index", "alpha index", [](PolWriter::Model& m) { m.objects[0].faces[0].alpha[0] = 2; });
    with("extra index", "extra-byte index", [](PolWriter::Model& m) { m.objects[0].faces[0].extra[2] = 2; });
    with("negative weight count", "negative",
         [](PolWriter::Model& m) { m.objects[0].vertices[0].weightCount = -1; });
    with("negative UV count", "negative", [](PolWriter::Model& m) { m.objects[0].uvCount1 = -1; });
    with("negative colour count", "negative", [](PolWriter::Model& m) { m.objects[0].colourCount = -1; });
    with("negative alpha count", "negative", [](PolWriter::Model& m) { m.objects[0].alphaCount = -1; });
    with("negative extra count", "negative", [](PolWriter::Model& m) { m.objects[0].extraCount = -1; });
    // A count is compared with the bytes that are left before anything is read for it, so a huge
    // one cannot cause a huge allocation.
    with("huge vertex count", "count larger",
         [](PolWriter::Model& m) { m.objects[0].vertexCount = 0x7FFFFFFF; });
    with("huge face count", "count larger", [](PolWriter::Model& m) { m.objects[0].faceCount = 1000; });
    with("huge bone count", "count larger", [](PolWriter::Model& m) { m.boneCount = 0x10000000; });
    with("huge material count", "count larger", [](PolWriter::Model& m) { m.materialCount = 0x7FFFFFFF; });
    {
        // The trailing block exists only before version 2, so the object is rebuilt to match
        // version 1.
        PolWriter::Model m = base();
        m.version = 1;
        m.objects = {FullObject(1)};
        m.objects[0].trailingOne = 2;
        cases.push_back({"trailing block without 1", PolWriter::Write(m), "trailing block"});
        // Put back to the accepted value, so that the next case gets past this check and fails on
        // the marker.
        m.objects[0].trailingOne = 1;
        m.objects[0].trailingMarker = 5;
        cases.push_back({"trailing marker 5", PolWriter::Write(m), "trailing entry"});
    }
    cases.push_back({"33 nested levels", PolWriter::Write(deep(33)), "deeper than 32"});

    // Every cut of a good file is refused as a short read.
    const Bytes good = PolWriter::Write(base());
    // The whole file has to read, or the refusals of its shortened copies would prove nothing.
    ASSERT_TRUE(Read(good));
    for (std::size_t cut = 0; cut < good.size(); ++cut)
        cases.push_back({"cut", Bytes(good.begin(), good.begin() + cut), cut < 4 ? "ends" : ""});

    for (const Case& c : cases) {
        // The cuts share one name, so the size tells which of them failed.
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.bytes.size()));
        m_recorder.ClearRecorded();
        EXPECT_FALSE(Read(c.bytes));
        EXPECT_EQ(m_pol.GetObjectCount(), 0);
        const auto debug = m_recorder.RecordedDebugTexts();
        // Stops the test here if the count is wrong, because the checks below use the first text.
        ASSERT_EQ(debug.size(), 1u);
        EXPECT_NE(debug[0].find(c.reason), std::string::npos) << debug[0];
        EXPECT_NE(debug[0].find("at offset"), std::string::npos) << debug[0];
    }
    // Damage to the structure stays out of the error queue, unlike the missing weights in the test
    // before.
    EXPECT_TRUE(sealengine::g_errorQueue.empty());
    m_recorder.ClearRecorded();
    EXPECT_TRUE(Read(PolWriter::Write(deep(32))));
}

}  // namespace
