/*
 * Tests CSealModel: its default and reset values, its saved image, and the conversion between
 * screen points and world space that picking rests on. SetUp gives m_model the resource manager
 * and resets it. For the image tests FillModel moves the saved fields off their defaults, and Save
 * and Load pass a model through bytes that can be compared, cut or altered. The picking tests
 * compare PickInstance with a ray worked out by hand, using Plate, which has a height grid, and
 * Floor, which has none.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <map>

#include "engine3d/groundwork/light_param_list.h"
#include "engine3d/scene/model/seal_model.h"
#include "engine3d/scene/tests/scene_fixture.h"
#include "foundation/files/file_image_analyser.h"

namespace {

using sealengine::CSealModel;
using scenetest::Bytes;

class SealModelTest : public scenetest::SceneFixture {
protected:
    // "Plate": a 10 x 10 square at y 0 centred on the origin, its height
    // grid on.
    std::vector<testsupport::CQDRWriter::Entry> ExtraEntries() override {
        using Entry = testsupport::CQDRWriter::Entry;
        // The sizes are multiples of kInch, so the loaded plate spans -5 to 5 world units in x and
        // z, the bounds the last picking test relies on.
        scenetest::Pol::Model plate;
        plate.objects = {scenetest::Square("Plate", -5 * scenetest::kInch, -5 * scenetest::kInch,
                                           10 * scenetest::kInch, 0)};
        // HeightDetection gives the plate its height grid. Without it a pick would have nothing to
        // meet, as with Floor in the last test.
        return {Entry("Plate\\Plate.pol", scenetest::Pol::Write(plate), 0),
                Entry("Plate\\Plate.opr", scenetest::Text("Mesh = \"Plate\" HeightDetection = true"))};
    }
    void SetUp() override {
        SceneFixture::SetUp();
        m_model = std::make_unique<CSealModel>(&m_workers);
        // Needed before an instance can load a model. Some models below go without a manager,
        // which works because their images hold no loaded instance.
        m_model->SetResourceManager(m_manager.get());
        ASSERT_TRUE(m_model->Reset());
    }
    void TearDown() override {
        // The model points to the manager and the workers, so it has to go before the base fixture
        // takes those down.
        m_model.reset();
        SceneFixture::TearDown();
    }
    static Bytes Save(const CSealModel& model) {
        fileimage::CFileImageMaker maker;
        EXPECT_TRUE(model.Save(maker));
        return maker.GetVector();
    }
    // Passes the result on unchecked, since the tests with cut or altered images expect false.
    bool Load(CSealModel& model, const Bytes& bytes) {
        fileimage::CFileImageAnalyser analyser(bytes);
        return model.Load(analyser);
    }

    // Every saved field away from its default and from the others.
    void FillModel(CSealModel& m) {
        // Turned off before the instance is added, so that Floor is completely loaded when the
        // model is saved.
        m.m_instances.SetBackground(false);
        sealengine::CInstance* floor = m.m_instances.GetInstance(m.m_instances.Add(&m.m_ground));
        floor->SetType(1);
        ASSERT_TRUE(floor->Load("Floor"));
        m.m_camera = {};
        m.m_camera.m_x = 1;
        m.m_camera.m_y = 2;
        m.m_camera.m_z = 3;
        m.m_camera.m_angleY = 4;
        m.m_camera.m_angleX = 5;
        m.m_dofOn = true;
        // The camera took 1 to 5, and from here each use of v takes the next number. If Load mixed
        // up two of these fields, the second save would therefore give other bytes.
        float v = 6;
        for (float& f : m.m_dofValues)
            f = v++;
        m.m_shadowMode = 9;
        m.m_shadowSplitMode = 10;
        for (float* list : {m.m_sceneVector1, m.m_shadowLightDirection, m.m_sceneVector2, m.m_sceneVector3})
            for (int i = 0; i < 3; ++i)
                list[i] = v++;
        m.m_sceneValue1 = v++;
        m.m_shadowBias = v++;
        m.m_shadowMapSizeShift = 3;
        // The lists get 1, 2 and 3 elements, so that their saved counts differ too. Elements in
        // braces are evaluated left to right, which makes several v++ in one list well ordered.
        m.m_splitValuesA = {v++};
        m.m_splitValuesB = {v++, v++};
        m.m_splitDistances = {v++, v++, v++};
        m.m_shadowValue = v++;
        m.m_fogLevel = 11;
        m.m_sceneValues23[0] = v++;
        m.m_sceneValues23[1] = v++;
        for (float& f : m.m_sceneColour)
            f = v++;
        m.m_softFogEdgeDistance = v++;
        m.m_edgeValue1 = v++;
        m.m_edgeValue2 = v++;
        for (float& f : m.m_edgeColour)
            f = v++;
        m.m_projection.Setup(320, 240, 2, 90, 50);
        m.m_viewport[0] = 12;
        m.m_viewport[1] = 13;
        m.m_viewport[2] = 320;
        m.m_viewport[3] = 240;
        m.m_renderMode = 3;
        // Key 1, which a new model has, is left out on purpose: a load that merged into the
        // default switches instead of replacing them would leave it behind.
        m.m_switches = {{0, 14}, {2, 15}, {7, 16}};
        // The switch values above end at 16, so the twelve fields below get 17 to 28.
        int n = 17;
        for (int* i : {&m.m_bumpMode, &m.m_sceneSwitches[0], &m.m_sceneSwitches[1], &m.m_sceneSwitches[2],
                       &m.m_fogSwitch, &m.m_specularLevel, &m.m_lightMapLevel, &m.m_softFogEdgeLevel, &m.m_aoMode,
                       &m.m_sceneSwitch4, &m.m_textureReductionLevel, &m.m_textureFilteringQuality})
            *i = n++;
        m.GetLightParams()->Values()[3] = v++;
        m.m_sceneList1 = {v++, v++, v++, v++, v++};
        // Three entries where a new model has 16, so that a load has to shrink the list. Entry 0
        // is set by name, entry 2 by CG number, and entry 1 is filled in whole.
        m.m_backCGs.m_entries.resize(3);
        ASSERT_TRUE(m.m_backCGs.SetName(0, "sky"));
        ASSERT_TRUE(m.m_backCGs.SetCGNumber(2, 5));
        m.m_backCGs.m_entries[1] = {"cloud", -1, 0.5f, 1, 2, 3, 4, 5, false};
        m.m_sceneList2 = {v++, v++, v++, v++, v++, v++};
    }

    std::unique_ptr<CSealModel> m_model;
};

TEST_F(SealModelTest, NewAndResetValues) {
    CSealModel model(&m_workers);
    EXPECT_EQ(model.m_switches, (std::map<int, int>{{0, 0}, {1, 1}, {2, 0}}));
    EXPECT_EQ(model.m_backCGs.m_entries.size(), 16u);
    EXPECT_EQ(model.m_splitDistances, (std::vector<float>{0.0f, 0.965f, 0.975f, 1.0f}));
    EXPECT_EQ(model.m_sceneList1.size(), 9u);
    EXPECT_FLOAT_EQ(model.m_shadowLightDirection[1], -1.0f);

    // Reset: projection and viewport as after start-up, the rest kept.
    model.m_projection.Setup(320, 240, 2, 90, 50);
    // These values are moved off their defaults to show what Reset touches. Camera, switches and
    // shadow mode keep what is set here, while the light values go back to their defaults and the
    // instance list is emptied.
    model.m_camera.m_x = 7;
    model.m_switches = {{3, 4}};
    model.m_shadowMode = 2;
    model.GetLightParams()->Values()[0] = 99.0f;
    model.m_instances.Add(&model.m_ground);
    ASSERT_TRUE(model.Reset());
    EXPECT_EQ(model.m_projection.m_width, 800);
    EXPECT_EQ(model.m_projection.m_height, 600);
    EXPECT_FLOAT_EQ(model.m_projection.m_near, 10.0f);
    EXPECT_FLOAT_EQ(model.m_projection.m_far, 70.0f);
    EXPECT_FLOAT_EQ(model.m_projection.m_angle, 45.0f);
    EXPECT_EQ(std::vector<int>(model.m_viewport, model.m_viewport + 4), (std::vector<int>{0, 0, 800, 600}));
    EXPECT_EQ(model.m_instances.GetCount(), 0);
    // A newly built list supplies the expected light values, so a change of defaults needs no
    // change here.
    sealengine::CLightParamList defaults;
    EXPECT_EQ(model.GetLightParams()->Values(), defaults.Values());
    EXPECT_FLOAT_EQ(model.m_camera.m_x, 7.0f);
    EXPECT_EQ(model.m_switches, (std::map<int, int>{{3, 4}}));
    EXPECT_EQ(model.m_shadowMode, 2);
}

TEST_F(SealModelTest, SaveLoadSaveIsByteIdenticalAndLoadReplacesTheSwitches) {
    FillModel(*m_model);
    const Bytes first = Save(*m_model);

    CSealModel again(&m_workers);
    // The image holds a loaded Floor instance, and loading it again needs the manager.
    again.SetResourceManager(m_manager.get());
    ASSERT_TRUE(again.Reset());
    ASSERT_TRUE(Load(again, first));
    // Equal bytes show that Load reads in the order in which Save writes. A field that Save left
    // out would still pass, which is why several fields are also read directly below.
    EXPECT_EQ(Save(again), first);
    EXPECT_EQ(again.m_switches, (std::map<int, int>{{0, 14}, {2, 15}, {7, 16}}));  // no default key left
    EXPECT_EQ(again.m_backCGs.m_entries.size(), 3u);
    EXPECT_EQ(again.m_backCGs.GetName(1), "cloud");
    EXPECT_EQ(again.m_backCGs.m_entries[2].m_cgNumber, 5);
    EXPECT_EQ(again.m_projection.m_width, 320);
    EXPECT_FLOAT_EQ(again.m_edgeColour[0], m_model->m_edgeColour[0]);
    EXPECT_EQ(again.m_instances.GetCount(), 1);
    EXPECT_EQ(again.m_renderMode, 3);

    // A cut image fails wherever it ends.
    for (std::size_t cut : {first.size() - 1, first.size() / 2, std::size_t{3}}) {
        // The cuts leave one byte too few, half the image, and 3 bytes, which is less than a
        // single 4-byte value.
        CSealModel cutModel(&m_workers);
        cutModel.SetResourceManager(m_manager.get());
        EXPECT_FALSE(Load(cutModel, Bytes(first.begin(), first.begin() + static_cast<long>(cut)))) << cut;
    }
}

TEST_F(SealModelTest, LoadedCameraAnglesAreBroughtIntoOneTurn) {
    struct Case {
        float saved, loaded;
    };
    // The expected angles lie from 0 up to but not including 360: -30 + 360 = 330, 725 - 720 = 5,
    // and 360 becomes 0. Taking 360 off 1e30 again and again would never end, as a float that
    // large does not change by it; the remainder from fmod is expected instead.
    for (const Case& c : {Case{-30, 330}, Case{725, 5}, Case{360, 0}, Case{1e30f, std::fmod(1e30f, 360.0f)}}) {
        m_model->m_camera.m_angleY = c.saved;
        m_model->m_camera.m_angleX = c.saved;
        CSealModel loaded(&m_workers);
        ASSERT_TRUE(Load(loaded, Save(*m_model)));
        EXPECT_FLOAT_EQ(loaded.m_camera.m_angleY, c.loaded) << c.saved;
        EXPECT_FLOAT_EQ(loaded.m_camera.m_angleX, c.loaded) << c.saved;
    }
}

// Counts that are negative or larger than the bytes left fail before the
// list or table they size is touched.
TEST_F(SealModelTest, HostileCountsFailBeforeAnythingIsResized) {
    FillModel(*m_model);
    const Bytes image = Save(*m_model);
    // Returns the position of a 4-byte count that is followed directly by the given data. The
    // count alone would not do, since a small number such as 3 can stand in several places. The
    // loop bound is written as a sum, because a subtraction from the unsigned size could wrap
    // round. If nothing matches, the test is marked as failed and 0 is returned.
    auto find = [&](std::int32_t count, const void* next, std::size_t nextSize) {
        for (std::size_t i = 0; i + 4 + nextSize <= image.size(); ++i)
            if (std::memcmp(&image[i], &count, 4) == 0 && std::memcmp(&image[i + 4], next, nextSize) == 0)
                return i;
        ADD_FAILURE() << "count " << count << " not found";
        return std::size_t{0};
    };
    // One counted list: offset is where its count stands in the image, and size reads the length
    // of the same list in a model.
    struct Block {
        const char* name;
        std::size_t offset;
        std::function<std::size_t(const CSealModel&)> size;
    };
    // The map is saved in key order and its lowest key is 0, so four zero bytes follow the count
    // of the switches.
    const std::int32_t firstSwitch = 0;
    // The counts are the list lengths set in FillModel. Three of them are 3 and are told apart by
    // the data that follows. The text sky is compared with its closing zero, which makes four
    // bytes.
    const Block blocks[] = {
        {"split A", find(1, &m_model->m_splitValuesA[0], 4), [](const CSealModel& m) { return m.m_splitValuesA.size(); }},
        {"split distances", find(3, &m_model->m_splitDistances[0], 4),
         [](const CSealModel& m) { return m.m_splitDistances.size(); }},
        {"switches", find(3, &firstSwitch, 4), [](const CSealModel& m) { return m.m_switches.size(); }},
        {"scene list 1", find(5, &m_model->m_sceneList1[0], 4), [](const CSealModel& m) { return m.m_sceneList1.size(); }},
        {"background CGs", find(3, "sky", 4), [](const CSealModel& m) { return m.m_backCGs.m_entries.size(); }},
        {"scene list 2", find(6, &m_model->m_sceneList2[0], 4), [](const CSealModel& m) { return m.m_sceneList2.size(); }},
    };
    for (const Block& block : blocks) {
        // The first count is negative, the second positive but far beyond the bytes that are left.
        for (std::int32_t count : {-1, 0x7FFFFFFF}) {
            Bytes bad = image;
            std::memcpy(&bad[block.offset], &count, 4);
            CSealModel loaded(&m_workers);
            loaded.SetResourceManager(m_manager.get());
            // The defaults are what a failed read must leave.
            CSealModel fresh(&m_workers);
            EXPECT_FALSE(Load(loaded, bad)) << block.name << " " << count;
            // Only the list with the altered count is compared, as lists earlier in the image may
            // already hold loaded values. For scene list 1 this means the 9 elements of a new
            // model, not the 5 from the image.
            EXPECT_EQ(block.size(loaded), block.size(fresh)) << block.name << " " << count;
        }
    }
}

TEST_F(SealModelTest, ScreenToRayAndWorldToScreenAtTheEdges) {
    CSealModel& m = *m_model;
    m.m_viewport[2] = 320;
    m.m_viewport[3] = 240;
    m.m_projection.Setup(320, 240, 10, 70, 45);
    math::Vector3 nearPoint, farPoint;
    // Valid points run from 0 to 319 in x and from 0 to 239 in y, so 320, 240 and -1 are each just
    // outside.
    EXPECT_FALSE(m.ScreenToRay(320, 10, nearPoint, farPoint));
    EXPECT_FALSE(m.ScreenToRay(10, 240, nearPoint, farPoint));
    EXPECT_FALSE(m.ScreenToRay(-1, 10, nearPoint, farPoint));
    ASSERT_TRUE(m.ScreenToRay(0, 0, nearPoint, farPoint));
    // Back through the camera: the top-left corner at depths 0 and 1.
    const math::Vector3 n = math::Vec3TransformCoord(m.m_projection.m_matrix, nearPoint);
    const math::Vector3 f = math::Vec3TransformCoord(m.m_projection.m_matrix, farPoint);
    // Screen y grows downwards and projected y upwards, so the corner 0, 0 is -1 in x and +1 in y.
    // The camera has not been moved, which is why the projection matrix alone leads back.
    EXPECT_NEAR(n.x, -1.0f, 1e-4f);
    EXPECT_NEAR(n.y, 1.0f, 1e-4f);
    EXPECT_NEAR(n.z, 0.0f, 1e-4f);
    EXPECT_NEAR(f.x, -1.0f, 1e-4f);
    EXPECT_NEAR(f.z, 1.0f, 1e-4f);

    int x = -1, y = -1;
    ASSERT_TRUE(m.WorldToScreen({0, 0, 20}, x, y));
    // A point straight ahead lands in the middle: 320 / 2 = 160 and 240 / 2 = 120.
    EXPECT_EQ(x, 160);
    EXPECT_EQ(y, 120);
    // Points that project exactly onto the edges: scaling by a power of two
    // keeps x' / w exact. The left and bottom edges are inside (the bottom
    // one clamped to the last row), the right and top ones outside.
    const float sx = m.m_projection.m_matrix.m[0][0];
    const float sy = m.m_projection.m_matrix.m[1][1];
    struct EdgeCase {
        math::Vector3 point;
        bool inside;
        int x, y;
    };
    const EdgeCase edges[] = {
        {{16.0f, 0, 16.0f * sx}, false, 0, 0},
        {{-16.0f, 0, 16.0f * sx}, true, 0, 120},
        {{0, 16.0f, 16.0f * sy}, false, 0, 0},
        {{0, -16.0f, 16.0f * sy}, true, 160, 239},
    };
    for (const EdgeCase& c : edges) {
        SCOPED_TRACE(::testing::Message() << c.point.x << " " << c.point.y << " " << c.point.z);
        const math::Vector3 projected = math::Vec3TransformCoord(m.m_projection.m_matrix, c.point);
        // Checks the premise of the case: one coordinate is 0 and the other 1 or -1. If rounding
        // moved the point off the edge, the checks below would say nothing about edges.
        ASSERT_EQ(std::fabs(projected.x) + std::fabs(projected.y), 1.0f);  // exactly on an edge
        // Set back each time, so that a result from the case before cannot pass for this one.
        x = y = -1;
        EXPECT_EQ(m.WorldToScreen(c.point, x, y), c.inside);
        if (c.inside) {
            EXPECT_EQ(x, c.x);
            EXPECT_EQ(y, c.y);
        }
    }
    // Just inside the right edge: the last column at most; beyond: refused.
    const float edge = 20.0f / m.m_projection.m_matrix.m[0][0];
    ASSERT_TRUE(m.WorldToScreen({edge * 0.99999f, 0, 20}, x, y));
    EXPECT_EQ(x, 319);
    EXPECT_FALSE(m.WorldToScreen({edge * 1.0001f, 0, 20}, x, y));
    EXPECT_FALSE(m.WorldToScreen({0, 0, -20}, x, y));  // behind the camera
}

TEST_F(SealModelTest, PickInstanceNeedsALoadedModelInTheSlot) {
    m_model->m_viewport[2] = 320;
    m_model->m_viewport[3] = 240;
    m_model->m_instances.SetBackground(false);
    const int n = m_model->m_instances.Add(&m_model->m_ground);
    m_model->m_instances.GetInstance(n)->SetType(1);
    math::Vector3 hit{1, 1, 1};
    EXPECT_FALSE(m_model->PickInstance(n, 10, 10, hit));
    // The hit point started at 1, so a 0 shows that a failed pick clears it.
    EXPECT_EQ(hit.x, 0.0f);
    // Neither n + 1 nor -1 names an instance, and x = 400 further down lies outside the viewport's
    // 320 columns.
    EXPECT_FALSE(m_model->PickInstance(n + 1, 10, 10, hit));
    EXPECT_FALSE(m_model->PickInstance(-1, 10, 10, hit));
    EXPECT_FALSE(m_model->PickInstance(n, 400, 10, hit));
}

// A pick under a screen point meets the model's height grid where the ray
// under that point crosses the plate; points whose rays miss it fail.
TEST_F(SealModelTest, PickInstanceHitsTheModelUnderTheScreenPoint) {
    CSealModel& m = *m_model;
    m.m_viewport[2] = 320;
    m.m_viewport[3] = 240;
    m.m_projection.Setup(320, 240, 1, 100, 45);
    m.m_camera.m_y = 8;
    m.m_camera.m_z = -12;
    // The centre ray falls 30 degrees from height 8 and so meets y = 0 after 8 / tan 30 = 13.86
    // units, at z = -12 + 13.86 = 1.86, which is on the plate.
    m.m_camera.m_angleX = -30;  // looking down at the plate
    m.m_instances.SetBackground(false);
    const int plate = m.m_instances.Add(&m.m_ground);
    m.m_instances.GetInstance(plate)->SetType(1);
    ASSERT_TRUE(m.m_instances.GetInstance(plate)->Load("Plate"));
    const int floor = m.m_instances.Add(&m.m_ground);
    m.m_instances.GetInstance(floor)->SetType(1);
    ASSERT_TRUE(m.m_instances.GetInstance(floor)->Load("Floor"));  // no height grid

    struct Case {
        int x, y;
        bool hit;
    };
    // The two misses leave the plate on different sides: 318, 150 passes to the right of it and
    // 160, 2 goes over its far edge.
    const Case cases[] = {{160, 120, true}, {40, 200, true}, {270, 150, true}, {318, 150, false}, {160, 2, false}, {2, 238, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x << ", " << c.y);
        // Where the ray under the point crosses y = 0.
        math::Vector3 nearPoint, farPoint;
        ASSERT_TRUE(m.ScreenToRay(static_cast<float>(c.x), static_cast<float>(c.y), nearPoint, farPoint));
        // The share of the way from the near to the far point at which the height reaches 0. For a
        // ray that climbs from above the plate it is negative, and the test for t > 0 below sorts
        // such rays out.
        const float t = nearPoint.y / (nearPoint.y - farPoint.y);
        const math::Vector3 crossing{nearPoint.x + t * (farPoint.x - nearPoint.x), 0.0f,
                                     nearPoint.z + t * (farPoint.z - nearPoint.z)};
        // Confirms the table's hit flag by geometry first, so that a wrong entry stops the test
        // here and does not look like a failed pick.
        ASSERT_EQ(t > 0.0f && std::fabs(crossing.x) < 5.0f && std::fabs(crossing.z) < 5.0f, c.hit)
            << crossing.x << " " << crossing.z;
        math::Vector3 hit{9, 9, 9};
        EXPECT_EQ(m.PickInstance(plate, static_cast<float>(c.x), static_cast<float>(c.y), hit), c.hit);
        if (c.hit) {
            EXPECT_NEAR(hit.x, crossing.x, 1e-3f);
            EXPECT_NEAR(hit.y, 0.0f, 1e-3f);
            EXPECT_NEAR(hit.z, crossing.z, 1e-3f);
            // And back onto the screen at the same pixel.
            int px = -1, py = -1;
            ASSERT_TRUE(m.WorldToScreen(hit, px, py));
            // One pixel of play, because WorldToScreen gives whole pixels and a tiny rounding
            // error in the hit point can tip it into the next one.
            EXPECT_NEAR(px, c.x, 1);
            EXPECT_NEAR(py, c.y, 1);
        }
        // Floor is loaded but has no height grid, so picking it fails even at points where the
        // plate is hit.
        EXPECT_FALSE(m.PickInstance(floor, static_cast<float>(c.x), static_cast<float>(c.y), hit));
    }
}

}  // namespace
