/*
 * Calls the numbered library functions for scene-wide settings and checks what each stores, either
 * through its paired getter or by reading the scene model's fields directly. Steps within a test
 * share one scene, so later lines often rest on values set by earlier ones. The first tests cover
 * failures, read-back, ranges and defaults on the plain fixture. The later ones pass extreme
 * numbers, and the drawing fixture also gives plug-in 0 a view in render mode 3. There a setter
 * only stores its value, and the next Prepare applies it to textures, shadow maps and targets, so
 * each check on them comes after a Prepare.
 */
#include <algorithm>
#include <cmath>

#include "engine3d/library/tests/scene_family_test_support.h"
#include "engine3d/resources/game_texture.h"
#include "engine3d/resources/game_texture_manager.h"
#include "engine3d/scene/seal_view.h"

namespace scenelibtest {
namespace {

using SceneSettingsLibraryTest = SceneLibraryTest;

// Each row gives a function number, the kinds of its arguments after the plug-in number, and the
// failure expected. As the calls further down show, i is an int, f a float, F a float reference
// and B the int reference of 182.
TEST_F(SceneSettingsLibraryTest, InvalidPluginsFailAndWriteNothing) {
    // Most functions fail with 0, but 227, 240, 241 and 253 fail with -1. That keeps a failure
    // apart from a stored 0, which 227 and 253 do return in the tests below.
    constexpr Failure Z = Failure::kZero, M = Failure::kMinusOne;
    ExpectFailures({
        {178, "i", Z},    {179, "f", Z},
        {180, "f", Z},    {181, "f", Z},
        {182, "B", Z},    {183, "F", Z},
        {184, "F", Z},    {185, "F", Z},
        {186, "fff", Z},  {187, "FFF", Z},
        {188, "f", Z},    {189, "", Z},
        {190, "i", Z},    {191, "i", Z},
        {192, "", Z},     {193, "i", Z},
        {194, "i", Z},    {195, "fff", Z},
        {196, "fff", Z},  {197, "ffffff", Z},
        {198, "if", Z},   {199, "f", Z},
        {200, "f", Z},    {201, "if", Z},
        {202, "i", Z},    {203, "if", Z},
        {204, "i", Z},    {205, "f", Z},
        {206, "f", Z},    {207, "fff", Z},
        {208, "", Z},     {209, "", Z},
        {210, "", Z},     {211, "FFF", Failure::kNoResult},
        {212, "f", Z},    {213, "", Z},
        {214, "f", Z},    {215, "", Z},
        {216, "f", Z},    {217, "", Z},
        {218, "fff", Z},  {219, "FFF", Z},
        {222, "iiii", Z}, {223, "fffff", Z},
        {226, "i", Z},    {227, "", M},
        {228, "ii", Z},   {229, "i", Z},
        {230, "i", Z},    {231, "i", Z},
        {232, "i", Z},    {233, "i", Z},
        {234, "i", Z},    {235, "i", Z},
        {236, "i", Z},    {237, "i", Z},
        {239, "i", Z},    {240, "", M},
        {241, "", M},     {242, "", Z},
        {243, "", Z},     {244, "", Z},
        {245, "", Z},     {246, "", Z},
        {247, "", Z},     {249, "", Z},
        {250, "ii", Z},   {251, "i", Z},
        {252, "", Z},     {253, "", M},
        {254, "i", Z},    {255, "i", Z},
        {260, "", Z},     {261, "i", Z},
        {262, "", Z},     {263, "i", Z},
    });
}

TEST_F(SceneSettingsLibraryTest, IntSettersReadBackThroughTheirGetters) {
    struct Case {
        int set, get, value;
    };
    // The value must come back unchanged, with no clamping or conversion to a switch: -4 stays
    // negative and 11 stays 11. All setters run on the same scene, and the checks after the loop
    // use what they left behind.
    for (const Case& c :
         {Case{202, 192, 5}, Case{204, 208, 3}, Case{230, 240, 2}, Case{231, 241, 1}, Case{232, 242, -4},
          Case{233, 243, 1}, Case{234, 244, 6}, Case{235, 245, 7}, Case{236, 246, 8}, Case{237, 247, 1},
          Case{239, 249, 9}, Case{254, 252, 2}, Case{255, 253, 0}, Case{261, 260, 11}, Case{263, 262, 12}}) {
        SCOPED_TRACE(c.set);
        EXPECT_EQ(CallInt(c.set, {0, c.value}), 1);
        EXPECT_EQ(CallInt(c.get, {0}), c.value);
    }
    // Scene switches 1 to 3 are three fields, not one.
    EXPECT_EQ(CallInt(242, {0}), -4);
    // 232 stored -4, then 261 stored 11, then 263 stored 12. With shared storage the last store
    // would show through 242 and 260 as well.
    EXPECT_EQ(CallInt(260, {0}), 11);
    // No getter: the scene model holds the split mode.
    EXPECT_EQ(CallInt(194, {0, 3}), 1);
    // Read from the model's field, since 194 is the one int setter here without a function to read
    // it back.
    EXPECT_EQ(Model().m_shadowSplitMode, 3);
}

TEST_F(SceneSettingsLibraryTest, FloatSettersReadBackThroughTheirGetters) {
    struct Case {
        int set, get;
        float value;
        // True for 183 to 185, which write the value through a reference and answer 1 for success;
        // false for getters whose result cell is the float itself.
        bool getWritesRef;
    };
    for (const Case& c :
         {Case{179, 183, 1.25f, true}, Case{180, 184, 2.5f, true}, Case{181, 185, -3.75f, true},
          Case{188, 189, 0.125f, false}, Case{205, 209, 4.5f, false}, Case{206, 210, 5.5f, false},
          Case{212, 213, 6.5f, false}, Case{214, 215, 0.75f, false}, Case{216, 217, 8.5f, false}}) {
        SCOPED_TRACE(c.set);
        EXPECT_EQ(CallInt(c.set, {0, c.value}), 1);
        if (c.getWritesRef) {
            float read = 0;
            EXPECT_EQ(CallInt(c.get, {0, &read}), 1);
            EXPECT_EQ(read, c.value);
        } else {
            EXPECT_EQ(CallFloat(c.get, {0}), c.value);
        }
    }
    // Where no getter exists, the scene model shows the store.
    EXPECT_EQ(CallInt(199, {0, 9.5f}), 1);
    EXPECT_EQ(CallInt(200, {0, 0.25f}), 1);
    EXPECT_EQ(CallInt(195, {0, 1.0f, 2.0f, 3.0f}), 1);
    // The six floats fill two vectors: 4, 5, 6 go to m_sceneVector2 and 7, 8, 9 to m_sceneVector3.
    // Six different numbers would expose a swapped or overlapping copy.
    EXPECT_EQ(CallInt(197, {0, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f, 9.0f}), 1);
    const sealengine::CSealModel& model = Model();
    EXPECT_EQ(model.m_sceneValue1, 9.5f);
    EXPECT_EQ(model.m_shadowBias, 0.25f);
    EXPECT_EQ(std::vector<float>(model.m_sceneVector1, model.m_sceneVector1 + 3),
              (std::vector<float>{1, 2, 3}));
    EXPECT_EQ(std::vector<float>(model.m_sceneVector2, model.m_sceneVector2 + 3),
              (std::vector<float>{4, 5, 6}));
    EXPECT_EQ(std::vector<float>(model.m_sceneVector3, model.m_sceneVector3 + 3),
              (std::vector<float>{7, 8, 9}));

    // Starts at -1, a value 182 gives in neither state, so reading 0 proves that the call wrote
    // the reference and that a fresh scene has the setting off.
    std::int32_t on = -1;
    EXPECT_EQ(CallInt(182, {0, &on}), 1);
    EXPECT_EQ(on, 0);
    EXPECT_EQ(CallInt(178, {0, 7}), 1);  // any non-zero value is on
    EXPECT_EQ(CallInt(182, {0, &on}), 1);
    EXPECT_EQ(on, 1);
}

TEST_F(SceneSettingsLibraryTest, VectorsAndColours) {
    float v[3] = {};
    // Two setters, one field: the last one wins.
    EXPECT_EQ(CallInt(186, {0, 1.0f, 2.0f, 3.0f}), 1);
    EXPECT_EQ(CallInt(196, {0, -4.0f, -5.0f, -6.0f}), 1);
    EXPECT_EQ(CallInt(187, {0, &v[0], &v[1], &v[2]}), 1);
    EXPECT_EQ(std::vector<float>(v, v + 3), (std::vector<float>{-4, -5, -6}));
    // 186 is called again after 196, so each of the two setters is seen to overwrite the other's
    // values.
    EXPECT_EQ(CallInt(186, {0, 0.5f, 0.25f, 0.125f}), 1);
    EXPECT_EQ(CallInt(187, {0, &v[0], &v[1], &v[2]}), 1);
    EXPECT_EQ(std::vector<float>(v, v + 3), (std::vector<float>{0.5f, 0.25f, 0.125f}));

    // The scene colour's getter has no result: the cell keeps the caller's value.
    Model().m_sceneColour[3] = 0.5f;
    EXPECT_EQ(CallInt(207, {0, 0.1f, 0.2f, 0.3f}), 1);
    EXPECT_EQ(Call(211, {0, &v[0], &v[1], &v[2]}), kUntouched);
    EXPECT_EQ(std::vector<float>(v, v + 3), (std::vector<float>{0.1f, 0.2f, 0.3f}));
    EXPECT_EQ(Model().m_sceneColour[3], 1.0f);

    // The 0.5 is planted so that a change to the fourth component shows. 218 takes three floats
    // yet also resets the fourth to 0, while 207 above sets the scene colour's fourth to 1.
    Model().m_edgeColour[3] = 0.5f;
    EXPECT_EQ(CallInt(218, {0, 0.4f, 0.5f, 0.6f}), 1);
    EXPECT_EQ(CallInt(219, {0, &v[0], &v[1], &v[2]}), 1);
    EXPECT_EQ(std::vector<float>(v, v + 3), (std::vector<float>{0.4f, 0.5f, 0.6f}));
    EXPECT_EQ(Model().m_edgeColour[3], 0.0f);
}

TEST_F(SceneSettingsLibraryTest, PerSplitListsAndTheirIndexes) {
    // A fresh scene's split distances; outside the list the nearest end.
    struct Read {
        int index;
        float value;
    };
    // The four distances are 0, 0.965, 0.975 and 1, so index -5 reads entry 0 and index 9 reads
    // entry 3.
    for (const Read& r :
         {Read{0, 0.0f}, Read{1, 0.965f}, Read{2, 0.975f}, Read{3, 1.0f}, Read{-5, 0.0f}, Read{9, 1.0f}})
        EXPECT_EQ(CallFloat(193, {0, r.index}), r.value) << r.index;

    // Set and read back; an index outside the list stores nothing.
    struct Case {
        // A get of 0 means that the read-back is skipped for that case.
        int set, get, index;
        bool inside;
    };
    for (const Case& c : {Case{198, 190, 2, true}, Case{201, 191, 3, true}, Case{203, 193, 1, true},
                          Case{198, 190, 4, false}, Case{201, 191, -1, false}, Case{203, 0, 4, false}}) {
        SCOPED_TRACE(::testing::Message() << c.set << " at " << c.index);
        // Taken anew in each round, because an earlier case may already have changed a last entry:
        // 201 stores at index 3.
        const float before[3] = {Model().m_splitValuesA[3], Model().m_splitValuesB[3],
                                 Model().m_splitDistances[3]};
        EXPECT_EQ(CallInt(c.set, {0, c.index, 0.5f}), c.inside ? 1 : 0);
        if (c.inside) {
            EXPECT_EQ(CallFloat(c.get, {0, c.index}), 0.5f);
        } else {
            if (c.get != 0) {  // 193 clamps instead
                EXPECT_EQ(CallFloat(c.get, {0, c.index}), 0.0f);
            }
            // Index 4 is one past the end. The sizes would show a list that grew to take it, and
            // the last entries would show a store clamped to the end.
            EXPECT_EQ(Model().m_splitValuesA.size(), 4u);
            EXPECT_EQ(Model().m_splitValuesB.size(), 4u);
            EXPECT_EQ(Model().m_splitDistances.size(), 4u);
            EXPECT_EQ(Model().m_splitValuesA[3], before[0]);
            EXPECT_EQ(Model().m_splitValuesB[3], before[1]);
            EXPECT_EQ(Model().m_splitDistances[3], before[2]);
        }
    }
    // With no entries there is no nearest end to clamp to, and 193 must answer 0 instead of
    // reading from the empty list.
    Model().m_splitDistances.clear();
    EXPECT_EQ(CallFloat(193, {0, 0}), 0.0f);
}

TEST_F(SceneSettingsLibraryTest, OnlyTheThreeKeyedSwitchesAndSixDebugSettingsTakeValues) {
    // A fresh scene holds 0 under key 2 and 1 under key 1.
    EXPECT_EQ(CallInt(229, {0, 2}), 0);
    EXPECT_EQ(CallInt(229, {0, 1}), 1);
    // A copy of the whole map, so that a refused key is noticed even if it was merely inserted
    // with a value of 0.
    const std::map<int, int> before = Model().m_switches;
    for (int key : {3, -1, 100})
        EXPECT_EQ(CallInt(228, {0, key, 5}), 0) << key;
    EXPECT_EQ(Model().m_switches, before);
    EXPECT_EQ(CallInt(228, {0, 2, 5}), 1);
    EXPECT_EQ(CallInt(229, {0, 2}), 5);
    // A key outside 0..2 reads 0 even when a loaded scene holds it.
    Model().m_switches[4] = 8;
    EXPECT_EQ(CallInt(229, {0, 4}), 0);
    // One of the three keys missing from the table reads 0.
    Model().m_switches.erase(1);
    // Key 1 started out as 1, so the 0 shows that a missing key does not fall back to the fresh
    // scene's value.
    EXPECT_EQ(CallInt(229, {0, 1}), 0);

    for (int index : {6, -1}) {
        EXPECT_EQ(CallInt(250, {0, index, 1}), 0) << index;
        EXPECT_EQ(CallInt(251, {0, index}), 0) << index;
    }
    // Six settings, indexes 0 to 5: the refused stores at 6 and -1 neither lengthened the list nor
    // changed an entry.
    EXPECT_EQ(Model().m_debugMode.m_settings, std::vector<int>(6, 0));
    EXPECT_EQ(CallInt(250, {0, 5, 3}), 1);
    EXPECT_EQ(CallInt(251, {0, 5}), 3);
}

TEST_F(SceneSettingsLibraryTest, ViewportProjectionAndRenderMode) {
    EXPECT_EQ(CallInt(222, {0, 10, 20, 320, 240}), 1);
    EXPECT_EQ(std::vector<int>(Model().m_viewport, Model().m_viewport + 4),
              (std::vector<int>{10, 20, 320, 240}));

    // Width and height are truncated to ints; the matrix follows all five values.
    EXPECT_EQ(CallInt(223, {0, 320.9f, 240.5f, 1.0f, 100.0f, 60.0f}), 1);
    const sealengine::CProjection& projection = Model().m_projection;
    EXPECT_EQ(projection.m_width, 320);
    EXPECT_EQ(projection.m_height, 240);
    EXPECT_EQ(projection.m_near, 1.0f);
    EXPECT_EQ(projection.m_far, 100.0f);
    EXPECT_EQ(projection.m_angle, 60.0f);
    sealengine::CProjection expected;
    // The expected matrix is built by the same Setup from the already truncated sizes, so the
    // entries can be compared exactly, without a tolerance.
    expected.Setup(320, 240, 1.0f, 100.0f, 60.0f);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ(projection.m_matrix.m[i][j], expected.m_matrix.m[i][j]) << i << ", " << j;

    EXPECT_EQ(CallInt(227, {0}), 0);
    EXPECT_EQ(CallInt(226, {0, 3}), 1);
    EXPECT_EQ(CallInt(227, {0}), 3);
    // Leaving mode 0 creates the view and enters the plug-in in m_draw under its sprite number;
    // going back to mode 0 must undo both.
    EXPECT_NE(Plugin().GetEngine().GetView(), nullptr);
    EXPECT_TRUE(m_draw.HasPlugin(Plugin().GetSpriteNumber()));
    EXPECT_EQ(CallInt(226, {0, 0}), 1);
    EXPECT_EQ(CallInt(227, {0}), 0);
    EXPECT_EQ(Plugin().GetEngine().GetView(), nullptr);
    EXPECT_FALSE(m_draw.HasPlugin(Plugin().GetSpriteNumber()));
}

TEST_F(SceneSettingsLibraryTest, EveryNumberOfTheSceneWideFamiliesTakesNullReferences) {
    // All slots 0: plug-in 0, index 0, and every string or reference null.
    std::vector<int> numbers = {157, 158, 303, 304, 305};
    for (int n = 167; n <= 263; ++n)
        numbers.push_back(n);
    for (int n = 270; n <= 288; ++n)
        numbers.push_back(n);
    for (int number : numbers) {
        // Plug-in 0 exists, so the calls are not turned away as having an invalid plug-in and can
        // reach the code that handles the null references. The function's own result is not
        // checked, only that the dispatch answers true.
        HLLCell arguments[8] = {};
        HLLCell result = kUntouched;
        EXPECT_TRUE(sealengine::HLLDispatch(number, arguments, &result)) << number;
    }
}

// ---- Hostile values a script may pass.

bool AllFinite(const math::Matrix& matrix) {
    for (const auto& row : matrix.m)
        for (float value : row)
            if (!std::isfinite(value))
                return false;
    return true;
}

TEST_F(SceneSettingsLibraryTest, ProjectionsOfNoHeightOrWildSizesStayFinite) {
    struct Case {
        float width, height, nearZ, farZ, angle;
        int storedWidth, storedHeight;
    };
    // Zero height, near equal to far, and angle 0 each give a zero divisor in an ordinary
    // perspective matrix. A plain C++ cast of NaN or 1e30 to int is undefined, so the sizes must
    // be converted with limits: NaN becomes 0, 1e30 the largest int and -1e30 the smallest.
    for (const Case& c : {Case{320, 0, 10, 70, 45, 320, 0}, Case{320, 0, 10, 70, -2, 320, 0},
                          Case{320, 240, 10, 10, 45, 320, 240}, Case{320, 240, 10, 70, 0, 320, 240},
                          Case{NAN, 240, 10, 70, 45, 0, 240}, Case{1e30f, 240, 10, 70, 45, 2147483647, 240},
                          Case{320, -1e30f, 10, 70, -1, 320, -2147483647 - 1}}) {
        SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height << ", " << c.nearZ << " to "
                                          << c.farZ << ", angle " << c.angle);
        EXPECT_EQ(CallInt(223, {0, c.width, c.height, c.nearZ, c.farZ, c.angle}), 1);
        const sealengine::CProjection& projection = Model().m_projection;
        EXPECT_EQ(projection.m_width, c.storedWidth);
        EXPECT_EQ(projection.m_height, c.storedHeight);
        EXPECT_TRUE(AllFinite(projection.m_matrix));
    }
}

// A scene the view draws: a shown background CG over a 320 x 240 viewport,
// render mode 3 on the fixture's recording device.
class SceneSettingsDrawTest : public SceneLibraryTest {
protected:
    // Mode 3 creates the view and Prepare then loads the sky texture, which the tests read without
    // preparing again. Errors and boxes are cleared last, so a test sees only the messages it
    // causes itself.
    void SetUp() override {
        SceneLibraryTest::SetUp();
        ASSERT_EQ(CallInt(222, {0, 0, 0, 320, 240}), 1);
        ASSERT_EQ(CallInt(223, {0, 320.0f, 240.0f, 10.0f, 70.0f, 45.0f}), 1);
        Model().m_backCGs.SetName(0, "sky");
        ASSERT_EQ(CallInt(226, {0, 3}), 1);
        ASSERT_TRUE(Plugin().Prepare());
        ClearErrors();
        m_recorder.ClearRecorded();
    }
    // Valid only while the render mode is not 0, since GetView returns null in mode 0.
    sealengine::CSealView& View() { return *Plugin().GetEngine().GetView(); }
    // Box texts are recorded in UTF-8.
    bool Shown(const char* text) {
        for (const std::string& shown : m_recorder.RecordedTexts())
            if (shown.find(text) != std::string::npos)
                return true;
        return false;
    }
};

TEST_F(SceneSettingsDrawTest, AReductionLevelOfFortyShrinksTexturesToOnePixel) {
    sealengine::CGameTexture* sky = View().m_backCGs.m_textures.at(0);
    ASSERT_NE(sky, nullptr);
    ASSERT_EQ(sky->GetSurface()->GetWidth(), 64);

    EXPECT_EQ(CallInt(254, {0, 40}), 1);
    EXPECT_EQ(CallInt(252, {0}), 40);
    // The setter keeps the raw 40, and this Prepare applies it to the texture already loaded. The
    // sky pointer stays in use, but its surface is fetched again for each check. The size must
    // stop at 1 x 1 and not reach 0.
    ASSERT_TRUE(Plugin().Prepare());
    EXPECT_EQ(sky->GetReductionLevel(), 40);
    EXPECT_EQ(sky->GetSurface()->GetWidth(), 1);
    EXPECT_EQ(sky->GetSurface()->GetHeight(), 1);
    EXPECT_TRUE(Plugin().Draw());

    // Back to full size: nothing of the source was lost.
    EXPECT_EQ(CallInt(254, {0, 0}), 1);
    ASSERT_TRUE(Plugin().Prepare());
    EXPECT_EQ(sky->GetSurface()->GetWidth(), 64);
    EXPECT_EQ(sky->GetSurface()->GetHeight(), 48);
}

TEST_F(SceneSettingsDrawTest, AShadowMapSizeShiftOfFortyCountsModuloThirtyTwo) {
    EXPECT_EQ(CallInt(230, {0, 1}), 1);
    EXPECT_EQ(CallInt(202, {0, 40}), 1);
    EXPECT_EQ(CallInt(192, {0}), 40);
    ASSERT_TRUE(Plugin().Prepare());
    // Without this check an empty list would let the loop below pass without testing a single map.
    ASSERT_FALSE(View().m_splitShadowMap.m_maps.empty());
    for (const sealengine::CShadowMap* map : View().m_splitShadowMap.m_maps) {
        // 40 modulo 32 is 8, and 4096 >> 8 is 16. Shifting a 32-bit int by 40 is undefined in C++,
        // so the count has to be reduced first, while 192 still reports the 40 that was stored.
        EXPECT_EQ(map->m_width, 4096 >> 8);
        EXPECT_EQ(map->m_height, 4096 >> 8);
    }
    EXPECT_TRUE(Plugin().Draw());
}

TEST_F(SceneSettingsDrawTest, HostileViewportsFailWithTheirMessageAndTheSceneRecovers) {
    // Every full-screen effect on, so that targets the viewport's size are wanted.
    ASSERT_EQ(CallInt(228, {0, 2, 1}), 1);
    ASSERT_EQ(CallInt(178, {0, 1}), 1);
    ASSERT_EQ(CallInt(237, {0, 1}), 1);
    struct Case {
        int x, y, width, height;
    };
    // An empty, a negative and an oversized viewport. 222 accepts all three and answers 1; the
    // failure comes only when Prepare tries to build the targets.
    for (const Case& c : {Case{0, 0, 0, 0}, Case{0, 0, -5, 100}, Case{0, 0, 100000, 100000}}) {
        SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height);
        // Cleared in each round, or a box left from the previous size would satisfy the checks
        // below.
        m_recorder.ClearRecorded();
        EXPECT_EQ(CallInt(222, {0, c.x, c.y, c.width, c.height}), 1);
        EXPECT_FALSE(Plugin().Prepare());
        EXPECT_TRUE(Shown("レンダーターゲットの作成に失敗しました"));
        EXPECT_TRUE(Shown("ビューのビルドに失敗しました"));
        Plugin().Draw();  // a failed draw turns drawing off for good, and must not crash
    }
    // A sound viewport builds again.
    EXPECT_EQ(CallInt(222, {0, 0, 0, 320, 240}), 1);
    m_recorder.ClearRecorded();
    // Recovery is judged by Prepare alone, without a message, because the failed draws above have
    // left drawing off.
    EXPECT_TRUE(Plugin().Prepare());
    EXPECT_TRUE(m_recorder.RecordedTexts().empty());
}

}  // namespace
}  // namespace scenelibtest
