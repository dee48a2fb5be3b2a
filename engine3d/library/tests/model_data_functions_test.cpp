/*
 * Calls library functions by number through the fixture's Call, CallInt and CallFloat, and checks
 * model, bone, shape, line and effect data. A test makes instances with NewInstance, passes
 * kPlugin and the instance number as the first cells, then compares the result cell, the ref
 * arguments and sometimes the engine object reached through At. Ref arguments start with a marker
 * value, so a refused call can be seen to have written nothing. Many steps depend on earlier ones
 * in the same test, since setters, removals and saves change the state that later lines read. The
 * last test needs no instance and calls the sum function directly.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine3d/library/motion_model_data_helpers.h"
#include "engine3d/library/tests/motion_model_data_fixture.h"
#include "engine3d/resources/effects/particle_effect.h"
#include "engine3d/scene/seal_engine_module.h"
#include "testing/scoped_file_size_limit.h"

namespace motionmodeltest {
namespace {

using sealengine::CInstance;

std::string ReadText(const char* path) {
    // The path is relative, so the tests must run from the directory that holds engine3d.
    std::ifstream file(path, std::ios::binary);
    // A non-fatal check, because gtest's ASSERT macros work only in functions returning void.
    // After a failed open the function goes on and returns an empty string.
    EXPECT_TRUE(file.good()) << path;
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// Every file below the folder with its bytes.
std::map<std::string, std::string> Files(const std::filesystem::path& folder) {
    // A map ordered by path makes two snapshots comparable with ==, whatever order the directory
    // iterator delivers the entries in.
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        // Directories are left out, so a snapshot does not notice a new empty folder.
        if (!entry.is_regular_file())
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        files[entry.path().string()] = std::string((std::istreambuf_iterator<char>(in)), {});
    }
    return files;
}

// Adds two helpers for calls that answer through three float refs. BonePosition expects success
// itself, while Refs3 leaves the judgement to the test.
class ModelDataFunctionsTest : public MotionModelFixture {
protected:
    // Passes a point in the bone's own space through call 107 and returns the three floats it
    // writes. A result other than 1 is reported as a failure, but the test carries on with
    // whatever the refs hold.
    math::Vector3 BonePosition(int instance, int bone, const math::Vector3& point) {
        float x = 0, y = 0, z = 0;
        EXPECT_EQ(Call(107, {I(kPlugin), I(instance), I(bone), F(point.x), F(point.y), F(point.z), P(&x), P(&y),
                             P(&z)}),
                  1u);
        return {x, y, z};
    }
    // Reads three floats through refs and keeps the result cell in last. Getting -9, -9, -9 back
    // together with last at 0 means the call refused and left its refs alone.
    std::array<float, 3> Refs3(int function, int instance, int index) {
        std::array<float, 3> v = {-9, -9, -9};
        last = Call(function, {I(kPlugin), I(instance), I(index), P(&v[0]), P(&v[1]), P(&v[2])});
        return v;
    }
    // Result cell of the latest Refs3 call. The next Refs3 overwrites it, so check it straight
    // after the call it belongs to.
    HLLCell last = 0;
};

TEST_F(ModelDataFunctionsTest, ModelQueries) {
    const int stage = NewInstance(CInstance::kModel, "Model\\Stage");
    const int figure = NewInstance(CInstance::kSkinnedModel, "Model\\Figure");
    const int bare = NewInstance(CInstance::kModel);
    struct Case {
        const char* what;
        int function;
        int instance;
        int index;  // -100: the number takes none
        std::int32_t result;
    };
    // With a bad index or no model, the two mesh material queries (140, 141) answer -1, because 0
    // is a real answer there: mesh 1 has sub-material 0. The counts and the alpha flag answer 0
    // instead.
    const Case cases[] = {
        {"materials", 78, stage, -100, 3},
        {"bone records", 103, figure, -100, 4},
        {"no bone records", 103, stage, -100, 0},
        {"triangles", 135, stage, -100, 16},
        {"vertices", 136, stage, -100, 16},
        {"normals", 137, stage, -100, 32},
        {"meshes", 138, stage, -100, 3},
        {"mesh material", 140, stage, 1, 1},
        {"mesh sub-material", 141, stage, 1, 0},
        {"mesh material out of range", 140, stage, 3, -1},
        {"mesh sub-material out of range", 141, stage, -1, -1},
        {"mesh triangles", 142, stage, 0, 12},
        {"mesh triangles out of range", 142, stage, 3, 0},
        {"mesh alpha", 143, stage, 1, 1},
        {"mesh not alpha", 143, stage, 2, 0},
        {"mesh alpha out of range", 143, stage, 3, 0},
        // stone 16 x 8 (shared by two materials, counted once) and moss 4 x 4.
        {"texture memory", 144, stage, -100, (16 * 8 + 4 * 4) * 6},
        {"no model: materials", 78, bare, -100, 0},
        {"no model: triangles", 135, bare, -100, 0},
        {"no model: texture memory", 144, bare, -100, 0},
        {"no model: mesh material", 140, bare, 0, -1},
    };
    for (const Case& c : cases) {
        std::vector<HLLCell> arguments = {I(kPlugin), I(c.instance)};
        // The marker is -100 and not -1, since -1 is itself tested as an index out of range.
        if (c.index != -100)
            arguments.push_back(I(c.index));
        EXPECT_EQ(CallInt(c.function, arguments), c.result) << c.what;
    }

    // Names through ref strings; an index out of range leaves the string.
    struct NameCase {
        const char* what;
        int function;
        int instance;
        int index;
        HLLCell result;
        const char* name;
    };
    const NameCase names[] = {
        {"first material", 79, stage, 0, 1, "Stone"},
        {"last material", 79, stage, 2, 1, "Slate"},
        {"material count", 79, stage, 3, 0, "-"},
        {"material -1", 79, stage, -1, 0, "-"},
        {"bone record", 104, figure, 3, 1, "Tail"},
        {"bone record out of range", 104, figure, 4, 0, "-"},
        {"mesh", 139, stage, 1, 1, "Pane(alpha)"},
        {"mesh out of range", 139, stage, 3, 0, "-"},
        {"no model", 79, bare, 0, 0, "-"},
    };
    for (const NameCase& c : names) {
        // A fresh "-" for each case, so a name left by the previous case cannot pass for this
        // one's.
        Text name("-");
        EXPECT_EQ(Call(c.function, {I(kPlugin), I(c.instance), I(c.index), S(name)}), c.result) << c.what;
        EXPECT_EQ(name.Value(), c.name) << c.what;
    }
    // For a root the parent is -1, which is a valid answer, so only the result cell tells success
    // from refusal. Bone 3 gives 1 and parent 0, bone 0 gives 1 and parent -1, and bone 4 gives 0.
    std::int32_t parent = 99;
    EXPECT_EQ(Call(105, {I(kPlugin), I(figure), I(3), P(&parent)}), 1u);
    EXPECT_EQ(parent, 0);
    EXPECT_EQ(Call(105, {I(kPlugin), I(figure), I(0), P(&parent)}), 1u);
    EXPECT_EQ(parent, -1);
    // Back to the marker, as the refused call below must be seen to leave the ref unchanged.
    parent = 99;
    EXPECT_EQ(Call(105, {I(kPlugin), I(figure), I(4), P(&parent)}), 0u);
    EXPECT_EQ(parent, 99);

    // The height mesh "Ground" lies at y 2 over x and z 0 to 10.
    struct HeightCase {
        float x, z;
        HLLCell found;
        float y;
    };
    // Two points inside the square and two outside, one past the x edge and one past the z edge. A
    // miss answers 0 and leaves y at -9, so a caller must look at the result before using y.
    for (const HeightCase& c : {HeightCase{5, 5, 1, 2.0f}, HeightCase{0.5f, 9.5f, 1, 2.0f},
                                HeightCase{-1, 5, 0, -9.0f}, HeightCase{5, 11, 0, -9.0f}}) {
        float y = -9.0f;
        EXPECT_EQ(Call(147, {I(kPlugin), I(stage), F(c.x), F(c.z), P(&y)}), c.found) << c.x << ", " << c.z;
        EXPECT_FLOAT_EQ(y, c.y);
    }
    float y = -9.0f;
    EXPECT_EQ(Call(147, {I(kPlugin), I(figure), F(5), F(5), P(&y)}), 0u);  // no height mesh
}

TEST_F(ModelDataFunctionsTest, ReportsEqualTheCheckedInTexts) {
    const int stage = NewInstance(CInstance::kModel, "Model\\Stage");
    const int bare = NewInstance(CInstance::kModel);
    struct Case {
        int function;
        int instance;
        std::string expected;
    };
    const Case cases[] = {
        {145, stage, ReadText("engine3d/library/tests/stage_model_report.txt")},
        {146, stage, ReadText("engine3d/library/tests/stage_material_report.txt")},
        {145, bare, ""},
        {146, bare, ""},
    };
    for (const Case& c : cases) {
        // Starting from "old" shows that the report replaces the text: for the instance without a
        // model the string must end up empty, not unchanged.
        Text text("old");
        // The result cell is the caller's.
        EXPECT_EQ(Call(c.function, {I(kPlugin), I(c.instance), S(text)}), kUntouched);
        EXPECT_EQ(text.Value(), c.expected) << c.function;
    }
}

TEST_F(ModelDataFunctionsTest, BoneSettingsAndShapes) {
    const int n = NewInstance(CInstance::kSkinnedModel, "Model\\Figure");
    const HLLCell p = I(kPlugin), i = I(n);
    // The ".bone" file's values first.
    EXPECT_EQ(Call(109, {p, i, I(1)}), 0u);
    // Getters 119, 120 and 121 pair with setters 116, 117 and 118, which are tried on another bone
    // further down.
    EXPECT_EQ(CallFloat(119, {p, i, I(1)}), 1.0f);
    EXPECT_EQ(CallFloat(120, {p, i, I(1)}), 0.5f);
    EXPECT_EQ(CallFloat(121, {p, i, I(1)}), 0.2f);
    EXPECT_EQ(Refs3(112, n, 1), (std::array<float, 3>{-180, -180, -180}));

    // The flag goes in as 5 and is read back as 1, so callers get 0 or 1 and not the number they
    // passed.
    EXPECT_EQ(Call(110, {p, i, I(1), 5}), 1u);
    EXPECT_EQ(Call(109, {p, i, I(1)}), 1u);
    EXPECT_EQ(Call(114, {p, i, I(1), F(-10), F(-20), F(-30)}), 1u);
    EXPECT_EQ(Call(115, {p, i, I(1), F(10), F(20), F(30)}), 1u);
    // 112 reads what 114 set and 113 what 115 set. Different numbers in each component would
    // expose swapped axes or a mix-up of the two triples.
    EXPECT_EQ(Refs3(112, n, 1), (std::array<float, 3>{-10, -20, -30}));
    EXPECT_EQ(Refs3(113, n, 1), (std::array<float, 3>{10, 20, 30}));
    struct ValueCase {
        int set, get;
        float value;
    };
    // The values are exact in binary floating point, so comparing them with EXPECT_EQ is sound.
    // Bone 3 is the last of the four, which makes 4 the first number outside.
    for (const ValueCase& c : {ValueCase{116, 119, 2.5f}, ValueCase{117, 120, 0.75f}, ValueCase{118, 121, 0.125f}}) {
        EXPECT_EQ(Call(c.set, {p, i, I(3), F(c.value)}), 1u) << c.set;
        EXPECT_EQ(CallFloat(c.get, {p, i, I(3)}), c.value) << c.get;
        // Bones outside the skeleton: refused, nothing changes.
        for (const int bone : {-1, 4}) {
            EXPECT_EQ(Call(c.set, {p, i, I(bone), F(9.0f)}), 0u) << c.set << " " << bone;
            // A getter has no separate sign of failure: a bone outside the skeleton reads as 0,
            // the same as a stored 0.
            EXPECT_EQ(CallFloat(c.get, {p, i, I(bone)}), 0.0f) << c.get << " " << bone;
        }
    }
    for (const int function : {111, 112, 113}) {
        EXPECT_EQ(Refs3(function, n, 4), (std::array<float, 3>{-9, -9, -9})) << function;
        EXPECT_EQ(last, 0u) << function;
    }
    // The local rotation as Euler degrees: 30 degrees about Y.
    const float half = 15.0f * 3.14159265f / 180.0f;
    // A rotation quaternion holds the sine and cosine of half the angle, hence 15 degrees here: y
    // is about 0.259 and w about 0.966. Writing the bone's local rotation directly gives the Euler
    // reading a known input without playing a motion.
    At(n).GetSkeleton().GetBones()[2].m_local.m_rotation = {0.0f, std::sin(half), 0.0f, std::cos(half)};
    const std::array<float, 3> angles = Refs3(111, n, 2);
    EXPECT_EQ(last, 1u);
    EXPECT_NEAR(angles[0], 0.0f, 1e-3);
    EXPECT_NEAR(angles[1], 30.0f, 1e-3);
    EXPECT_NEAR(angles[2], 0.0f, 1e-3);

    // Shapes: the file's sphere and capsule, then one added and set.
    EXPECT_EQ(CallInt(122, {p, i}), 2);
    EXPECT_EQ(Call(133, {p, i}), 1u);
    EXPECT_EQ(CallInt(122, {p, i}), 3);
    // A new shape goes to the end of the list, here number 2, and starts as type 0 on bone -1 with
    // radius 0.
    EXPECT_EQ(CallInt(123, {p, i, I(2)}), 0);
    EXPECT_EQ(CallInt(127, {p, i, I(2)}), -1);
    EXPECT_EQ(CallFloat(126, {p, i, I(2)}), 0.0f);
    // Each setter has its getter: type 128 and 123, first point 129 and 124, second point 130 and
    // 125, radius 131 and 126, bone 132 and 127.
    EXPECT_EQ(Call(128, {p, i, I(2), I(1)}), 1u);
    EXPECT_EQ(Call(129, {p, i, I(2), F(1), F(2), F(3)}), 1u);
    EXPECT_EQ(Call(130, {p, i, I(2), F(4), F(5), F(6)}), 1u);
    EXPECT_EQ(Call(131, {p, i, I(2), F(0.75f)}), 1u);
    EXPECT_EQ(Call(132, {p, i, I(2), I(3)}), 1u);
    EXPECT_EQ(Refs3(124, n, 2), (std::array<float, 3>{1, 2, 3}));
    EXPECT_EQ(Refs3(125, n, 2), (std::array<float, 3>{4, 5, 6}));

    // Removing shape 0 renumbers the others down by one; removing the last
    // shifts nothing; a number outside the list is refused.
    EXPECT_EQ(Call(134, {p, i, I(0)}), 1u);
    struct ShapeCase {
        int shape, type, bone;
        float radius;
    };
    // After the removal the file's capsule has moved from 1 to 0 and the added shape from 2 to 1.
    // Number 2 is now outside the list, so it reads as type -1, bone -1 and radius 0.
    for (const ShapeCase& c : {ShapeCase{0, 1, 2, 0.2f}, ShapeCase{1, 1, 3, 0.75f}, ShapeCase{2, -1, -1, 0.0f}}) {
        EXPECT_EQ(CallInt(123, {p, i, I(c.shape)}), c.type) << c.shape;
        EXPECT_EQ(CallInt(127, {p, i, I(c.shape)}), c.bone) << c.shape;
        EXPECT_EQ(CallFloat(126, {p, i, I(c.shape)}), c.radius) << c.shape;
    }
    // The second point moved down with its capsule, so whole shapes shift and not just the fields
    // checked in the loop.
    EXPECT_EQ(Refs3(125, n, 0), (std::array<float, 3>{0, 0.3f, 0}));
    EXPECT_EQ(Refs3(124, n, 2), (std::array<float, 3>{-9, -9, -9}));
    EXPECT_EQ(last, 0u);
    EXPECT_EQ(Call(134, {p, i, I(1)}), 1u);
    // The same call again: with one shape left, number 1 no longer exists and is refused. The
    // setter below is refused for the same reason.
    EXPECT_EQ(Call(134, {p, i, I(1)}), 0u);
    EXPECT_EQ(Call(131, {p, i, I(1), F(1)}), 0u);
    EXPECT_EQ(CallInt(122, {p, i}), 1);
    EXPECT_EQ(CallInt(127, {p, i, I(0)}), 2);
}

// Twelve lines a bone: the diamond a quarter along the bone, its corners
// joined to the origin and to the tip, in the bone's colour.
TEST_F(ModelDataFunctionsTest, BoneLinesFollowTheBonePositions) {
    const int figure = NewInstance(CInstance::kSkinnedModel, "Model\\Figure");
    const int lines = NewInstance(CInstance::kLines);
    const int stage = NewInstance(CInstance::kModel, "Model\\Stage");
    const int bare = NewInstance(CInstance::kModel);
    Text walk("Walk");
    ASSERT_EQ(Call(58, {I(kPlugin), I(figure), S(walk)}), 1u);
    // A position and a yaw away from zero matter here. If the drawn lines and call 107 treated the
    // instance's placement differently, the comparison below would fail, whereas at the origin
    // both could agree by chance.
    At(figure).SetPosition(1, 2, 3);
    At(figure).m_yaw = 30;
    // No bone matrices before the first model step: the point comes back as given.
    const math::Vector3 given = BonePosition(figure, 1, {0.5f, -2, 4});
    EXPECT_EQ((std::array<float, 3>{given.x, given.y, given.z}), (std::array<float, 3>{0.5f, -2, 4}));
    // The update fills the bone matrices. It has to run before the lines are made and before
    // BonePosition is used for the expected points.
    ASSERT_TRUE(sealengine::GetModule()->UpdateModels());
    ASSERT_EQ(At(figure).GetBoneMatrices().size(), 4u);

    // One line is put in beforehand, so the count of 48 (4 bones times 12) also shows that call
    // 163 replaces the old content; keeping it would give 49.
    ASSERT_EQ(Call(149, {I(kPlugin), I(lines), F(0), F(0), F(0), I(1), F(1), F(1), F(1), I(2)}), 1u);
    ASSERT_EQ(Call(163, {I(kPlugin), I(lines), I(figure), I(1), I(3)}), 1u);
    // A reference to the live list, not a copy. The loop below reads it before the later calls on
    // the same instance change it.
    const std::vector<sealengine::CLine>& drawn = At(lines).GetLines();
    ASSERT_EQ(drawn.size(), 48u);
    // Root's last child is Tail; Bone2 and Tail are leaves.
    const int childOf[4] = {3, 2, -1, -1};
    // Bones 1 and 3 were passed as the marked ones and get colours of their own; bones 0 and 2
    // share the plain one.
    const std::uint32_t colours[4] = {0xC0C0C0u, 0x0000C0u, 0xC0C0C0u, 0xFF0000u};
    const auto minus = [](const math::Vector3& a, const math::Vector3& b) {
        return math::Vector3{a.x - b.x, a.y - b.y, a.z - b.z};
    };
    const auto length = [](const math::Vector3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); };
    for (int bone = 0; bone < 4; ++bone) {
        SCOPED_TRACE(bone);
        const math::Vector3 o = BonePosition(figure, bone, {0, 0, 0});
        // The bone is as long as the distance from its origin to that of its chosen child. A leaf
        // has no child to measure to, so it gets a fixed 0.1.
        const float l = childOf[bone] < 0 ? 0.1f : length(minus(BonePosition(figure, childOf[bone], {0, 0, 0}), o));
        // The tip lies at that length along the bone's own x axis. It is not taken from the
        // child's origin, which may lie in another direction.
        const math::Vector3 t = BonePosition(figure, bone, {l, 0, 0});
        const math::Vector3 toTip = minus(t, o);
        // A quarter of the way from origin to tip is the centre of the diamond: for a leaf of 0.1
        // that is 0.025 from the origin.
        const math::Vector3 q{o.x + toTip.x / 4, o.y + toTip.y / 4, o.z + toTip.z / 4};
        // Subtracting the transformed origin removes the translation and leaves the direction of
        // the bone's y axis; w does the same for z.
        math::Vector3 u = minus(BonePosition(figure, bone, {0, 1, 0}), o);
        math::Vector3 w = minus(BonePosition(figure, bone, {0, 0, 1}), o);
        const float lu = length(u), lw = length(w);
        // Dividing by the length and multiplying by 0.01 puts the corners 0.01 from the centre,
        // whatever the bone's length or scale.
        u = {u.x / lu * 0.01f, u.y / lu * 0.01f, u.z / lu * 0.01f};
        w = {w.x / lw * 0.01f, w.y / lw * 0.01f, w.z / lw * 0.01f};
        const math::Vector3 up{q.x + u.x, q.y + u.y, q.z + u.z}, un{q.x - u.x, q.y - u.y, q.z - u.z};
        const math::Vector3 wp{q.x + w.x, q.y + w.y, q.z + w.z}, wn{q.x - w.x, q.y - w.y, q.z - w.z};
        const std::pair<math::Vector3, math::Vector3> expected[12] = {
            {up, wp}, {up, wn}, {un, wp}, {un, wn}, {o, up}, {o, un}, {o, wp}, {o, wn}, {t, up}, {t, un}, {t, wp}, {t, wn},
        };
        for (int k = 0; k < 12; ++k) {
            const sealengine::CLine& line = drawn[static_cast<std::size_t>(bone * 12 + k)];
            const sealengine::CPoint ends[2] = {line.m_start, line.m_end};
            const math::Vector3 want[2] = {expected[k].first, expected[k].second};
            for (int e = 0; e < 2; ++e) {
                EXPECT_NEAR(ends[e].m_x, want[e].x, 1e-4) << k;
                EXPECT_NEAR(ends[e].m_y, want[e].y, 1e-4) << k;
                EXPECT_NEAR(ends[e].m_z, want[e].z, 1e-4) << k;
                EXPECT_EQ(ends[e].m_colour, colours[bone]) << k;
            }
        }
    }
    // The leaf's tip is 0.1 from its origin.
    EXPECT_NEAR(length(minus(BonePosition(figure, 2, {0.1f, 0, 0}), BonePosition(figure, 2, {0, 0, 0}))), 0.1f,
                1e-5);

    // A model without bone records only empties the lines; no model refuses.
    EXPECT_EQ(Call(163, {I(kPlugin), I(lines), I(stage), I(0), I(0)}), 1u);
    EXPECT_TRUE(At(lines).GetLines().empty());
    // The list is filled again so that the refusal below can be seen to keep it: without a model
    // the line stays, whereas the model without bone records emptied the list.
    ASSERT_EQ(Call(149, {I(kPlugin), I(lines), F(0), F(0), F(0), I(1), F(1), F(1), F(1), I(2)}), 1u);
    EXPECT_EQ(Call(163, {I(kPlugin), I(lines), I(bare), I(0), I(0)}), 0u);
    EXPECT_EQ(At(lines).GetLines().size(), 1u);
}

TEST_F(ModelDataFunctionsTest, LinesAndShapeLines) {
    const int figure = NewInstance(CInstance::kSkinnedModel, "Model\\Figure");
    const int lines = NewInstance(CInstance::kLines);
    const HLLCell p = I(kPlugin), l = I(lines);
    EXPECT_EQ(Call(149, {p, l, F(1), F(2), F(3), I(0x102030), F(4), F(5), F(6), I(0x405060)}), 1u);
    ASSERT_EQ(At(lines).GetLines().size(), 1u);
    // Refers to an element inside the list, so it must not be read once call 148 has emptied it.
    const sealengine::CLine& line = At(lines).GetLines()[0];
    EXPECT_EQ((std::vector<float>{line.m_start.m_x, line.m_start.m_y, line.m_start.m_z,
                                  line.m_end.m_x, line.m_end.m_y, line.m_end.m_z}),
              (std::vector<float>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(line.m_start.m_colour, 0x102030u);
    EXPECT_EQ(line.m_end.m_colour, 0x405060u);
    EXPECT_EQ(Call(148, {p, l}), 1u);
    EXPECT_TRUE(At(lines).GetLines().empty());

    // The sphere (three circles of 20) and the capsule (two spheres and four
    // sides) replace what the lines held; the marked shapes take their colours.
    EXPECT_EQ(Call(149, {p, l, F(1), F(2), F(3), I(0), F(4), F(5), F(6), I(0)}), 1u);
    // Shapes 1 and 0 are the marked ones, so both shapes of the figure are drawn in a marking
    // colour.
    EXPECT_EQ(Call(164, {p, l, I(figure), I(1), I(0)}), 1u);
    const std::vector<sealengine::CLine>& drawn = At(lines).GetLines();
    // The sphere gives 3 * 20 = 60 lines, the capsule 2 * 60 + 4 = 124, together 184. The line
    // added before would make it 185 if it had been kept.
    ASSERT_EQ(drawn.size(), 60u + 124u);
    EXPECT_EQ(drawn.front().m_start.m_colour, 0x00FFFF40u);
    EXPECT_EQ(drawn.back().m_start.m_colour, 0x0040FFFFu);
    // A model instance without shapes leaves no lines.
    const int stage = NewInstance(CInstance::kModel, "Model\\Stage");
    // Unlike the bone lines, having nothing to draw counts as success here: the result is 1 and
    // the old lines are gone.
    EXPECT_EQ(Call(164, {p, l, I(stage), I(-1), I(-1)}), 1u);
    EXPECT_TRUE(At(lines).GetLines().empty());
}

// While a job still builds the model and its skeleton, the model counts as
// missing, and the shape lines of its skeleton are none yet.
TEST_F(ModelDataFunctionsTest, AModelStillLoadingCountsAsMissing) {
    // Created without a model name, so that background loading can be switched on before Load is
    // called.
    const int figure = NewInstance(CInstance::kSkinnedModel);
    const int lines = NewInstance(CInstance::kLines);
    const HLLCell p = I(kPlugin), i = I(figure);
    At(figure).SetBackground(true);
    // A line to be cleared, so the empty list checked during loading is the work of call 164 and
    // not the starting state.
    At(lines).AddLine({0, 0, 0}, 0, {1, 1, 1}, 0);
    // The gate is reset and its job queued before Load, so the model's own job has to wait behind
    // it. Queued the other way round, the model could be finished before the checks below run.
    m_gate.Reset();
    Scene().GetWorkerThreads()->AddJob(new scenetest::GateJob(&m_gate));
    ASSERT_TRUE(At(figure).Load("Model\\Figure"));
    // Guards the checks that follow: if the model were already built, they would be testing the
    // wrong state.
    ASSERT_TRUE(At(figure).IsPolyDataLoading());
    EXPECT_EQ(CallInt(103, {p, i}), 0);
    EXPECT_EQ(CallInt(122, {p, i}), 0);
    // Changes are refused too while loading, so a setting made this early is not kept for later
    // and has to be repeated.
    EXPECT_EQ(Call(110, {p, i, I(1), 1}), 0u);
    EXPECT_EQ(Call(163, {p, I(lines), i, I(0), I(0)}), 0u);
    // The two drawing calls differ while loading: bone lines (163) refuse with 0, shape lines
    // (164) answer 1 and empty the list.
    EXPECT_EQ(Call(164, {p, I(lines), i, I(0), I(0)}), 1u);
    EXPECT_TRUE(At(lines).GetLines().empty());
    OpenGate();
    // Opening the gate only lets the jobs run. Without waiting for them, the checks below would
    // race with the loading.
    Scene().GetWorkerThreads()->WaitIdle();
    EXPECT_EQ(CallInt(103, {p, i}), 4);
    EXPECT_EQ(CallInt(122, {p, i}), 2);
    EXPECT_EQ(Call(164, {p, I(lines), i, I(0), I(0)}), 1u);
    EXPECT_EQ(At(lines).GetLines().size(), 60u + 124u);
}

TEST_F(ModelDataFunctionsTest, EffectFrameRange) {
    const int spark = NewInstance(CInstance::kEffect, "Fx\\Spark");
    const int empty = NewInstance(CInstance::kEffect, "Fx\\Empty");
    const int none = NewInstance(CInstance::kEffect);
    struct Case {
        int instance;
        HLLCell result;
        std::int32_t start, end;
    };
    // Spark's emitters run from frame 10 to 40 plus 50 frames of life.
    for (const Case& c : {Case{spark, 1, 10, 90}, Case{empty, 1, 0, 0}, Case{none, 0, -5, -5}}) {
        // The marker -5 separates two cases: an effect without frames answers 1 and writes 0 and
        // 0, while an instance with no effect answers 0 and leaves both refs at -5.
        std::int32_t start = -5, end = -5;
        EXPECT_EQ(Call(166, {I(kPlugin), I(c.instance), P(&start), P(&end)}), c.result) << c.instance;
        EXPECT_EQ(start, c.start);
        EXPECT_EQ(end, c.end);
    }
}

// The ".bone" file and the effect file are written inside the game folder,
// whole or not at all, and read back.
TEST_F(ModelDataFunctionsTest, SavedFilesReadBack) {
    // The folders of a game in the making; the files themselves come from the archive.
    std::filesystem::create_directories(m_folder.Host("Model/Figure"));
    std::filesystem::create_directories(m_folder.Host("Fx/Spark"));
    const int figure = NewInstance(CInstance::kSkinnedModel, "Model\\Figure");
    const HLLCell p = I(kPlugin), i = I(figure);
    // The edits touch a flag, a value, a triple and the shape list, so the file read back below
    // has to carry each of these kinds.
    ASSERT_EQ(Call(110, {p, i, I(2), 1}), 1u);
    ASSERT_EQ(Call(116, {p, i, I(2), F(3.5f)}), 1u);
    ASSERT_EQ(Call(114, {p, i, I(2), F(-45), F(-15), F(0)}), 1u);
    ASSERT_EQ(Call(133, {p, i}), 1u);
    ASSERT_EQ(Call(131, {p, i, I(2), F(0.4f)}), 1u);
    ASSERT_EQ(Call(132, {p, i, I(2), I(3)}), 1u);
    // Removing shape 0 after setting up shape 2 means the file must hold the renumbered list: the
    // capsule as 0 and the new shape as 1, two in all.
    ASSERT_EQ(Call(134, {p, i, I(0)}), 1u);
    EXPECT_EQ(Call(108, {p, i}), 1u);
    ASSERT_TRUE(m_folder.Exists("Model/Figure/Figure.pol.bone"));
    // Keeps the bytes of the good file as the reference for the failed write further down.
    const std::string written = GameFile("Model/Figure/Figure.pol.bone");

    // In debug mode the loose file wins over the archive's.
    const int again = NewInstance(CInstance::kSkinnedModel, "Model\\Figure");
    const HLLCell a = I(again);
    EXPECT_EQ(Call(109, {p, a, I(2)}), 1u);
    EXPECT_EQ(CallFloat(119, {p, a, I(2)}), 3.5f);
    EXPECT_EQ(Refs3(112, again, 2), (std::array<float, 3>{-45, -15, 0}));
    EXPECT_EQ(CallInt(122, {p, a}), 2);
    EXPECT_EQ(CallInt(123, {p, a, I(0)}), 1);
    EXPECT_EQ(CallInt(127, {p, a, I(1)}), 3);
    EXPECT_EQ(CallFloat(126, {p, a, I(1)}), 0.4f);

    // A write that fails part-way keeps the old file.
    ASSERT_EQ(Call(133, {p, a}), 1u);
    {
        // The instance has gained one more shape just before, so its data differ from the saved
        // file and an unchanged file really shows that nothing was replaced. The braces confine
        // the 16-byte limit to this one call, since the effect saved afterwards must succeed.
        testsupport::ScopedFileSizeLimit limit(16);
        ASSERT_TRUE(limit.Ok());
        EXPECT_EQ(Call(108, {p, a}), 0u);
    }
    EXPECT_EQ(GameFile("Model/Figure/Figure.pol.bone"), written);

    // The effect, written to its own file name, reads back equal.
    const int spark = NewInstance(CInstance::kEffect, "Fx\\Spark");
    EXPECT_EQ(Call(165, {p, I(spark)}), 1u);
    std::vector<std::uint8_t> bytes;
    // The effect serialised in memory gives the expected bytes, so the file is compared with what
    // the effect itself produces and not with a stored copy.
    ASSERT_TRUE(At(spark).GetEffect()->Write(bytes));
    const std::string effectText(bytes.begin(), bytes.end());
    EXPECT_EQ(GameFile("Fx/Spark/Spark.3de"), effectText);
    const int reread = NewInstance(CInstance::kEffect, "Fx\\Spark");
    std::vector<std::uint8_t> rereadBytes;
    ASSERT_TRUE(At(reread).GetEffect()->Write(rereadBytes));
    // Serialising the effect loaded afterwards must give the same bytes, which shows that a round
    // of saving and loading loses nothing that Write puts out.
    EXPECT_EQ(rereadBytes, bytes);
    {
        testsupport::ScopedFileSizeLimit limit(8);
        ASSERT_TRUE(limit.Ok());
        EXPECT_EQ(Call(165, {p, I(reread)}), 0u);
    }
    EXPECT_EQ(GameFile("Fx/Spark/Spark.3de"), effectText);
    // Without an effect nothing is written.
    EXPECT_EQ(Call(165, {p, I(NewInstance(CInstance::kEffect))}), 0u);
}

// Names that would leave the game folder write nothing and answer false.
TEST_F(ModelDataFunctionsTest, WritesStayInsideTheGameFolder) {
    // The parent of the game folder is where "..\\x" would end up, so it is checked separately
    // below; the snapshot covers just the game folder.
    const std::filesystem::path root = std::filesystem::path(m_folder.Host()).parent_path();
    const auto before = Files(m_folder.Host());
    for (const char* name : {"..\\x", "C:\\x", "\\x"}) {
        SCOPED_TRACE(name);
        const int model = NewInstance(CInstance::kSkinnedModel, name);
        const int effect = NewInstance(CInstance::kEffect, name);
        // Both instances must really hold data. Otherwise the zeros below could come from a
        // missing model or effect and would say nothing about the name.
        ASSERT_NE(At(model).GetPolyData(), nullptr);
        ASSERT_NE(At(effect).GetEffect(), nullptr);
        EXPECT_EQ(Call(108, {I(kPlugin), I(model)}), 0u);
        EXPECT_EQ(Call(165, {I(kPlugin), I(effect)}), 0u);
    }
    // Compares paths and contents, so an existing file that was overwritten would show up as well
    // as a new one.
    EXPECT_EQ(Files(m_folder.Host()), before);
    EXPECT_FALSE(std::filesystem::exists(root / "x" / "x.pol.bone"));
    EXPECT_FALSE(std::filesystem::exists(root / "x" / "x.3de"));
}

TEST(TextureMemorySum, StopsAtTheEndOfTheIntRange) {
    struct Case {
        std::vector<std::pair<int, int>> sizes;
        int total;
    };
    // Six bytes a pixel: (128 + 16) * 6 = 864. The third case reaches 2013265920 and still fits,
    // while two textures of 16384 squared need 3221225472 and stop at INT_MAX. With 18919 squared
    // the pixel count 357928561 fits an int and only the multiplication by 6, giving 2147571366,
    // goes past the end. The last case adds a texture after the limit is reached, and the total
    // must stay there and not wrap.
    const Case cases[] = {
        {{}, 0},
        {{{16, 8}, {4, 4}}, 864},
        {{{16384, 16384}, {8192, 8192}}, 2013265920},
        {{{16384, 16384}, {16384, 16384}}, INT_MAX},
        {{{18919, 18919}}, INT_MAX},
        {{{16384, 16384}, {16384, 16384}, {16, 16}}, INT_MAX},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sealengine::librarycall::TextureMemorySum(c.sizes), c.total) << c.sizes.size();
}

}  // namespace
}  // namespace motionmodeltest
