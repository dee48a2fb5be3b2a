/*
 * Checks the text format that assigns properties to meshes, in two layers. The parser turns text
 * into an ordered list of definitions, each an identifier with typed values, and keeps none of
 * them if the text is malformed. The model layer then applies the definitions in order to a
 * selection of meshes, and stops at one it cannot use without undoing those before it. Flags taken
 * from markers in a mesh's name are checked as well. Parser messages go to a global queue that is
 * compared as a whole, so it must be empty before each run.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine3d/resources/poly_mesh.h"
#include "engine3d/resources/prp_data.h"
#include "engine3d/resources/prp_model_keys.h"
#include "engine3d/groundwork/engine_error.h"
#include "foundation/text/sjis_literal.h"

namespace {

using sealengine::CPolyMesh;
using sealengine::CPRPData;
using sealengine::CPRPValue;
using Texts = std::vector<std::string>;

class PrpTest : public ::testing::Test {
protected:
    void SetUp() override { sealengine::g_errorQueue.clear(); }
    void TearDown() override { sealengine::g_errorQueue.clear(); }
};

// Covers both comment signs, a bare value, a list of mixed kinds, an empty string and a definition
// written without spaces. A is defined twice and both stay, in text order, which makes the count
// 4; nothing is merged by name.
TEST_F(PrpTest, GrammarReadsEveryValueKind) {
    const std::string text =
        common::SJ("// comment\nA = 12 ; note\nB = (1, -2.5, word, \"文字 x\")\nA = \"\"\nC=(true)");
    CPRPData data;
    ASSERT_TRUE(data.Parse(text.data(), text.size()));
    ASSERT_EQ(data.m_definitions.size(), 4u);
    EXPECT_EQ(data.m_definitions[0].m_identifier, "A");
    // A bare value is stored as a list of one, so readers can treat both forms alike.
    ASSERT_EQ(data.m_definitions[0].m_values.size(), 1u);
    EXPECT_EQ(data.m_definitions[0].m_values[0].m_type, CPRPValue::Integer);
    EXPECT_EQ(data.m_definitions[0].m_values[0].m_integer, 12);
    const auto& b = data.m_definitions[1].m_values;
    ASSERT_EQ(b.size(), 4u);
    EXPECT_EQ(b[0].m_type, CPRPValue::Integer);
    EXPECT_EQ(b[1].m_type, CPRPValue::Real);
    EXPECT_EQ(b[1].m_real, -2.5f);
    EXPECT_TRUE(b[1].IsNumber());
    EXPECT_EQ(b[2].m_type, CPRPValue::Identifier);
    EXPECT_EQ(b[2].m_identifier, "word");
    EXPECT_FALSE(b[2].IsNumber());
    EXPECT_EQ(b[3].m_type, CPRPValue::String);
    EXPECT_EQ(b[3].m_string, common::SJ("文字 x"));
    EXPECT_EQ(data.m_definitions[2].m_values[0].m_string, "");
    // The parser has no boolean here: true arrives as an identifier, and the code that applies it
    // gives it a meaning.
    EXPECT_EQ(data.m_definitions[3].m_values[0].m_identifier, "true");

    // The same object parses again, so the empty result also shows that the four earlier
    // definitions are cleared.
    const std::string comments = "// only\n; comments\n";
    EXPECT_TRUE(data.Parse(comments.data(), comments.size()));
    EXPECT_TRUE(data.m_definitions.empty());
    EXPECT_TRUE(sealengine::g_errorQueue.empty());
}

// Each text opens with a valid A = 1, so an empty definition list proves that a late error also
// discards what was read before it.
TEST_F(PrpTest, GrammarFailuresRejectTheWholeText) {
    const std::string kDefine = common::SJ("PRP定義データ取得に失敗しました");
    struct Case {
        const char* text;
        Texts messages;
    };
    // Errors at an identifier or its equals sign leave one message. Errors in a value leave two,
    // the precise one first and then the general one for the definition.
    const Case cases[] = {
        {"A = 1\n@", {common::SJ("PRP識別子の取得に失敗しました")}},
        {"A = 1\n\"open", {common::SJ("PRP識別子の取得に失敗しました")}},
        {"A = 1\n12 = 3", {common::SJ("PRP識別子として取り扱えない文字列が現れました\n【 12 】")}},
        {"A = 1\n\"s\" = 3", {common::SJ("PRP識別子として取り扱えない文字列が現れました\n【 s 】")}},
        {"A = 1\nB 3", {common::SJ("PRP識別子の後に【 = 】がありません")}},
        {"A = 1\nB", {common::SJ("PRP識別子の後に【 = 】がありません")}},
        {"A = 1\nB =", {common::SJ("PRP値の取得に失敗しました"), kDefine}},
        {"A = 1\nB = ,", {common::SJ("PRP値の取得に失敗しました"), kDefine}},
        {"A = 1\nB = ()", {common::SJ("値リスト内のPRP値の取得に失敗しました"), kDefine}},
        {"A = 1\nB = (1,)", {common::SJ("値リスト内のPRP値の取得に失敗しました"), kDefine}},
        {"A = 1\nB = (1 2)", {common::SJ("値リスト内のPRP値の後に【 , 】がありませんでした"), kDefine}},
        {"A = 1\nB = (1", {common::SJ("値リスト内のPRP値の後に【 , 】がありませんでした"), kDefine}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        sealengine::g_errorQueue.clear();
        CPRPData data;
        EXPECT_FALSE(data.Parse(c.text, std::string(c.text).size()));
        EXPECT_TRUE(data.m_definitions.empty());
        EXPECT_EQ(sealengine::g_errorQueue, c.messages);

        // Applied to meshes, the whole text is refused and nothing changes.
        sealengine::g_errorQueue.clear();
        // DrawShadow = false is valid and comes first, yet the mesh keeps its shadow, because the
        // whole text must parse before a definition is applied. The model layer adds its own
        // message last, so a text ending in B = , leaves three.
        const std::string text = std::string("DrawShadow = false\n") + c.text;
        CPolyMesh mesh(0, 0, false, false, false);
        EXPECT_FALSE(sealengine::ApplyModelProperties(text.data(), text.size(), {&mesh}));
        EXPECT_TRUE(mesh.m_receivesShadow);
        Texts expected = c.messages;
        expected.push_back(common::SJ("PRPデータの解析に失敗しました"));
        EXPECT_EQ(sealengine::g_errorQueue, expected);
    }
}

// The list holds raw pointers in the order of the names. They stay valid while this object lives:
// growing the owning vector moves the unique_ptrs, not the meshes.
struct Meshes {
    Meshes() {
        for (const char* name : {"Body", "Body2", "Arm"}) {
            owned.push_back(std::make_unique<CPolyMesh>(0, 0, false, false, false));
            owned.back()->SetNameFlags(name);
            list.push_back(owned.back().get());
        }
    }
    std::vector<std::unique_ptr<CPolyMesh>> owned;
    std::vector<CPolyMesh*> list;
};

// The selection starts as all meshes and holds until the next Mesh or MeshPart. Mesh matches whole
// names, so Body leaves Body2 alone, while MeshPart takes both. An empty name selects all again; a
// name without a match selects none and is no error.
TEST_F(PrpTest, ModelKeysReachTheSelectedMeshes) {
    using Check = bool (*)(const CPolyMesh&);
    struct Case {
        const char* text;
        bool result;
        Check check[3];  // Body, Body2, Arm
    };
    auto shadowOff = [](const CPolyMesh& m) { return !m.m_receivesShadow; };
    auto shadowOn = [](const CPolyMesh& m) { return m.m_receivesShadow; };
    // An identifier other than the exact word means off and is no error: TRUE turns the shadow
    // off, and add, after Arm is selected, turns off the blending that Add had set on all three. A
    // string in place of a boolean is refused. SpecularColor needs three numbers. The Edge keys
    // accept even odd values and leave the checked fields alone. In the last row the shadow is
    // already off when the ZWrite list fails, and it stays off.
    const Case cases[] = {
        {"DrawShadow = false", true, {shadowOff, shadowOff, shadowOff}},
        {"DrawShadow = TRUE", true, {shadowOff, shadowOff, shadowOff}},
        {"Mesh = \"Body\" DrawShadow = false", true, {shadowOff, shadowOn, shadowOn}},
        {"MeshPart = \"Body\" DrawShadow = false", true, {shadowOff, shadowOff, shadowOn}},
        {"Mesh = \"Body\" Mesh = \"\" DrawShadow = false", true, {shadowOff, shadowOff, shadowOff}},
        {"Mesh = \"Leg\" DrawShadow = false", true, {shadowOn, shadowOn, shadowOn}},
        {"Mesh = (\"Arm\", \"Body\") DrawShadow = false", true, {shadowOn, shadowOn, shadowOff}},
        {"DrawShadow = \"true\" ", false, {shadowOn, shadowOn, shadowOn}},
        {"DrawShadow = false DrawShadow = true", true, {shadowOn, shadowOn, shadowOn}},
        {"ZWrite = false",
         true,
         {[](const CPolyMesh& m) { return !m.m_depthWrite; },
          [](const CPolyMesh& m) { return !m.m_depthWrite; },
          [](const CPolyMesh& m) { return !m.m_depthWrite; }}},
        {"Mesh = \"Arm\" SpecularColor = (1, 0.5, 0)",
         true,
         {[](const CPolyMesh& m) { return m.m_specularColour[3] == 0.0f; },
          [](const CPolyMesh& m) { return m.m_specularColour[3] == 0.0f; },
          [](const CPolyMesh& m) {
              return m.m_specularColour[0] == 1.0f && m.m_specularColour[1] == 0.5f &&
                     m.m_specularColour[2] == 0.0f && m.m_specularColour[3] == 1.0f;
          }}},
        {"Mesh = \"Arm\" SpecularColor = (1, 0.5)",
         false,
         {nullptr, nullptr, [](const CPolyMesh& m) { return m.m_specularColour[3] == 0.0f; }}},
        {"Mesh = \"Arm\" UVScroll = (0, 1)",
         true,
         {nullptr, nullptr,
          [](const CPolyMesh& m) { return m.m_uvScroll[0] == 0.0f && m.m_uvScroll[1] == 1.0f; }}},
        {"UVScroll = (0.5, 2) SpecularPower = 8 ParallaxScale = 0.25 ReliefScale = 3",
         true,
         {[](const CPolyMesh& m) {
              return m.m_uvScroll[0] == 0.5f && m.m_uvScroll[1] == 2.0f && m.m_specularPower == 8.0f &&
                     m.m_parallaxScale == 0.25f && m.m_reliefScale == 3.0f;
          },
          nullptr, nullptr}},
        {"SpecularPower = word", false, {[](const CPolyMesh& m) { return m.m_specularPower == 0.0f; }}},
        {"HeightDetection = true SkyDome = true MeshCombinable = false", true, {[](const CPolyMesh& m) {
             return m.m_heightDetection && m.m_skyDome && !m.m_mergeAllowed;
         }}},
        {"BlendMode = Add Mesh = \"Arm\" BlendMode = add",
         true,
         {[](const CPolyMesh& m) { return m.m_additiveBlend; }, nullptr,
          [](const CPolyMesh& m) { return !m.m_additiveBlend; }}},
        {"Edge = (1, 2, 3) EdgeSize = x EdgeColor = \"s\"", true, {[](const CPolyMesh& m) {
             return m.m_receivesShadow && m.m_specularColour[3] == 0.0f;
         }}},
        {"Mesh = 3", false, {shadowOn}},
        {"Mesh = \"Body\" DrawShadow = false ZWrite = (true, false)",
         false,
         {[](const CPolyMesh& m) { return !m.m_receivesShadow && m.m_depthWrite; }, shadowOn, shadowOn}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Meshes meshes;
        EXPECT_EQ(sealengine::ApplyModelProperties(c.text, std::string(c.text).size(), meshes.list),
                  c.result);
        for (int i = 0; i < 3; ++i) {
            // Rows may give fewer than three checks; the rest are null and claim nothing about
            // that mesh.
            if (c.check[i] != nullptr) {
                EXPECT_TRUE(c.check[i](*meshes.list[i])) << i;
            }
        }
        // Holds for the failing rows too: a value of the wrong kind makes the call return false
        // without a message, unlike an unknown key.
        EXPECT_TRUE(sealengine::g_errorQueue.empty());
    }
}

// An unknown key is found only while definitions are being applied, after the parse has succeeded.
// The shadow is already off, Fancy stops the run, and the ZWrite behind it is not reached.
TEST_F(PrpTest, UnknownKeyStopsAndKeepsWhatWasApplied) {
    Meshes meshes;
    const std::string text = "DrawShadow = false\nFancy = 1\nZWrite = false\n";
    EXPECT_FALSE(sealengine::ApplyModelProperties(text.data(), text.size(), meshes.list));
    EXPECT_EQ(sealengine::g_errorQueue,
              Texts{common::SJ("PRPデータに解析できない定義名【 Fancy 】が現れました")});
    EXPECT_FALSE(meshes.list[0]->m_receivesShadow);
    EXPECT_TRUE(meshes.list[0]->m_depthWrite);
}

// Markers in parentheses may stand at the start or end of a name, can be combined and are matched
// by case. The word collision must be the whole name, so collision2 does not count. Lighting is on
// unless (nolighting) clears it.
TEST_F(PrpTest, NameMarkersSetMeshFlags) {
    struct Case {
        const char* name;
        bool collision, water, lighting, noMakeShadow, alpha, env;
    };
    const Case cases[] = {
        {"collision", true, false, true, false, false, false},
        {"collision2", false, false, true, false, false, false},
        {"Collision", false, false, true, false, false, false},
        {"Sea(water)", false, true, true, false, false, false},
        {"Glass(alpha)(nolighting)", false, false, false, false, true, false},
        {"(nomakeshadow)x", false, false, true, true, false, false},
        {"Chrome(env)", false, false, true, false, false, true},
        {"Chrome(ENV)", false, false, true, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPolyMesh mesh(2, 1, true, false, true);
        mesh.SetNameFlags(c.name);
        EXPECT_EQ(mesh.m_name, c.name);
        EXPECT_EQ(mesh.m_collision, c.collision);
        EXPECT_EQ(mesh.m_water, c.water);
        EXPECT_EQ(mesh.m_lighting, c.lighting);
        EXPECT_EQ(mesh.m_noMakeShadow, c.noMakeShadow);
        EXPECT_EQ(mesh.m_alpha, c.alpha);
        EXPECT_EQ(mesh.m_env, c.env);
        // These three come from the constructor and must survive SetNameFlags.
        EXPECT_TRUE(mesh.m_sprite);
        EXPECT_TRUE(mesh.m_usesUV2);
        EXPECT_EQ(mesh.m_materialIndex, 2);
    }
}

}  // namespace
