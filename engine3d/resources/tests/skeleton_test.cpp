/*
 * Builds small models in memory, creates skeletons over them and checks poses, swinging bones,
 * collision shapes and the ".bone" files that hold the settings. A typical test makes the bytes
 * with BoneImage, puts them beside the model with WriteBoneFile and then calls Create, which loads
 * them through the manager. SetPose gives the skeleton its starting pose and Update advances it by
 * one time step; BuildMatrices or GetBoneWorldPosition then give the positions. The fixture keeps
 * only the latest model, so a call of Model replaces the one before.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine3d/resources/poly_data.h"
#include "engine3d/resources/resource_manager.h"
#include "engine3d/resources/skeleton.h"
#include "engine3d/resources/tests/test_images.h"
#include "engine3d/groundwork/engine_error.h"
#include "foundation/files/file_image_maker.h"
#include "platform/headless/box_recorder.h"
#include "testing/pol_writer.h"
#include "testing/temp_folder.h"

namespace {

using sealengine::CBoneCollisionShape;
using sealengine::CPolyData;
using sealengine::CSkeleton;
using sealengine::CSQT;
using Pol = testsupport::CPOLWriter;
using Bytes = std::vector<std::uint8_t>;

const math::Quaternion kIdentity{0.0f, 0.0f, 0.0f, 1.0f};

// A chain along X: every bone one unit from its parent.
std::vector<CSQT> RestPose(std::size_t count) {
    // Bone 0 keeps its default place at the origin, so in an unrotated chain bone i stands at X =
    // i.
    std::vector<CSQT> pose(count);
    for (std::size_t i = 1; i < count; ++i)
        pose[i].m_translation = {1.0f, 0.0f, 0.0f};
    return pose;
}

class SkeletonTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_folder.Ok());
        sealengine::g_errorQueue.clear();
        // Bone files lie loose in the folder, and the manager reads loose files in debug mode
        // only.
        m_debugMode.m_debug = true;
        // No graph, decoder or factory is given: these tests load plain bytes, never surfaces.
        m_manager = std::make_unique<sealengine::CResourceManager>(nullptr, nullptr, nullptr, &m_debugMode);
        ASSERT_TRUE(m_manager->OpenArchive(m_folder.SystemFolder()));
    }
    void TearDown() override {
        if (m_model)
            m_model->Release();
        sealengine::g_errorQueue.clear();
    }

    // The polygon data of a model with bones of these parents (-1: none),
    // loaded from "<name>.pol".
    CPolyData* Model(const std::vector<int>& parents, const std::string& polFile = "Model\\Model.pol") {
        Pol::Model model;
        for (std::size_t i = 0; i < parents.size(); ++i) {
            Pol::Bone bone;
            bone.name = "Bone" + std::to_string(i);
            bone.id = static_cast<std::int32_t>(i) + 1;
            // The caller counts bones from 0 and the file from id 1: {-1, 0, 1} becomes ids 1, 2,
            // 3 with parents -1, 1, 2.
            bone.parentId = parents[i] < 0 ? -1 : parents[i] + 1;
            model.bones.push_back(bone);
        }
        const Bytes bytes = Pol::Write(model);
        // The fixture owns one reference at a time. The returned pointer is borrowed, and the next
        // call gives up the reference behind it.
        if (m_model)
            m_model->Release();
        m_model = new CPolyData("Model", nullptr, nullptr);
        EXPECT_TRUE(m_model->Create(bytes.data(), bytes.size(), nullptr, 0, polFile, nullptr, nullptr));
        return m_model;
    }
    bool Create(CSkeleton& skeleton, const std::vector<int>& parents) {
        return skeleton.Create(Model(parents), m_manager.get());
    }
    // The name is that of Model's default file plus ".bone", where Create looks for it.
    void WriteBoneFile(const Bytes& bytes) { ASSERT_TRUE(m_folder.Write("Model/Model.pol.bone", bytes)); }

    testsupport::TempFolder m_folder;
    engine3dtest::FakeDebugMode m_debugMode;
    std::unique_ptr<sealengine::CResourceManager> m_manager;
    CPolyData* m_model = nullptr;
    platform::dialog::CBoxRecorder m_recorder;
};

// Sets the settings of bone i of a skeleton to swing with the given limits.
void Swing(CSkeleton& skeleton, int i, float low = -180.0f, float high = 180.0f) {
    // A reference into the skeleton's own bones, so the change takes hold at once. One pair of
    // limits, in degrees, serves the three axes.
    auto& bone = skeleton.GetBones()[i];
    bone.m_swing = true;
    bone.m_minAngle = {low, low, low};
    bone.m_maxAngle = {high, high, high};
}

// Writes a ".bone" file of the settings made by `setup` on a fresh skeleton.
Bytes BoneImage(int boneCount, const std::function<void(CSkeleton&)>& setup) {
    std::vector<int> parents(static_cast<std::size_t>(boneCount));
    for (int i = 0; i < boneCount; ++i)
        parents[static_cast<std::size_t>(i)] = i - 1;
    Pol::Model model;
    for (int i = 0; i < boneCount; ++i) {
        Pol::Bone bone;
        bone.id = i + 1;
        // Bone i has id i + 1, so parent id i names the bone before it: bone 2 has id 3 and parent
        // 2.
        bone.parentId = i == 0 ? -1 : i;
        model.bones.push_back(bone);
    }
    const Bytes bytes = Pol::Write(model);
    auto* data = new CPolyData("Image", nullptr, nullptr);
    data->Create(bytes.data(), bytes.size(), nullptr, 0, "Image.pol", nullptr, nullptr);
    CSkeleton skeleton;
    // Without a manager there is no folder to read from, so the settings start from their
    // defaults.
    skeleton.Create(data, nullptr);
    // The skeleton is used on after this, so it must not depend on the caller's reference.
    data->Release();
    setup(skeleton);
    return skeleton.MakeBoneImage();
}

TEST_F(SkeletonTest, CreateAndStepCases) {
    struct Case {
        const char* name;
        std::vector<int> parents;
        Bytes boneFile;  // empty: none
        bool created;
        std::function<void(CSkeleton&)> check;
    };
    // The first case puts a one-byte file, too short for a header, beside a model without bones:
    // had Create read it, it would have failed. The two count cases show that a file must hold
    // exactly as many bones as the model.
    const Case cases[] = {
        {"a model without bones reads no bone file",
         {},
         Bytes{'x'},
         true,
         [](CSkeleton& s) {
             EXPECT_EQ(s.GetBoneCount(), 0);
             EXPECT_EQ(s.GetBoneFilePath(), "");
         }},
        {"a missing bone file keeps the defaults; Update only applies the pose",
         {-1, 0, 1},
         {},
         true,
         [](CSkeleton& s) {
             EXPECT_EQ(s.GetBoneFilePath(), "Model\\Model.pol.bone");
             EXPECT_FALSE(s.HasSwingBones());
             std::vector<CSQT> pose = RestPose(3);
             // A unit quaternion, since 0.36 + 0.64 = 1, so it can come back unchanged and be
             // compared exactly.
             pose[2].m_rotation = {0.0f, 0.0f, 0.6f, 0.8f};
             s.Update(pose, 1.0f / 60.0f);
             EXPECT_EQ(s.GetBones()[2].m_local.m_rotation.z, 0.6f);
             EXPECT_EQ(s.GetBones()[2].m_velocity.y, 0.0f);
             // A pose of the wrong length changes nothing.
             s.Update(RestPose(2), 1.0f / 60.0f);
             EXPECT_EQ(s.GetBones()[2].m_local.m_rotation.z, 0.6f);
             // A pose must have one entry per bone. After the refusal no pose counts as set,
             // although Update has already applied one.
             EXPECT_FALSE(s.SetPose(RestPose(4)));
             EXPECT_FALSE(s.IsPoseSet());
             EXPECT_TRUE(s.SetPose(RestPose(3)));
             EXPECT_TRUE(s.IsPoseSet());
             std::vector<math::Matrix> matrices;
             s.BuildMatrices(matrices);
             ASSERT_EQ(matrices.size(), 3u);
             // Row 3 holds the translation: two offsets of 1 add up to 2.
             EXPECT_EQ(matrices[2].m[3][0], 2.0f);
             EXPECT_EQ(s.GetBoneWorldPosition(2).x, 2.0f);
             // Index 3 is one past the last bone; the answer is 0.
             EXPECT_EQ(s.GetBoneWorldPosition(3).x, 0.0f);
         }},
        {"a bone file with one bone too many", {-1, 0, 1}, BoneImage(4, [](CSkeleton&) {}), false, nullptr},
        {"a bone file with one bone too few", {-1, 0, 1}, BoneImage(2, [](CSkeleton&) {}), false, nullptr},
        {"a lone swing bone never swings",
         {-1, 0},
         BoneImage(2, [](CSkeleton& s) { Swing(s, 1); }),
         true,
         [](CSkeleton& s) {
             EXPECT_TRUE(s.HasSwingBones());
             std::vector<CSQT> pose = RestPose(2);
             pose[1].m_rotation = {0.0f, 0.0f, 0.6f, 0.8f};
             s.SetPose(pose);
             // Only the parent is moved, 3 units up: the child's world position must rise to 3
             // while its own rotation stays exactly as posed.
             pose[0].m_translation = {0.0f, 3.0f, 0.0f};
             for (int step = 0; step < 10; ++step)
                 s.Update(pose, 1.0f / 60.0f);
             EXPECT_EQ(s.GetBones()[1].m_local.m_rotation.z, 0.6f);
             EXPECT_EQ(s.GetBones()[1].m_local.m_rotation.w, 0.8f);
             // It follows its parent.
             EXPECT_NEAR(s.GetBoneWorldPosition(1).y, 3.0f, 1e-6f);
         }},
        {"limits of 0 give the identity whatever the target",
         {-1, 0, 1},
         BoneImage(3,
                   [](CSkeleton& s) {
                       // Two bones in a row swing, as a lone one would not be simulated and the
                       // limits would go untested.
                       Swing(s, 1, 0.0f, 0.0f);
                       Swing(s, 2, 0.0f, 0.0f);
                   }),
         true,
         [](CSkeleton& s) {
             std::vector<CSQT> pose = RestPose(3);
             // A turn of about 74 degrees about Z, far outside the limits, which cut each angle to
             // 0.
             pose[1].m_rotation = pose[2].m_rotation = {0.0f, 0.0f, 0.6f, 0.8f};
             s.SetPose(pose);
             s.Update(pose, 1.0f / 60.0f);
             const auto& q = s.GetBones()[1].m_local.m_rotation;
             EXPECT_EQ(q.x, 0.0f);
             EXPECT_EQ(q.y, 0.0f);
             EXPECT_EQ(q.z, 0.0f);
             EXPECT_EQ(q.w, 1.0f);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the file of the case before, which would otherwise be loaded here too.
        std::filesystem::remove(m_folder.Host("Model/Model.pol.bone"));
        if (!c.boneFile.empty())
            WriteBoneFile(c.boneFile);
        CSkeleton skeleton;
        EXPECT_EQ(Create(skeleton, c.parents), c.created);
        if (c.check)
            c.check(skeleton);
    }

    // No polygon data, or parents that loop.
    CSkeleton skeleton;
    EXPECT_FALSE(skeleton.Create(nullptr, m_manager.get()));
    // In {1, 0} the two bones are each other's parent, and in {0} the bone is its own.
    EXPECT_FALSE(Create(skeleton, {1, 0}));
    EXPECT_FALSE(Create(skeleton, {0}));
    EXPECT_TRUE(sealengine::g_errorQueue.empty());
}

TEST_F(SkeletonTest, TouchingSpheresMoveTheFirstBoneAndDampTheSwingBones) {
    // Bones 0 -> 1 -> 2 along X, bones 1 and 2 swinging, bone 2 at the
    // origin (where the previous positions of a new skeleton lie); bone 3 a
    // second root at the origin. Shape 0 sits on bone 2, shape 1 on bone 3
    // just under it.
    auto run = [this](float factor, bool shapes) {
        WriteBoneFile(BoneImage(4, [&](CSkeleton& s) {
            Swing(s, 1);
            Swing(s, 2);
            for (int i = 0; i < 4; ++i)
                s.GetBones()[i].m_collisionFactor = factor;
            if (!shapes)
                return;
            CBoneCollisionShape first, second;
            first.m_bone = 2;
            first.m_radius = 0.25f;
            second.m_bone = 3;
            // The centres are 0.3 apart and the radii add up to 0.5, so the spheres overlap by
            // 0.2, with bone 2 on the upper side.
            second.m_pointA = {0.0f, -0.3f, 0.0f};
            second.m_radius = 0.25f;
            s.GetShapes().Add(first);
            s.GetShapes().Add(second);
        }));
        auto skeleton = std::make_unique<CSkeleton>();
        EXPECT_TRUE(Create(*skeleton, {-1, 0, 1, -1}));
        EXPECT_EQ(skeleton->GetShapes().GetCount(), shapes ? 2 : 0);
        std::vector<CSQT> pose = RestPose(4);
        pose[0].m_translation = {-2.0f, 0.0f, 0.0f};
        pose[3].m_translation = {0.0f, 0.0f, 0.0f};
        skeleton->SetPose(pose);
        skeleton->Update(pose, 1.0f / 60.0f);
        return skeleton;
    };
    // Plain against damped shows the effect of the shapes, damped against undamped that of the
    // factor.
    const auto plain = run(0.2f, false);
    const auto damped = run(0.2f, true);
    const auto undamped = run(1.0f, true);
    const auto& bones = damped->GetBones();
    EXPECT_TRUE(bones[2].m_collided);
    EXPECT_TRUE(bones[3].m_collided);
    EXPECT_FALSE(bones[1].m_collided);
    EXPECT_FALSE(plain->GetBones()[2].m_collided);
    // Only the first shape's bone moved: bone 3 keeps its pose, bone 2 was
    // pushed up from where gravity alone put it.
    EXPECT_EQ(bones[3].m_local.m_translation.x, 0.0f);
    EXPECT_GT(damped->GetBoneWorldPosition(2).y, plain->GetBoneWorldPosition(2).y);
    // The swing bones that collided leave with their velocity times the factor.
    EXPECT_NE(undamped->GetBones()[2].m_velocity.y, 0.0f);
    // The two runs differ only in the factor, 0.2 against 1.0, so after one step the velocities
    // stand in that ratio. The check above keeps two zeros from passing for it.
    EXPECT_NEAR(bones[2].m_velocity.y, 0.2f * undamped->GetBones()[2].m_velocity.y, 1e-5f);
    EXPECT_NEAR(bones[2].m_velocity.x, 0.2f * undamped->GetBones()[2].m_velocity.x, 1e-5f);
}

TEST_F(SkeletonTest, SwingingChainUnderGravity) {
    const float low = -40.0f, high = 30.0f;
    WriteBoneFile(BoneImage(4, [&](CSkeleton& s) {
        Swing(s, 2, low, high);
        Swing(s, 3, low, high);
    }));
    auto run = [&](std::vector<math::Matrix>& trace) {
        CSkeleton skeleton;
        EXPECT_TRUE(Create(skeleton, {-1, 0, 1, 2}));
        // The end of the chain rests at the origin, where a new skeleton's
        // previous positions lie.
        std::vector<CSQT> pose = RestPose(4);
        pose[0].m_translation = {-3.0f, 0.0f, 0.0f};
        skeleton.SetPose(pose);
        std::vector<math::Matrix> matrices;
        // 120 steps of 1/60 are two seconds; the trace gains four matrices per step, 480 in all.
        for (int step = 0; step < 120; ++step) {
            skeleton.Update(pose, 1.0f / 60.0f);
            skeleton.BuildMatrices(matrices);
            trace.insert(trace.end(), matrices.begin(), matrices.end());
            for (const auto& bone : skeleton.GetBones().Bones()) {
                for (float v : {bone.m_velocity.x, bone.m_velocity.y, bone.m_velocity.z,
                                bone.m_local.m_rotation.x, bone.m_local.m_rotation.w})
                    ASSERT_TRUE(std::isfinite(v)) << step;
                // Bones that do not swing take their pose as given, so the limits do not apply to
                // them.
                if (!bone.m_swing)
                    continue;
                const math::Vector3 angles = math::QuaternionToEulerDegrees(bone.m_local.m_rotation);
                for (float a : {angles.x, angles.y, angles.z}) {
                    // Going from quaternion to degrees rounds, hence the margin of 0.01 on both
                    // limits.
                    EXPECT_GE(a, low - 0.01f) << step;
                    EXPECT_LE(a, high + 0.01f) << step;
                }
            }
        }
        for (const auto& m : matrices)
            for (const auto& row : m.m)
                for (float v : row)
                    EXPECT_TRUE(std::isfinite(v));
        // The end of the chain sags.
        EXPECT_LT(skeleton.GetBoneWorldPosition(3).y, -0.05f);
        EXPECT_NEAR(skeleton.GetBoneWorldPosition(1).y, 0.0f, 1e-6f);

        // A step of 0 (or not a number) applies the pose only.
        const auto before2 = skeleton.GetBones()[2].m_local.m_rotation;
        const auto before3 = skeleton.GetBones()[3].m_local.m_rotation;
        // NAN is included because it fails every ordered comparison: a test such as dt <= 0 alone
        // would let it through.
        for (float dt : {0.0f, -0.5f, NAN}) {
            skeleton.Update(pose, dt);
            // Compared bit by bit, so even a repeated rounding of the rotation would show.
            EXPECT_EQ(std::memcmp(&skeleton.GetBones()[2].m_local.m_rotation, &before2, sizeof before2), 0);
            EXPECT_EQ(std::memcmp(&skeleton.GetBones()[3].m_local.m_rotation, &before3, sizeof before3), 0);
        }
    };
    std::vector<math::Matrix> first, second;
    run(first);
    run(second);
    ASSERT_EQ(first.size(), second.size());
    // The same input must give the same bits, so the simulation may not depend on time, chance or
    // what an earlier skeleton left behind.
    EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(math::Matrix)), 0);
}

TEST_F(SkeletonTest, BoneFilesWrittenAndReadBack) {
    CSkeleton skeleton;
    ASSERT_TRUE(Create(skeleton, {-1, 0, 1}));
    Swing(skeleton, 2, -10.0f, 20.0f);
    // Bone 1 does not swing, yet its limits and weights must still be saved. Distinct values would
    // show two fields being swapped.
    auto& bone1 = skeleton.GetBones()[1];
    bone1.m_minAngle = {-1.0f, -2.0f, -3.0f};
    bone1.m_maxAngle = {4.0f, 5.0f, 6.0f};
    bone1.m_damping = 0.75f;
    bone1.m_mass = 2.5f;
    bone1.m_collisionFactor = 0.125f;
    CBoneCollisionShape capsule;
    capsule.m_shapeType = 1;
    capsule.m_pointA = {1.0f, 2.0f, 3.0f};
    capsule.m_pointB = {4.0f, 5.0f, 6.0f};
    capsule.m_radius = 0.5f;
    capsule.m_bone = 2;
    capsule.m_indices = {7, 3, 7, -1, 3};  // the reader sorts and drops repeats
    skeleton.GetShapes().Add(capsule);
    skeleton.GetShapes().Add(CBoneCollisionShape());
    ASSERT_TRUE(m_folder.Write("Model/Model.pol", std::string("pol")));
    ASSERT_TRUE(skeleton.WriteBoneFile());
    const std::string written = m_folder.Read("Model/Model.pol.bone");
    // Header of 12, three bones of 40, a shape count of 4, two shapes of 40 and five indices of 4:
    // 236 bytes.
    EXPECT_EQ(written.size(), 12u + 3 * 40 + 4 + 2 * 40 + 5 * 4);
    // The length is given because the tag contains a zero byte, at which a plain literal would
    // end.
    EXPECT_EQ(written.compare(0, 4, std::string("BON\0", 4)), 0);

    CSkeleton loaded;
    ASSERT_TRUE(Create(loaded, {-1, 0, 1}));
    EXPECT_TRUE(loaded.HasSwingBones());
    // Reading reduced the indices 7, 3, 7, -1, 3 to -1, 3, 7; two fewer at 4 bytes each make 8
    // bytes less.
    EXPECT_EQ(loaded.MakeBoneImage().size(), written.size() - 8);
    for (int i = 0; i < 3; ++i) {
        const auto& a = skeleton.GetBones()[i];
        const auto& b = loaded.GetBones()[i];
        EXPECT_EQ(a.m_swing, b.m_swing);
        EXPECT_EQ(std::memcmp(&a.m_minAngle, &b.m_minAngle, sizeof a.m_minAngle), 0);
        EXPECT_EQ(std::memcmp(&a.m_maxAngle, &b.m_maxAngle, sizeof a.m_maxAngle), 0);
        EXPECT_EQ(a.m_damping, b.m_damping);
        EXPECT_EQ(a.m_mass, b.m_mass);
        EXPECT_EQ(a.m_collisionFactor, b.m_collisionFactor);
    }
    ASSERT_EQ(loaded.GetShapes().GetCount(), 2);
    const auto& shape = loaded.GetShapes()[0];
    EXPECT_EQ(shape.m_shapeType, 1);
    EXPECT_EQ(shape.m_pointB.y, 5.0f);
    EXPECT_EQ(shape.m_radius, 0.5f);
    EXPECT_EQ(shape.m_bone, 2);
    EXPECT_EQ(shape.m_indices, (std::vector<std::int32_t>{-1, 3, 7}));
    EXPECT_EQ(loaded.GetShapes()[1].m_bone, -1);

    // Names that would leave the game folder write nothing.
    for (const char* name :
         {"..\\Out\\Out.pol", "C:\\Out\\Out.pol", "\\Out\\Out.pol", "Model\\..\\..\\Out.pol"}) {
        SCOPED_TRACE(name);
        // The names climb out at once, carry a drive, start at the root or climb out from within a
        // folder. Create accepts such a model; only the writing is refused.
        Model({-1}, name);
        CSkeleton outside;
        ASSERT_TRUE(outside.Create(m_model, m_manager.get()));
        EXPECT_FALSE(outside.WriteBoneFile());
    }
    // The places one level above the game folder where the first and the last name would have
    // landed.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(m_folder.Host()).parent_path() / "Out"));
    EXPECT_FALSE(
        std::filesystem::exists(std::filesystem::path(m_folder.Host()).parent_path() / "Out.pol.bone"));
    EXPECT_EQ(m_folder.HostNames(), std::vector<std::string>{"Model"});
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_folder.Host("Model")), {}), 2);
    // A skeleton that never learnt its game folder writes nothing either.
    CSkeleton unplaced;
    ASSERT_TRUE(unplaced.Create(Model({-1}), nullptr));
    EXPECT_FALSE(unplaced.WriteBoneFile());
}

TEST_F(SkeletonTest, DamagedBoneFilesFailKeepingWhatWasRead) {
    // Three bones with mass 3 and one shape with three indices; mass 3 marks a bone the file has
    // reached, since the default is 1.
    const Bytes good = BoneImage(3, [](CSkeleton& s) {
        for (int i = 0; i < 3; ++i) {
            Swing(s, i, -5.0f, 5.0f);
            s.GetBones()[i].m_mass = 3.0f;
        }
        CBoneCollisionShape shape;
        shape.m_radius = 2.0f;
        shape.m_indices = {1, 2, 3};
        s.GetShapes().Add(shape);
    });
    auto replaced = [&good](std::size_t offset, std::int32_t value) {
        Bytes bytes = good;
        std::memcpy(bytes.data() + offset, &value, 4);
        return bytes;
    };
    auto cut = [&good](std::size_t size) {
        return Bytes(good.begin(), good.begin() + static_cast<long>(size));
    };
    fileimage::CFileImageMaker wrongTag;
    wrongTag.WriteString("BONE");
    wrongTag.GetVector().insert(wrongTag.GetVector().end(), good.begin() + 4, good.end());
    // The offsets come to bones 12, shape count 132, shape 136 and indices 176. The index count is
    // the last field of the shape record, at 172.
    const std::size_t bones = 12, shapeCount = bones + 3 * 40, shape = shapeCount + 4, indices = shape + 40;
    struct Case {
        const char* name;
        Bytes bytes;
        int bonesRead;    // bones that took the file's settings
        bool shapesKept;  // the skeleton's own shape survives
    };
    // Bones are taken over one record at a time: a cut at 72 comes after the first record, bytes
    // 12 to 51, and inside the second, so one bone is read. The skeleton's shapes are dropped once
    // the shape count has been read whole. 0x40000000 indices of 4 bytes need 2^32 bytes, which a
    // 32-bit product would turn into 0, so the count has to be checked without wrapping.
    const Case cases[] = {
        {"wrong tag", wrongTag.GetVector(), 0, true},
        {"version 1", replaced(4, 1), 0, true},
        {"bone count one off", replaced(8, 4), 0, true},
        {"cut inside the header", cut(10), 0, true},
        {"cut inside the second bone record", cut(bones + 40 + 20), 1, true},
        {"cut inside the shape count", cut(shapeCount + 2), 3, true},
        {"cut inside a shape record", cut(shape + 10), 3, false},
        {"cut inside the index values", cut(indices + 6), 3, false},
        {"an index count beyond the file", replaced(indices - 4, 0x40000000), 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(m_folder.Host("Model/Model.pol.bone"));
        CSkeleton skeleton;
        ASSERT_TRUE(Create(skeleton, {-1, 0, 1}));
        CBoneCollisionShape own;
        own.m_bone = 9;
        skeleton.GetShapes().Add(own);
        EXPECT_FALSE(skeleton.ReadBoneImage(c.bytes.data(), c.bytes.size()));
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(skeleton.GetBones()[i].m_mass, i < c.bonesRead ? 3.0f : 1.0f) << i;
        EXPECT_EQ(skeleton.GetShapes().GetCount(), c.shapesKept ? 1 : 0);
        // The same file beside the model fails Create.
        WriteBoneFile(c.bytes);
        CSkeleton created;
        EXPECT_FALSE(Create(created, {-1, 0, 1}));
    }
    // An empty file is no file.
    WriteBoneFile(Bytes());
    CSkeleton created;
    // Unlike the cut header above, which fails, zero bytes leave the defaults and let Create
    // succeed.
    EXPECT_TRUE(Create(created, {-1, 0, 1}));
    EXPECT_EQ(created.GetBones()[0].m_mass, 1.0f);
}

}  // namespace
