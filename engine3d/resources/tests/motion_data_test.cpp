/*
 * Checks how key-frame motions are read, posed, blended and loaded. The tests describe a motion in
 * memory, let MotWriter turn it into bytes, feed those to CMOTData or through MakeMotion to
 * CMotionData, and compare the result with values worked out by hand or by ChainMatrices. Failures
 * show up in two places: debug texts caught by the fixture's recorder and messages in the global
 * g_errorQueue, which outlives a test. The last test writes files to a temporary folder and goes
 * through CResourceManager and CMotion instead.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine3d/resources/mot_data.h"
#include "engine3d/resources/motion.h"
#include "engine3d/resources/motion_data.h"
#include "engine3d/resources/resource_manager.h"
#include "engine3d/resources/tests/test_images.h"
#include "engine3d/groundwork/engine_error.h"
#include "foundation/text/sjis_literal.h"
#include "platform/headless/box_recorder.h"
#include "testing/mot_writer.h"
#include "testing/temp_folder.h"

namespace {

using sealengine::CMOTData;
using sealengine::CMotionData;
using sealengine::CSQT;
using MotWriter = testsupport::CMOTWriter;
using Bytes = std::vector<std::uint8_t>;

// The queue is cleared on both sides of a test: before, so that exact comparisons of its content
// start from nothing, and after, so that leftover messages do not reach other suites in the same
// program.
class MotionDataTest : public ::testing::Test {
protected:
    void SetUp() override { sealengine::g_errorQueue.clear(); }
    void TearDown() override { sealengine::g_errorQueue.clear(); }

    // Debug texts pile up here while the fixture lives, so a test that counts them per case calls
    // ClearRecorded first.
    platform::dialog::CBoxRecorder m_recorder;
};

// A NaN on either side compares false, so a pose that has turned into NaN counts as a mismatch.
bool Near(float a, float b, float tolerance = 1e-5f) {
    return std::fabs(a - b) <= tolerance;
}

void ExpectMatrixNear(const math::Matrix& a, const math::Matrix& b) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(a.m[r][c], b.m[r][c], 1e-5f) << r << "," << c;
}

// The bone matrices of a pose, local x parent x ... x root, built plainly.
std::vector<math::Matrix> ChainMatrices(const std::vector<CSQT>& pose, const std::vector<int>& parents) {
    // The parents list needs an entry for each pose element, and each chain in it must reach -1,
    // or the walk below would not end.
    std::vector<math::Matrix> out(pose.size());
    for (std::size_t i = 0; i < pose.size(); ++i) {
        math::Matrix m;
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                m.m[r][c] = r == c ? 1.0f : 0.0f;
        // Multiplies upwards from the track to its root. For track 2 with parents {-1, 0, 1}, j
        // runs 2, 1, 0. The translation sits in row 3, as for row vectors, which is why the
        // child's matrix stands on the left.
        for (int j = static_cast<int>(i); j != -1; j = parents[static_cast<std::size_t>(j)]) {
            math::Matrix local = math::MatrixFromQuaternion(pose[static_cast<std::size_t>(j)].m_rotation);
            local.m[3][0] = pose[static_cast<std::size_t>(j)].m_translation.x;
            local.m[3][1] = pose[static_cast<std::size_t>(j)].m_translation.y;
            local.m[3][2] = pose[static_cast<std::size_t>(j)].m_translation.z;
            math::MatrixMultiplyInPlace(&m, local);
        }
        out[i] = m;
    }
    return out;
}

// Each refusal must leave exactly one debug text that names its reason, and an accepted file must
// leave none. The checks after the table then look at the values of a good file.
TEST_F(MotionDataTest, MotReaderAcceptsGoodFilesAndRefusesDamagedOnes) {
    MotWriter::Motion good = MotWriter::Simple({"Root", "Arm"}, {-1, 0}, 3);
    good.tracks[1].keys[0].translation = {100.0f, 0.0f, 0.0f};
    // The four components differ, so a quaternion read in the wrong order shows in the checks at
    // the end.
    good.tracks[1].keys[0].rotationWXYZ = {0.5f, 0.1f, 0.2f, 0.3f};
    struct Case {
        const char* name;
        MotWriter::Motion motion;
        bool ok;
        std::size_t tracks;
        const char* reason;  // in the one [debug] line of a refusal
    };
    // Each case changes its own copy of the good motion, so damage does not carry over to the next
    // case.
    auto with = [&good](auto change) {
        MotWriter::Motion m = good;
        change(m);
        return m;
    };
    // Ten keys per track but no track: the key count alone claims no bytes and must not be taken
    // for damage.
    MotWriter::Motion empty;
    empty.keyCount = 10;
    const Case cases[] = {
        {"no tracks", empty, true, 0, nullptr},
        {"two tracks", good, true, 2, nullptr},
        {"no keys", with([](MotWriter::Motion& m) {
             m.keyCount = 0;
             for (auto& t : m.tracks)
                 t.keys.clear();
         }),
         true, 2, nullptr},
        {"negative track count", with([](MotWriter::Motion& m) { m.trackCount = -3; }), true, 0, nullptr},
        {"wrong tag", with([](MotWriter::Motion& m) { m.tag = "MOX"; }), false, 0, "tag"},
        {"version 1", with([](MotWriter::Motion& m) { m.version = 1; }), false, 0, "version 1"},
        {"negative key count", with([](MotWriter::Motion& m) { m.keyCount = -1; }), false, 0,
         "negative key count"},
        {"huge key count", with([](MotWriter::Motion& m) { m.keyCount = 0x7FFFFFFF; }), false, 0,
         "track count larger"},
        {"key count x 44 wraps 32 bits", with([](MotWriter::Motion& m) {
             // A key takes 44 bytes: seven floats and 16 skipped bytes. 97612894 x 44 is
             // 4294967336, which wraps to 40 in 32 bits, so a size check done in 32 bits would see
             // a track of only 40 key bytes.
             m.keyCount = 97612894;
             m.trackCount = 1;
         }),
         false, 0, "track count larger"},
        {"huge track count", with([](MotWriter::Motion& m) { m.trackCount = 0x7FFFFFFF; }), false, 0,
         "track count larger"},
        {"last track cut short after a complete one", with([](MotWriter::Motion& m) {
             // The long first name adds enough bytes for the early check of the track count to
             // pass, so the cut is found only while the second track is read. With the short name,
             // the same ten-byte cut gives the track count message, as the next case shows.
             m.tracks[0].name.assign(200, 'x');
             m.cutLastTrackBytes = 10;
         }),
         false, 0, "cut short"},
        {"file cut inside the tracks", with([](MotWriter::Motion& m) { m.cutLastTrackBytes = 10; }), false, 0,
         "track count larger"},
        {"track name without its zero", with([](MotWriter::Motion& m) {
             // With no keys in the file, cutting nine bytes takes away the terminator of the name;
             // otherwise the cut would fall into the keys.
             m.keyCount = 0;
             m.tracks.resize(1);
             m.tracks[0].keys.clear();
             m.tracks[0].name.assign(20, 'n');
             m.cutLastTrackBytes = 9;
         }),
         false, 0, "no terminating zero"},
        {"header cut", with([](MotWriter::Motion& m) {
             // Without tracks only the header is left, and six bytes off its end leave the key
             // count incomplete.
             m.tracks.clear();
             m.cutLastTrackBytes = 6;
         }),
         false, 0, "key count"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_recorder.ClearRecorded();
        sealengine::g_errorQueue.clear();
        const Bytes bytes = MotWriter::Write(c.motion);
        CMOTData mot;
        // Has to be set before Read, because the translations are stored already scaled.
        mot.m_translationScale = 0.0254f;
        EXPECT_EQ(mot.Read(bytes.size(), bytes.data()), c.ok);
        const auto debug = m_recorder.RecordedDebugTexts();
        if (c.ok) {
            EXPECT_EQ(mot.m_tracks.size(), c.tracks);
            EXPECT_TRUE(debug.empty());
            // Accepted cases carry a null reason, which must not reach the text search below.
            continue;
        }
        ASSERT_EQ(debug.size(), 1u);
        EXPECT_NE(debug[0].find(c.reason), std::string::npos) << debug[0];
        // Among these refusals, an unsupported version is the one that also queues an error
        // message; the others leave nothing but the debug text.
        if (c.motion.version == 1) {
            ASSERT_EQ(sealengine::g_errorQueue.size(), 1u);
            EXPECT_EQ(sealengine::g_errorQueue[0], common::SJ("MOTファイル【 1 】には対応していません"));
        } else {
            EXPECT_TRUE(sealengine::g_errorQueue.empty());
        }
    }

    // The keys of the good file: translation scaled, rotation read w first,
    // the 16 junk bytes skipped.
    const Bytes bytes = MotWriter::Write(good);
    CMOTData mot;
    mot.m_translationScale = 0.0254f;
    ASSERT_TRUE(mot.Read(bytes.size(), bytes.data()));
    EXPECT_EQ(mot.m_keyCount, 3);
    EXPECT_EQ(mot.GetTrackName(1), "Arm");
    // Only indices 0 and 1 exist here; one past the end and a negative one must be answered too.
    EXPECT_EQ(mot.GetTrackName(2), "");
    EXPECT_EQ(mot.GetTrackName(-1), "");
    EXPECT_EQ(mot.m_tracks[1].trackId, 1);
    EXPECT_EQ(mot.m_tracks[1].parentTrackId, 0);
    const CSQT& key = mot.m_tracks[1].keys[0];
    // The stored 100 becomes 100 x 0.0254 = 2.54. The rotation below is compared exactly, because
    // the scale does not touch it.
    EXPECT_FLOAT_EQ(key.m_translation.x, 2.54f);
    EXPECT_EQ(key.m_translation.y, 0.0f);
    EXPECT_FLOAT_EQ(mot.m_tracks[1].keys[1].m_translation.y, 0.0254f);
    EXPECT_EQ(key.m_rotation.x, 0.1f);
    EXPECT_EQ(key.m_rotation.y, 0.2f);
    EXPECT_EQ(key.m_rotation.z, 0.3f);
    EXPECT_EQ(key.m_rotation.w, 0.5f);
    EXPECT_FLOAT_EQ(mot.m_tracks[0].keys[2].m_translation.x, 2.0f * 0.0254f);
}

// A motion of three chained tracks and four frames, with an MPR text.
CMotionData* MakeMotion(const MotWriter::Motion& motion, const std::string& mpr = {}) {
    const Bytes mot = MotWriter::Write(motion);
    // The caller owns the object and gives it back through ReleaseShared. It is returned even when
    // Create fails, so a broken motion shows up as a test failure here and not as a null pointer
    // in the caller.
    auto* data = new CMotionData();
    EXPECT_TRUE(data->Create(mot.data(), mot.size(), mpr.data(), mpr.size()));
    return data;
}

// Covers how an MPR text ends early. A wrong value count or type gives no key and no message, an
// unknown definition keeps the keys before it and queues one message, and a grammar error drops
// the earlier keys too and queues two.
TEST_F(MotionDataTest, MprTextsFillTheObjectAndMeshTracks) {
    struct Case {
        const char* name;
        std::string text;
        // An ASSERT inside a check leaves only that function, so the comparison of the messages
        // after it still runs.
        std::function<void(const CMotionData&)> check;
        std::vector<std::string> messages;
    };
    const std::string body = common::SJ("体");
    const Case cases[] = {
        {"no text",
         "",
         [](const CMotionData& m) {
             EXPECT_TRUE(m.m_objectMulDiffuse.empty() && m.m_objectAddAmbient.empty() &&
                         m.m_objectMulAlpha.empty());
             // With no keys the getters return the neutral value: multiplying by 1 and adding 0
             // change nothing.
             EXPECT_EQ(m.GetObjectMulDiffuse(3.0f), sealengine::CFrameMulColor(1, 1, 1, 1));
             EXPECT_EQ(m.GetObjectAddAmbient(3.0f), sealengine::CFrameAddColor(0, 0, 0, 0));
         },
         {}},
        {"integer alpha",
         "ObjectMulAlpha = (10, 1)",
         [](const CMotionData& m) {
             ASSERT_EQ(m.m_objectMulAlpha.size(), 1u);
             EXPECT_EQ(m.m_objectMulAlpha[0].frame, 10);
             // The integer 1 is accepted as a real value here, while the frame has to be an
             // integer, as the next case shows.
             EXPECT_EQ(m.m_objectMulAlpha[0].value.alpha, 1.0f);
             EXPECT_EQ(m.m_objectMulAlpha[0].interpolation, sealengine::InterpolationType::Linear);
         },
         {}},
        {"real frame ends the parse, keys before it stay unsorted",
         "ObjectMulAlpha = (20, 0.5)\nObjectMulAlpha = (5, 1)\nObjectMulAlpha = (10.0, 1)\nObjectMulAlpha = "
         "(1, 1)",
         [](const CMotionData& m) {
             // Parsing stops at the frame 10.0, so the key (1, 1) after it is not taken, and the
             // sort that would put 5 before 20 does not happen.
             ASSERT_EQ(m.m_objectMulAlpha.size(), 2u);
             EXPECT_EQ(m.m_objectMulAlpha[0].frame, 20);
             EXPECT_EQ(m.m_objectMulAlpha[1].frame, 5);
         },
         {}},
        {"keys out of order are sorted",
         "ObjectMulDiffuse = (20, 1, 0.5, 0)\nObjectMulDiffuse = (0, 0, 0, 0)\nObjectAddAmbient = (9, 1, 1, "
         "1)\n"
         "ObjectAddAmbient = (3, 0.25, 0, 0)",
         [](const CMotionData& m) {
             ASSERT_EQ(m.m_objectMulDiffuse.size(), 2u);
             EXPECT_EQ(m.m_objectMulDiffuse[0].frame, 0);
             EXPECT_EQ(m.m_objectMulDiffuse[1].frame, 20);
             // The text gives a frame and three colour values; the fourth component of the key
             // comes out as 0, unlike the 1 returned when there are no keys.
             EXPECT_EQ(m.m_objectMulDiffuse[1].value, sealengine::CFrameMulColor(1, 0.5f, 0, 0));
             // Frame 10 lies halfway between the keys at 0 and 20, so (0, 0, 0) and (1, 0.5, 0)
             // give (0.5, 0.25, 0).
             EXPECT_EQ(m.GetObjectMulDiffuse(10.0f), sealengine::CFrameMulColor(0.5f, 0.25f, 0, 0));
             EXPECT_EQ(m.m_objectAddAmbient[0].frame, 3);
             // Before the first key, at frame 3, its value is held and not faded in.
             EXPECT_EQ(m.GetObjectAddAmbient(0.0f), sealengine::CFrameAddColor(0.25f, 0, 0, 0));
         },
         {}},
        {"mesh keys before any Mesh go to the empty name",
         "MeshMulAlpha = (0, 0.5)\nMesh = \"" + body +
             "\"\nMeshMulAlpha = (4, 1)\nMeshMulDiffuse = (1, 1, 1, 1)\n"
             "MeshAddAmbient = (2, 0, 0, 1)\nMeshTextureAnime = (6, 3)\nMeshTextureAnime = (0, 1)",
         [body](const CMotionData& m) {
             // Two entries: one for the key that stands before the Mesh line and one for the named
             // mesh.
             ASSERT_EQ(m.m_meshMulAlpha.size(), 2u);
             EXPECT_EQ(m.m_meshMulAlpha.at("").at(0).value.alpha, 0.5f);
             EXPECT_EQ(m.m_meshMulAlpha.at(body).at(0).frame, 4);
             EXPECT_EQ(m.m_meshMulDiffuse.at(body).size(), 1u);
             EXPECT_EQ(m.m_meshAddAmbient.at(body).at(0).value, sealengine::CFrameAddColor(0, 0, 1, 0));
             const auto& anime = m.m_meshTextureAnime.at(body);
             ASSERT_EQ(anime.size(), 2u);
             EXPECT_EQ(anime[0].frame, 0);
             EXPECT_EQ(anime[1].value.index, 3);
             // Texture keys are not interpolated: a value between indices 1 and 3 would name
             // another texture.
             EXPECT_EQ(anime[1].interpolation, sealengine::InterpolationType::None);
         },
         {}},
        {"wrong value count",
         "ObjectMulDiffuse = (1, 2, 3)",
         [](const CMotionData& m) { EXPECT_TRUE(m.m_objectMulDiffuse.empty()); },
         {}},
        {"texture index must be an Integer",
         "MeshTextureAnime = (1, 2.0)",
         [](const CMotionData& m) { EXPECT_TRUE(m.m_meshTextureAnime.empty()); },
         {}},
        {"mesh name must be a String", "Mesh = Body", [](const CMotionData&) {}, {}},
        {"unknown definition",
         "ObjectMulAlpha = (1, 1)\nObjectColor = (1, 2, 3, 4)\nObjectMulAlpha = (0, 1)",
         [](const CMotionData& m) { EXPECT_EQ(m.m_objectMulAlpha.size(), 1u); },
         {common::SJ("MPRデータに解析できない定義名【 ObjectColor 】が現れました")}},
        {"grammar error",
         "ObjectMulAlpha = (1, 1)\nObjectMulAlpha (2, 1)",
         [](const CMotionData& m) { EXPECT_TRUE(m.m_objectMulAlpha.empty()); },
         {common::SJ("PRP識別子の後に【 = 】がありません"), common::SJ("MPRデータの解析に失敗しました")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sealengine::g_errorQueue.clear();
        // The deleter gives the reference back through ReleaseShared, the counterpart of the plain
        // new in MakeMotion.
        std::unique_ptr<CMotionData, int (*)(sealengine::CSharedObject*)> data(
            MakeMotion(MotWriter::Simple({"A"}, {-1}, 2), c.text), sealengine::ReleaseShared);
        c.check(*data);
        // Compares the whole queue, so an extra message or a different order fails as well.
        EXPECT_EQ(sealengine::g_errorQueue, c.messages);
    }
}

// Checks the choice of keys for a time first, then the blend of two motions at weights 0 and 1,
// and last a blend between motions with different track counts.
TEST_F(MotionDataTest, PosesAndBlendedMatrices) {
    const std::vector<int> parents{-1, 0, 1};
    MotWriter::Motion motionA = MotWriter::Simple({"Root", "Arm", "Hand"}, parents, 4);
    MotWriter::Motion motionB = motionA;
    for (auto& track : motionB.tracks)
        for (auto& key : track.keys) {
            // Each key of motion B gets the same z and a half turn about x, so B differs clearly
            // from A and a result taken from the wrong motion cannot pass.
            key.translation[2] = 40.0f;
            key.rotationWXYZ = {0.0f, 1.0f, 0.0f, 0.0f};
        }
    std::unique_ptr<CMotionData, int (*)(sealengine::CSharedObject*)> a(MakeMotion(motionA),
                                                                        sealengine::ReleaseShared);
    std::unique_ptr<CMotionData, int (*)(sealengine::CSharedObject*)> b(MakeMotion(motionB),
                                                                        sealengine::ReleaseShared);
    EXPECT_EQ(a->m_frameCount, 4);
    // Names are matched with their case, and -1 stands for no match.
    EXPECT_EQ(a->FindTrack("Hand"), 2);
    EXPECT_EQ(a->FindTrack("hand"), -1);
    EXPECT_EQ(a->m_boneTracks[2].parentIndex, 1);

    struct PoseCase {
        float time;
        int b, c;
        float t;
    };
    // Time 2.25 lies between keys 2 and 3 at weight 0.25. Times before the start and NaN give key
    // 0, times past the end give key 3. 1e30, infinity and NaN do not fit an int, and converting
    // them would be undefined, so they have to be caught before a frame index is formed.
    const PoseCase poses[] = {{2.25f, 2, 3, 0.25f},   {-1.5f, 0, 0, 0.0f}, {0.0f, 0, 0, 0.0f},
                              {3.0f, 3, 3, 0.0f},     {9.5f, 3, 3, 0.0f},  {1e30f, 3, 3, 0.0f},
                              {INFINITY, 3, 3, 0.0f}, {NAN, 0, 0, 0.0f}};
    for (const PoseCase& p : poses) {
        SCOPED_TRACE(p.time);
        std::vector<CSQT> pose;
        a->GetPose(pose, p.time);
        ASSERT_EQ(pose.size(), 3u);
        for (std::size_t i = 0; i < 3; ++i) {
            const auto& keys = a->m_boneTracks[i].keys;
            // Uses the engine's own Interpolate, so this proves the choice of keys and the weight
            // but not the blend itself; the numbers for 2.25 below cover that.
            const CSQT expected = CSQT::Interpolate(keys[p.b], keys[p.c], p.t);
            EXPECT_TRUE(Near(pose[i].m_translation.x, expected.m_translation.x));
            EXPECT_TRUE(Near(pose[i].m_rotation.y, expected.m_rotation.y));
            EXPECT_TRUE(Near(pose[i].m_rotation.w, expected.m_rotation.w));
        }
        if (p.time == 2.25f) {
            EXPECT_FLOAT_EQ(pose[1].m_translation.x, 2.25f * 0.0254f);
            // 10 and 15 degree half-angles lie within the threshold: a
            // straight blend, not renormalised.
            const float expected =
                0.75f * std::sin(10.0f * 3.1415927f / 180.0f) + 0.25f * std::sin(15.0f * 3.1415927f / 180.0f);
            // The straight blend is 0.75 x 0.17365 + 0.25 x 0.25882 = 0.19494. A spherical blend
            // would give sin(11.25 degrees) = 0.19509, so the tolerance of 1e-6 tells the two
            // apart.
            EXPECT_NEAR(pose[1].m_rotation.y, expected, 1e-6f);
        }
    }

    // Weight 0 is motion A at its time, weight 1 motion B at its time.
    std::vector<CSQT> poseA, poseB;
    a->GetPose(poseA, 1.5f);
    b->GetPose(poseB, 2.0f);
    std::vector<math::Matrix> matrices;
    // The two motions are sampled at different times, so mixing up the times would show in the
    // matrices as well.
    CMotionData::GetBlendedBoneMatrices(matrices, *a, 1.5f, *b, 2.0f, 0.0f);
    ASSERT_EQ(matrices.size(), 3u);
    const auto expectedA = ChainMatrices(poseA, parents);
    for (std::size_t i = 0; i < 3; ++i)
        ExpectMatrixNear(matrices[i], expectedA[i]);
    // Reuses the filled vector: the call has to replace the old matrices, not append to them.
    CMotionData::GetBlendedBoneMatrices(matrices, *a, 1.5f, *b, 2.0f, 1.0f);
    const auto expectedB = ChainMatrices(poseB, parents);
    for (std::size_t i = 0; i < 3; ++i)
        ExpectMatrixNear(matrices[i], expectedB[i]);
    EXPECT_NEAR(matrices[0].m[3][2], 40.0f * 0.0254f, 1e-6f);

    // A motion B with fewer tracks: the tracks it lacks take A's pose alone.
    std::unique_ptr<CMotionData, int (*)(sealengine::CSharedObject*)> shortB(
        MakeMotion(MotWriter::Simple({"Root"}, {-1}, 4)), sealengine::ReleaseShared);
    // At weight 1 the root comes wholly from the short motion, whose root pose at 1.5 equals A's.
    // Arm and Hand have no partner, so they keep A's pose despite the weight, and the expected
    // matrices are A's for the three tracks.
    CMotionData::GetBlendedBoneMatrices(matrices, *a, 1.5f, *shortB, 1.5f, 1.0f);
    for (std::size_t i = 0; i < 3; ++i)
        ExpectMatrixNear(matrices[i], expectedA[i]);
}

// Feeds layouts that could index an empty key list, walk a parent chain forever or read past the
// end of a track.
TEST_F(MotionDataTest, HostileTrackLayoutsStaySafe) {
    // Tracks without keys give the identity at every time.
    MotWriter::Motion noKeys = MotWriter::Simple({"A", "B"}, {-1, 0}, 0);
    std::unique_ptr<CMotionData, int (*)(sealengine::CSharedObject*)> data(MakeMotion(noKeys),
                                                                           sealengine::ReleaseShared);
    for (float time : {-1.0f, 0.0f, 2.5f}) {
        std::vector<CSQT> pose;
        data->GetPose(pose, time);
        ASSERT_EQ(pose.size(), 2u);
        EXPECT_EQ(pose[1].m_rotation.w, 1.0f);
        EXPECT_EQ(pose[1].m_translation.x, 0.0f);
    }
    std::vector<math::Matrix> matrices;
    // Blending identity with identity must stay identity, even though neither side has a key to
    // sample.
    CMotionData::GetBlendedBoneMatrices(matrices, *data, 2.5f, *data, 2.5f, 0.5f);
    EXPECT_EQ(matrices[1].m[0][0], 1.0f);

    // Parent ids that loop (a track its own parent, two tracks each other's)
    // are cut where the loop closes, so every chain ends.
    MotWriter::Motion loop = MotWriter::Simple({"A", "B", "C", "D"}, {0, 2, 1, 2}, 2);
    loop.tracks[3].id = 1;  // a repeated id: the first track with it is the parent
    // Releases the motion without keys before taking over the new one. Track A names itself and
    // becomes a root. B and C name each other, so B keeps C as parent and C becomes the root. D
    // also hangs below C.
    data.reset(MakeMotion(loop));
    EXPECT_EQ(data->m_boneTracks[0].parentIndex, -1);
    EXPECT_EQ(data->m_boneTracks[1].parentIndex, 2);
    EXPECT_EQ(data->m_boneTracks[2].parentIndex, -1);
    EXPECT_EQ(data->m_boneTracks[3].parentIndex, 2);
    CMotionData::GetBlendedBoneMatrices(matrices, *data, 0.5f, *data, 1.0f, 0.5f);
    ASSERT_EQ(matrices.size(), 4u);
    for (const auto& m : matrices)
        EXPECT_TRUE(std::isfinite(m.m[3][0]));

    // A track shorter than the frame count fails Create.
    MotWriter::Motion shortTrack = MotWriter::Simple({"A"}, {-1}, 3);
    // Removes a key while the key count stays 3. The copy of the track behind it means that
    // reading a third key would run into the next track and not off the end of the file.
    shortTrack.tracks[0].keys.pop_back();
    shortTrack.tracks.push_back(shortTrack.tracks[0]);
    const Bytes mot = MotWriter::Write(shortTrack);
    CMotionData failing;
    EXPECT_FALSE(failing.Create(mot.data(), mot.size(), nullptr, 0));
    // A failed Create must not leave half-read tracks behind.
    EXPECT_EQ(failing.GetTrackCount(), 0);
}

class MotionLoadTest : public MotionDataTest {
protected:
    // The base SetUp has to run first, because this override would otherwise skip clearing the
    // error queue.
    void SetUp() override {
        MotionDataTest::SetUp();
        ASSERT_TRUE(m_folder.Ok());
        m_debugMode.m_debug = true;
        m_manager = std::make_unique<sealengine::CResourceManager>(nullptr, nullptr, nullptr, &m_debugMode);
        ASSERT_TRUE(m_manager->OpenArchive(m_folder.SystemFolder()));
    }

    // The order of these members matters. They are destroyed in reverse, so the manager goes
    // first, while the debug mode object it was given by address and the folder it opened still
    // exist.
    testsupport::TempFolder m_folder;
    engine3dtest::FakeDebugMode m_debugMode;
    std::unique_ptr<sealengine::CResourceManager> m_manager;
};

TEST_F(MotionLoadTest, MotionsLoadThroughTheResourceManager) {
    // The files are written after SetUp has opened the folder, and the manager must still find
    // them.
    ASSERT_TRUE(
        m_folder.Write("Motion/Walk.mot", MotWriter::Write(MotWriter::Simple({"Root", "Leg"}, {-1, 0}, 5))));
    ASSERT_TRUE(m_folder.Write("Motion/Run.mot", MotWriter::Write(MotWriter::Simple({"Root"}, {-1}, 2))));
    ASSERT_TRUE(m_folder.Write("Motion/Run.mpr", std::string("ObjectMulAlpha = (0, 0.5)")));
    ASSERT_TRUE(m_folder.Write("Motion/Empty.mot", std::string()));
    // The explicit length of 8 is needed because the text holds zero bytes; without it the string
    // would end after "MOT". The bytes after the tag are version 1, lowest byte first.
    ASSERT_TRUE(m_folder.Write("Motion/Bad.mot", std::string("MOT\0\1\0\0\0", 8)));

    EXPECT_TRUE(m_manager->ExistsMotion("Motion", "Walk"));
    // A trailing backslash on the folder makes no difference. A file of zero bytes counts as
    // existing, although loading it fails further down.
    EXPECT_TRUE(m_manager->ExistsMotion("Motion\\", "Empty"));
    EXPECT_FALSE(m_manager->ExistsMotion("Motion", "Swim"));

    // A missing ".mpr" loads; the ".mpr" beside a motion is read.
    CMotionData* walk = m_manager->LoadMotionData("Motion", "Walk");
    ASSERT_NE(walk, nullptr);
    EXPECT_EQ(walk->GetTrackCount(), 2);
    EXPECT_EQ(walk->m_frameCount, 5);
    EXPECT_TRUE(walk->m_objectMulAlpha.empty());
    sealengine::ReleaseShared(walk);
    CMotionData* run = m_manager->LoadMotionData("Motion\\", "Run");
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(run->m_objectMulAlpha.size(), 1u);
    sealengine::ReleaseShared(run);
    // An empty, missing or unreadable ".mot" gives null.
    EXPECT_EQ(m_manager->LoadMotionData("Motion", "Empty"), nullptr);
    EXPECT_EQ(m_manager->LoadMotionData("Motion", "Swim"), nullptr);
    EXPECT_EQ(m_manager->LoadMotionData("Motion", "Bad"), nullptr);
    // Only the bad version queues a message; the empty and the missing file return null without
    // one. The queue holds what the whole test has produced so far.
    EXPECT_EQ(sealengine::g_errorQueue,
              std::vector<std::string>{common::SJ("MOTファイル【 1 】には対応していません")});

    // The motion handle: an empty name loads nothing and succeeds; a failed
    // load leaves no data and no name.
    auto* motion = new sealengine::CMotion();
    motion->SetResourceManager(m_manager.get());
    EXPECT_TRUE(motion->Load("Motion", "Walk"));
    EXPECT_EQ(motion->GetTrackCount(), 2);
    EXPECT_EQ(motion->GetName(), "Walk");
    // Loading the empty name also drops the motion that was loaded before it.
    EXPECT_TRUE(motion->Load("Motion", ""));
    EXPECT_EQ(motion->GetData(), nullptr);
    EXPECT_EQ(motion->GetTrackCount(), 0);
    // Loads a good motion first, so that the failing load after it has data and a name to clear.
    EXPECT_TRUE(motion->Load("Motion", "Run"));
    EXPECT_FALSE(motion->Load("Motion", "Empty"));
    EXPECT_EQ(motion->GetData(), nullptr);
    EXPECT_EQ(motion->GetName(), "");
    sealengine::ReleaseShared(motion);
}

}  // namespace
