/*
 * Tests a CInstance from its transform through loading to animation and the queries on its model.
 * A load runs either on the calling thread or as a worker job, and several tests turn on that
 * difference: they close the gate to hold jobs back, look at the unfinished state, then open it
 * and wait until the workers are idle. Collision models share one ground service, whose rebuild
 * after a release is a job too, so heights can lag behind. MotionTest adds a skinned hero and
 * compares its bone matrices with ones computed separately from the same motion data.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

#include "engine3d/resources/effects/particle_effect.h"
#include "engine3d/resources/motion.h"
#include "engine3d/resources/motion_data.h"
#include "engine3d/resources/poly_data.h"
#include "engine3d/scene/tests/scene_fixture.h"
#include "foundation/debug_printf.h"

namespace {

using math::Matrix;
using math::Vector3;
using sealengine::CInstance;
using scenetest::SceneFixture;

// Vectors are rows here, so in Mul(a, b) the transform a acts first and b second. The result
// starts at zero because the loops add into it.
Matrix Mul(const Matrix& a, const Matrix& b) {
    Matrix r{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 4; ++k)
                r.m[i][j] += a.m[i][k] * b.m[k][j];
    return r;
}

// Entries that are not given stay zero. There is no bounds check, so at most four rows of four
// values may be passed.
Matrix Rows(std::initializer_list<std::initializer_list<float>> rows) {
    Matrix m{};
    int i = 0;
    for (const auto& row : rows) {
        int j = 0;
        for (const float v : row)
            m.m[i][j++] = v;
        ++i;
    }
    return m;
}

void ExpectNear(const Matrix& a, const Matrix& b, float tolerance = 1e-5f) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(a.m[i][j], b.m[i][j], tolerance) << "[" << i << "][" << j << "]";
}

void ExpectNear(const Vector3& a, const Vector3& b, float tolerance = 1e-5f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

// Rebuilds each matrix from separate scale, rotation and translation factors and compares it with
// the instance's. The cases take each angle alone, then all three with an uneven scale, then a
// mirrored x axis with angles beyond a full turn.
TEST(InstanceTransform, WorldAndRotationMatricesAreScaleRotationsAndTranslationInOrder) {
    const struct {
        float scale[3], yaw, pitch, roll, position[3];
    } cases[] = {
        {{1, 1, 1}, 0, 0, 0, {0, 0, 0}},          {{2, 3, 4}, 0, 0, 0, {5, -6, 7}},
        {{1, 1, 1}, 90, 0, 0, {0, 0, 0}},         {{1, 1, 1}, 0, 90, 0, {1, 2, 3}},
        {{1, 1, 1}, 0, 0, 90, {0, 0, 0}},         {{0.5f, 2, 1}, 30, -45, 120, {10, 0, -2}},
        {{-1, 1, 1}, 370, 185, -720, {0, 1, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.yaw);
        CInstance instance(nullptr, nullptr);
        std::copy(std::begin(c.scale), std::end(c.scale), instance.m_scale);
        instance.m_yaw = c.yaw;
        instance.m_pitch = c.pitch;
        instance.m_roll = c.roll;
        instance.SetPosition(c.position[0], c.position[1], c.position[2]);
        // Degrees to radians, pi times 1/180, in single precision: 90 gives about 1.5708.
        const float k = 3.1415927f * 0.0055555557f;
        const float cy = std::cos(c.yaw * k), sy = std::sin(c.yaw * k);
        const float cp = std::cos(c.pitch * k), sp = std::sin(c.pitch * k);
        const float cr = std::cos(c.roll * k), sr = std::sin(c.roll * k);
        const Matrix ry = Rows({{cy, 0, -sy, 0}, {0, 1, 0, 0}, {sy, 0, cy, 0}, {0, 0, 0, 1}});
        const Matrix rx = Rows({{1, 0, 0, 0}, {0, cp, sp, 0}, {0, -sp, cp, 0}, {0, 0, 0, 1}});
        const Matrix rz = Rows({{cr, sr, 0, 0}, {-sr, cr, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}});
        const Matrix s = Rows({{c.scale[0], 0, 0, 0}, {0, c.scale[1], 0, 0}, {0, 0, c.scale[2], 0}, {0, 0, 0, 1}});
        const Matrix t = Rows({{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {c.position[0], c.position[1], c.position[2], 1}});
        // With row vectors this turns by yaw first, then pitch, then roll. Another order would
        // agree in the cases with a single angle and differ only where several are set.
        const Matrix rotation = Mul(Mul(ry, rx), rz);
        ExpectNear(instance.GetRotationMatrix(), rotation);
        ExpectNear(instance.GetWorldMatrix(), Mul(Mul(s, rotation), t));
    }
    // Left-handed: a yaw of 90 degrees turns +x to -z.
    CInstance turned(nullptr, nullptr);
    turned.m_yaw = 90;
    // The row vector (1, 0, 0) picks the first row of the yaw matrix, (cos 90, 0, -sin 90), which
    // is (0, 0, -1).
    ExpectNear(math::Vec3TransformCoord(turned.GetWorldMatrix(), {1, 0, 0}), {0, 0, -1});
}

class InstanceTest : public SceneFixture {
protected:
    // Runs the body; a hang past ten seconds ends the test program.
    static void WithWatchdog(const std::function<void()>& body) {
        // The watchdog thread waits on the promise's future while the body runs on the calling
        // thread. A fatal assertion in the body only returns from the body, so the promise is
        // still set and the thread joined.
        auto done = std::make_shared<std::promise<void>>();
        std::thread watchdog([future = done->get_future()]() mutable {
            if (future.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
                std::fprintf(stderr, "watchdog: the instance hung\n");
                // A blocked thread cannot be made to fail its test, so ending the whole program is
                // the only way out of a hang.
                std::abort();
            }
        });
        body();
        done->set_value();
        watchdog.join();
    }
};

// Builds an expected report. The format must hold exactly one %s, and it goes through common::SJ
// because the result is compared byte for byte with the reported text. Anything past 511 bytes
// would be cut.
std::string Message(const char* utf8, const std::string& name) {
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, common::SJ(utf8).c_str(), name.c_str());
    return buffer;
}

TEST_F(InstanceTest, EachTypeLoadsAtOnceAndInTheBackground) {
    using Check = std::function<void(CInstance&)>;
    // Each row runs with background loading off and on. Types 0, 5 and 9 accept a name without
    // loading a model. A missing billboard is the one failure here that reports nothing and leaves
    // no loading flag behind.
    const struct {
        int type;
        const char* name;
        bool loads;
        const char* message;  // UTF-8 format of the one report, or null
        bool flagLeftSet;     // by a failed load, until the next load or release
        Check check;
    } cases[] = {
        {1, "Floor", true, nullptr, false,
         [this](CInstance& i) {
             ASSERT_NE(i.GetPolyData(), nullptr);
             EXPECT_EQ(m_ground.GetListCount(), 1u);
             EXPECT_FLOAT_EQ(m_ground.GetHeight(5, 5), 1.0f);
         }},
        {2, "Hero", true, nullptr, false,
         [](CInstance& i) {
             ASSERT_NE(i.GetPolyData(), nullptr);
             EXPECT_EQ(i.GetSkeleton().GetBoneCount(), 3);
         }},
        {3, "Fx\\Fire", true, nullptr, false, [](CInstance& i) { EXPECT_EQ(i.GetBillboardFrameCount(), 3); }},
        {4, "Light\\Day.litp", true, nullptr, false,
         [](CInstance& i) {
             ASSERT_NE(i.GetLightParams(), nullptr);
             EXPECT_EQ(i.GetLightParams()->Values()[0], 0.25f);
         }},
        {8, "Fx\\Spark", true, nullptr, false, [](CInstance& i) { EXPECT_NE(i.GetEffect(), nullptr); }},
        {0, "Floor", true, nullptr, false, [](CInstance& i) { EXPECT_EQ(i.GetPolyData(), nullptr); }},
        {5, "Floor", true, nullptr, false, [](CInstance& i) { EXPECT_EQ(i.GetPolyData(), nullptr); }},
        {9, "Floor", true, nullptr, false, [](CInstance& i) { EXPECT_EQ(i.GetPolyData(), nullptr); }},
        {1, "Missing", false, "ポリゴンデータ【 %s 】\nの読み込みに失敗しました", true,
         [this](CInstance& i) {
             EXPECT_EQ(i.GetPolyData(), nullptr);
             EXPECT_EQ(m_ground.GetListCount(), 0u);
         }},
        {3, "Fx\\None", false, nullptr, false, [](CInstance& i) { EXPECT_EQ(i.GetBillboardFrameCount(), 0); }},
        {4, "Light\\None.litp", false, "ライトパラメータデータ【 %s 】\nの読み込みに失敗しました", true,
         [](CInstance& i) { EXPECT_EQ(i.GetLightParams(), nullptr); }},
        {8, "Fx\\None", false, "パーティクルエフェクト【 %s 】\nの読み込みに失敗しました", true,
         [](CInstance& i) { EXPECT_EQ(i.GetEffect(), nullptr); }},
    };
    for (const bool background : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << "type " << c.type << " " << c.name << " background " << background);
            m_list.SetBackground(background);
            CInstance* instance = Make(c.type);
            // A background load can only say that its job was posted: type 1 with the name Missing
            // gives false at once but true in the background, and the failure shows up later as a
            // report.
            const bool result = instance->Load(c.name);
            // A billboard always loads at once; the others answer true when posted.
            EXPECT_EQ(result, c.loads || (background && c.type != 3));
            m_workers.WaitIdle();
            EXPECT_EQ(instance->GetName(), c.name);
            EXPECT_EQ(instance->IsLoading(), c.flagLeftSet);
            std::vector<std::string> expected;
            if (c.message)
                expected.push_back(Message(c.message, c.name));
            EXPECT_EQ(Errors(), expected);
            c.check(*instance);
            // Clearing releases the models, and a released collision model posts a rebuild.
            // Waiting for it and then dropping the reports gives the next case an empty ground and
            // an empty error list, which its exact counts rely on.
            m_list.Clear();
            m_workers.WaitIdle();
            ClearErrors();
        }
    }
}

TEST_F(InstanceTest, NamesLoadOnceUntilUnloaded) {
    CInstance* floor = Make(1);
    ASSERT_TRUE(floor->Load("Floor"));
    m_workers.WaitIdle();
    const int rebuilds = m_ground.GetRebuildCount();
    // The name is already loaded, so the call succeeds without starting anything: the rebuild
    // count must not move.
    EXPECT_TRUE(floor->Load("Floor"));
    m_workers.WaitIdle();
    EXPECT_EQ(m_ground.GetRebuildCount(), rebuilds);
    floor->Unload();
    EXPECT_EQ(floor->GetName(), "");
    EXPECT_TRUE(floor->Load("Floor"));
    m_workers.WaitIdle();
    EXPECT_NE(floor->GetPolyData(), nullptr);
    // Unload's rebuild job and the new load's own rebuild.
    EXPECT_EQ(m_ground.GetRebuildCount(), rebuilds + 2);
}

// A failed background load leaves the instance's loading flag set, and the list keeps reporting
// it. Each of three ways must clear it: loading something that exists, unloading and changing the
// type, or releasing the slot.
TEST_F(InstanceTest, AFailedBackgroundModelKeepsTheListLoadingUntilTheInstanceMovesOn) {
    const std::function<void(CInstance*, int)> ends[] = {
        [](CInstance* i, int) { EXPECT_TRUE(i->Load("Floor")); },
        [](CInstance* i, int) {
            i->Unload();
            i->SetType(9);
        },
        [this](CInstance*, int n) { m_list.Release(n); },
    };
    for (const auto& end : ends) {
        const int n = m_list.Add(&m_ground);
        CInstance* instance = m_list.GetInstance(n);
        instance->SetType(1);
        EXPECT_TRUE(instance->Load("Missing"));
        m_workers.WaitIdle();
        EXPECT_TRUE(m_list.IsLoading());
        // Asked twice on purpose: the query itself must not clear the flag.
        EXPECT_TRUE(m_list.IsLoading());
        end(instance, n);
        m_workers.WaitIdle();
        EXPECT_FALSE(m_list.IsLoading());
        m_list.Clear();
        m_workers.WaitIdle();
    }
}

TEST_F(InstanceTest, BackgroundLoadsAnswerBeforeTheModelExistsAndForegroundFailuresAtOnce) {
    CInstance* floor = Make(1);
    // With the gate closed the job cannot run, so the missing model and the loading flag are
    // certain here and not a matter of timing.
    CloseGate();
    EXPECT_TRUE(floor->Load("Floor"));
    EXPECT_EQ(floor->GetPolyData(), nullptr);
    EXPECT_TRUE(m_list.IsLoading());
    OpenGate();
    m_workers.WaitIdle();
    EXPECT_FALSE(m_list.IsLoading());
    EXPECT_NE(floor->GetPolyData(), nullptr);

    m_list.SetBackground(false);
    CInstance* missing = Make(2);
    // No wait is needed before the errors are read: a foreground load has failed and reported by
    // the time it returns.
    EXPECT_FALSE(missing->Load("Missing"));
    EXPECT_EQ(Errors().size(), 1u);
}

TEST_F(InstanceTest, MotionsNeedALoadedNameAndAnEmptyNameLoadsNothing) {
    m_list.SetBackground(false);
    CInstance* hero = Make(2);
    // Without a loaded model both calls fail and report, each with a text of its own. The reports
    // come in call order.
    EXPECT_FALSE(hero->LoadMotion("Walk"));
    EXPECT_FALSE(hero->LoadNextMotion("Walk"));
    EXPECT_EQ(Errors(),
              (std::vector<std::string>{
                  Message("モーション【 %s 】のロードにおいて、オブジェクトがロードされていませんでした", "Walk"),
                  Message("ネクストモーション【 %s 】のロードにおいて、オブジェクトがロードされていませんでした",
                          "Walk")}));
    ClearErrors();
    ASSERT_TRUE(hero->Load("Hero"));
    EXPECT_TRUE(hero->LoadMotion(""));
    EXPECT_EQ(hero->GetMotion(), nullptr);
    EXPECT_FALSE(hero->LoadMotion("Nothing"));
    EXPECT_EQ(hero->GetMotion(), nullptr);
    EXPECT_FALSE(hero->IsMotionLoading());
    // This report names both the model and the motion. Message fills in a single name, so the text
    // is built here.
    char expected[256];
    std::snprintf(expected, sizeof expected, common::SJ("モーション【 %s - %s 】\nの読み込みに失敗しました").c_str(),
                  "Hero", "Nothing");
    EXPECT_EQ(Errors(), std::vector<std::string>{expected});
}

// Spark plays frames 10 to 90 and loops from 20 to 60, while Smoke loops over its whole range of 5
// to 30. The ranges must arrive in the motion state for both ways of loading, in the background
// once the job has run.
TEST_F(InstanceTest, AnEffectCopiesItsFrameAndLoopRangesIntoTheMotionState) {
    const struct {
        const char* name;
        float first, last, loopStart, loopEnd;
    } cases[] = {{"Fx\\Spark", 10, 90, 20, 60}, {"Fx\\Smoke", 5, 30, 5, 30}};
    for (const bool background : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            m_list.SetBackground(background);
            CInstance* effect = Make(8);
            ASSERT_TRUE(effect->Load(c.name));
            m_workers.WaitIdle();
            EXPECT_EQ(effect->m_motionState.m_firstFrame, c.first);
            EXPECT_EQ(effect->m_motionState.m_lastFrame, c.last);
            EXPECT_EQ(effect->m_motionState.m_loopStart, c.loopStart);
            EXPECT_EQ(effect->m_motionState.m_loopEnd, c.loopEnd);
        }
    }
}

TEST_F(InstanceTest, ReleasingAnInstanceWithAQueuedModelWaitsThenReleasesTheModel) {
    const int n = m_list.Add(&m_ground);
    CInstance* floor = m_list.GetInstance(n);
    floor->SetType(1);
    CloseGate();
    ASSERT_TRUE(floor->Load("Floor"));
    // Release blocks this thread until the model job is done, so another thread has to open the
    // gate. Opening it after the Release call would hang the test.
    std::thread opener([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        OpenGate();
    });
    m_list.Release(n);  // waits for the gate and the model job
    opener.join();
    EXPECT_EQ(m_ground.GetListCount(), 0u);
    // The list entry is gone when Release returns, but the rebuild that takes the heights away is
    // a job and may still be waiting.
    m_workers.WaitIdle();
    EXPECT_EQ(m_ground.GetHeight(5, 5), 0.0f);
    // The model's only holder left is the cache.
    sealengine::CPolyData* cached = m_manager->GetPolyData("Floor");
    ASSERT_NE(cached, nullptr);
    // GetPolyData adds a reference of its own to the cache's. Release answers with the count left,
    // so 1 means just the cache, while a reference still held by the released instance would make
    // it 2.
    EXPECT_EQ(cached->Release(), 1);
}

// Model and motion are queued behind a closed gate and run one after the other. A motion job that
// waited for its model on the worker meant to load it could block for good, hence the watchdog.
TEST_F(InstanceTest, AModelAndItsMotionQueuedTogetherBothLoadWithoutWaitingOnTheWorker) {
    std::mutex mutex;
    std::vector<std::string> debugLines;
    // The sink can be called from a worker as well as from this thread, so the lines are gathered
    // under a mutex.
    common::SetDebugLogSink([&](const char* text) {
        std::lock_guard<std::mutex> lock(mutex);
        debugLines.emplace_back(text);
    });
    CInstance* hero = Make(2);
    WithWatchdog([&] {
        // First a loaded motion that the new model's job must drop.
        m_list.SetBackground(false);
        hero->SetBackground(false);
        ASSERT_TRUE(hero->Load("Hero"));
        ASSERT_TRUE(hero->LoadMotion("Run"));
        hero->SetBackground(true);
        CloseGate();
        hero->Unload();
        ASSERT_TRUE(hero->Load("Hero"));
        ASSERT_TRUE(hero->LoadMotion("Walk"));
        EXPECT_TRUE(hero->IsLoading());
        OpenGate();
        m_workers.WaitIdle();
    });
    // The sink refers to the local mutex and vector, so it must be removed before they go out of
    // scope. The workers are idle by now, and the lines can be read without the lock.
    common::SetDebugLogSink({});
    EXPECT_FALSE(hero->IsLoading());
    ASSERT_NE(hero->GetPolyData(), nullptr);
    ASSERT_NE(hero->GetMotion(), nullptr);
    // Walk, not the Run loaded earlier: the model job drops the old motion but must keep the one
    // that was queued after it.
    EXPECT_EQ(hero->GetMotion()->GetName(), "Walk");
    EXPECT_NE(hero->GetMotion()->GetData(), nullptr);
    EXPECT_EQ(hero->GetMotionName(), "Walk");
    // The streamed text is evaluated only when the check fails, and then the vector has a first
    // element.
    EXPECT_TRUE(debugLines.empty()) << debugLines.front();
    EXPECT_TRUE(Errors().empty());

    // A model job behind no motion job drops the loaded motion and its name.
    CloseGate();
    hero->Unload();
    // Foreground loads run on this thread, so they finish although the gate is closed. That leaves
    // the hero with a loaded motion and no motion job in the queue.
    hero->SetBackground(false);
    ASSERT_TRUE(hero->Load("Hero"));
    ASSERT_TRUE(hero->LoadMotion("Run"));
    hero->SetBackground(true);
    ASSERT_TRUE(hero->Load("Floor"));
    OpenGate();
    m_workers.WaitIdle();
    EXPECT_EQ(hero->GetMotion(), nullptr);
    EXPECT_EQ(hero->GetMotionName(), "");
}

// The background setting governs loads only. After Unload the model has left the ground's list at
// once, while the heights still come from the old map until the posted rebuild has run.
TEST_F(InstanceTest, ReleasingACollisionModelPostsTheRebuildAlsoWithBackgroundOff) {
    m_list.SetBackground(false);
    CInstance* floor = Make(1);
    ASSERT_TRUE(floor->Load("Floor"));
    EXPECT_FLOAT_EQ(m_ground.GetHeight(5, 5), 1.0f);
    CloseGate();
    floor->Unload();
    EXPECT_EQ(m_ground.GetListCount(), 0u);
    EXPECT_FLOAT_EQ(m_ground.GetHeight(5, 5), 1.0f);  // the rebuild waits behind the gate
    OpenGate();
    m_workers.WaitIdle();
    EXPECT_EQ(m_ground.GetHeight(5, 5), 0.0f);
}

class MotionTest : public InstanceTest {
protected:
    // Loads in the foreground, so the model and its motions are ready on return. It also leaves
    // the list's background loading off for the rest of the test.
    CInstance* Hero(const char* motion, const char* next = nullptr) {
        m_list.SetBackground(false);
        CInstance* hero = Make(2);
        EXPECT_TRUE(hero->Load("Hero"));
        EXPECT_TRUE(hero->LoadMotion(motion));
        if (next) {
            EXPECT_TRUE(hero->LoadNextMotion(next));
        }
        return hero;
    }
    // The matrices a skeleton of the same model gives for one pose.
    std::vector<Matrix> Expected(CInstance* hero, float frame) {
        sealengine::CSkeleton skeleton;
        EXPECT_TRUE(skeleton.Create(hero->GetPolyData(), m_manager.get()));
        std::vector<sealengine::CSQT> pose;
        // Reads the hero's current motion, which must be loaded. After a swap this would be the
        // other motion.
        hero->GetMotion()->GetData()->GetPose(pose, frame);
        skeleton.Update(pose, 0.0f);
        std::vector<Matrix> out;
        skeleton.BuildMatrices(out);
        return out;
    }
};

// The size check comes first because the loop indexes both vectors. When it fails it leaves this
// helper only, and the calling test goes on.
void ExpectSame(const std::vector<Matrix>& a, const std::vector<Matrix>& b) {
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i)
        ExpectNear(a[i], b[i]);
}

TEST_F(MotionTest, ThePoseStartsAtFrameZeroAndFollowsTheFrame) {
    CInstance* hero = Hero("Walk");
    EXPECT_FALSE(hero->GetSkeleton().IsPoseSet());
    hero->m_motionState.m_frame = 2.5f;
    // No time passes, so the frame stays as set and the step does nothing but pose the skeleton
    // for it. Before this first step no pose is set.
    m_list.Update(0, 1);
    EXPECT_TRUE(hero->GetSkeleton().IsPoseSet());
    ExpectSame(hero->GetBoneMatrices(), Expected(hero, 2.5f));
    // Hidden: the pose stays.
    hero->m_shown = false;
    hero->m_motionState.m_frame = 4.0f;
    m_list.Update(0, 1);
    ExpectSame(hero->GetBoneMatrices(), Expected(hero, 2.5f));
}

// The test goes through the conditions for a blend one by one. When one is not met, the result
// must equal the current motion alone, not a partial blend.
TEST_F(MotionTest, BlendsOnlyMotionsOfEqualTrackCountsThatHaveLoaded) {
    CInstance* hero = Hero("Walk", "Run");
    hero->m_blendMotions = true;
    hero->m_blendWeight = 0.25f;
    hero->m_motionState.m_frame = 1.0f;
    hero->m_nextMotionState.m_frame = 3.0f;
    m_list.Update(0, 1);
    std::vector<Matrix> blended;
    sealengine::CMotionData::GetBlendedBoneMatrices(blended, *hero->GetMotion()->GetData(), 1.0f,
                                                    *hero->GetNextMotion()->GetData(), 3.0f, 0.25f);
    ExpectSame(hero->GetBoneMatrices(), blended);
    // A blend leaves the skeleton alone: it holds the pose of frame 0 that
    // the first step gave it.
    std::vector<sealengine::CSQT> first;
    hero->GetMotion()->GetData()->GetPose(first, 0.0f);
    const auto& bones = hero->GetSkeleton().GetBones().Bones();
    ASSERT_EQ(bones.size(), first.size());
    for (std::size_t i = 0; i < bones.size(); ++i) {
        EXPECT_FLOAT_EQ(bones[i].m_local.m_translation.x, first[i].m_translation.x);
        EXPECT_FLOAT_EQ(bones[i].m_local.m_rotation.y, first[i].m_rotation.y);
        EXPECT_FLOAT_EQ(bones[i].m_local.m_rotation.w, first[i].m_rotation.w);
    }

    // Another track count: the current motion alone.
    ASSERT_TRUE(hero->LoadNextMotion("Wave"));
    m_list.Update(0, 1);
    ExpectSame(hero->GetBoneMatrices(), Expected(hero, 1.0f));

    // A next motion still loading: the current motion alone.
    hero->SetBackground(true);
    CloseGate();
    ASSERT_TRUE(hero->LoadNextMotion("Run"));
    // A new frame, so that matrices left over from the step at frame 1 cannot pass for the
    // expected result.
    hero->m_motionState.m_frame = 2.0f;
    m_list.Update(0, 1);
    ExpectSame(hero->GetBoneMatrices(), Expected(hero, 2.0f));
    OpenGate();
    m_workers.WaitIdle();
    m_list.Update(0, 1);
    // The next motion's frame is still the 3 set at the start: loading another next motion keeps
    // its state.
    sealengine::CMotionData::GetBlendedBoneMatrices(blended, *hero->GetMotion()->GetData(), 2.0f,
                                                    *hero->GetNextMotion()->GetData(), 3.0f, 0.25f);
    ExpectSame(hero->GetBoneMatrices(), blended);
}

// Swapping exchanges the motion pointers and their states but not the names, so after one swap the
// current motion is Run while the motion name still says Walk. Clearing the next motion resets its
// state and keeps its name too.
TEST_F(MotionTest, SwappingTwiceRestoresBothMotionsAndStates) {
    CInstance* hero = Hero("Walk", "Run");
    hero->m_motionState.m_frame = 1.5f;
    hero->m_nextMotionState.m_mode = 2;
    sealengine::CMotion* walk = hero->GetMotion();
    sealengine::CMotion* run = hero->GetNextMotion();
    hero->SwapMotions();
    EXPECT_EQ(hero->GetMotion(), run);
    EXPECT_EQ(hero->GetNextMotion(), walk);
    EXPECT_EQ(hero->m_motionState.m_mode, 2);
    EXPECT_EQ(hero->m_nextMotionState.m_frame, 1.5f);
    EXPECT_EQ(hero->GetMotionName(), "Walk");  // names stay
    hero->SwapMotions();
    EXPECT_EQ(hero->GetMotion(), walk);
    EXPECT_EQ(hero->GetNextMotion(), run);
    EXPECT_EQ(hero->m_motionState.m_frame, 1.5f);
    EXPECT_EQ(hero->m_nextMotionState.m_mode, 2);
    hero->ClearNextMotion();
    EXPECT_EQ(hero->GetNextMotion(), nullptr);
    EXPECT_EQ(hero->m_nextMotionState.m_mode, 0);
    EXPECT_EQ(hero->GetNextMotionName(), "Run");
}

TEST_F(MotionTest, TimeScaleAdvancesTimeScaledInstancesOnlyAndZeroKeepsAFinitePose) {
    CInstance* scaled = Hero("Walk");
    CInstance* plain = Hero("Walk");
    plain->m_timeScaled = false;
    for (CInstance* hero : {scaled, plain}) {
        hero->m_motionState.m_mode = 1;
        // Far beyond the frames reached here, so that neither the end nor a loop affects the
        // result.
        hero->m_motionState.m_lastFrame = 100.0f;
    }
    // 20 ms at scale 3 count as 60 ms for the scaled hero, which at 30 frames a second is frame
    // 1.8. The other hero ignores the scale and reaches 0.6.
    m_list.Update(20, 3);
    EXPECT_FLOAT_EQ(scaled->m_motionState.m_frame, 60 * 30 * 0.001f);
    EXPECT_FLOAT_EQ(plain->m_motionState.m_frame, 20 * 30 * 0.001f);

    // Scale 0 gives the scaled hero a step of no time. Its frame must stay at 1.8, and a division
    // by that zero step would show up as a value that is not finite.
    m_list.Update(16, 0);
    EXPECT_FLOAT_EQ(scaled->m_motionState.m_frame, 60 * 30 * 0.001f);
    ASSERT_EQ(scaled->GetBoneMatrices().size(), 3u);
    for (const Matrix& m : scaled->GetBoneMatrices())
        for (const auto& row : m.m)
            for (const float v : row)
                EXPECT_TRUE(std::isfinite(v));
}

TEST_F(MotionTest, BoneShapeLinesDrawSpheresAndCapsulesThroughTheSourceBones) {
    CInstance* hero = Hero("Walk");
    hero->SetPosition(1, 2, 3);
    hero->m_motionState.m_frame = 2.0f;
    m_list.Update(0, 1);
    auto& shapes = hero->GetSkeleton().GetShapes();
    sealengine::CBoneCollisionShape sphere;
    sphere.m_shapeType = 0;
    sphere.m_bone = 1;
    sphere.m_pointA = {0.1f, 0.0f, 0.0f};
    sphere.m_radius = 0.2f;
    sealengine::CBoneCollisionShape capsule;
    capsule.m_shapeType = 1;
    capsule.m_bone = 2;
    capsule.m_pointA = {0.0f, 0.0f, 0.0f};
    capsule.m_pointB = {0.5f, 0.0f, 0.0f};
    capsule.m_radius = 0.1f;
    // Bone 7 does not exist in this skeleton of three bones. The shape sits between the two valid
    // ones, so it must neither draw anything nor use up a number: the capsule counts as shape 2.
    sealengine::CBoneCollisionShape stray = sphere;
    stray.m_bone = 7;
    shapes.Add(sphere);
    shapes.Add(stray);
    shapes.Add(capsule);

    CInstance* lines = Make(9);
    // Scales the radius of the sphere, 0.2 to 0.4, and leaves the capsule's 0.1 as it is.
    lines->m_scale[0] = 2.0f;
    lines->AddLine({0, 0, 0}, 1, {1, 1, 1}, 2);  // replaced
    lines->AddBoneShapeLines(*hero, 0, 1);

    // The bone matrices do not contain the hero's place in the world. The hero is neither turned
    // nor scaled, so adding its position (1, 2, 3) is enough.
    const auto carried = [&](int bone, Vector3 p) {
        const Vector3 q = math::Vec3TransformCoord(hero->GetBoneMatrices()[bone], p);
        return Vector3{q.x + 1, q.y + 2, q.z + 3};
    };
    // 18 degrees in radians: 20 such segments close a circle.
    const float step = 18.0f * 3.1415927f * 0.0055555557f;
    // Circle plane 0 is x-z, 1 y-z, 2 x-y; each segment i from angle i to i + 1.
    const auto circlePoint = [&](Vector3 c, float r, int plane, int i) {
        const float u = r * std::cos(i * step), v = r * std::sin(i * step);
        return plane == 0 ? Vector3{c.x + u, c.y, c.z + v}
                          : plane == 1 ? Vector3{c.x, c.y + u, c.z + v} : Vector3{c.x + u, c.y + v, c.z};
    };
    std::vector<std::pair<Vector3, Vector3>> expected;
    std::vector<std::uint32_t> colours;
    // Lines are compared by index, so the order of planes and segments counts. A sphere is 3
    // circles of 20 lines. The sphere and the capsule's two ends make 180, and the capsule's 4
    // sides bring the total to 184.
    const auto wireSphere = [&](Vector3 c, float r, std::uint32_t colour) {
        for (int plane = 0; plane < 3; ++plane)
            for (int i = 0; i < 20; ++i) {
                expected.push_back({circlePoint(c, r, plane, i), circlePoint(c, r, plane, i + 1)});
                colours.push_back(colour);
            }
    };
    wireSphere(carried(1, {0.1f, 0, 0}), 0.4f, 0x0040FFFFu);  // selected 1, radius x scale x
    wireSphere(carried(2, {0, 0, 0}), 0.1f, 0x00FF40FFu);     // shape 2 is not selected
    wireSphere(carried(2, {0.5f, 0, 0}), 0.1f, 0x00FF40FFu);
    // The sides run from one end of the capsule to the other, offset by its radius in the bone's
    // own space before the bone carries them.
    for (const Vector3 o : {Vector3{0, -0.1f, 0}, Vector3{0, 0.1f, 0}, Vector3{0, 0, 0.1f}, Vector3{0, 0, -0.1f}}) {
        expected.push_back({carried(2, o), carried(2, {0.5f + o.x, o.y, o.z})});
        colours.push_back(0x00FF40FFu);
    }
    const auto& got = lines->GetLines();
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        ExpectNear({got[i].m_start.m_x, got[i].m_start.m_y, got[i].m_start.m_z}, expected[i].first);
        ExpectNear({got[i].m_end.m_x, got[i].m_end.m_y, got[i].m_end.m_z}, expected[i].second);
        EXPECT_EQ(got[i].m_start.m_colour, colours[i]);
        EXPECT_EQ(got[i].m_end.m_colour, colours[i]);
    }
    // Selected 2 colours the second valid shape's number, the capsule's.
    lines->AddBoneShapeLines(*hero, 5, 2);
    EXPECT_EQ(lines->GetLines().back().m_start.m_colour, 0x00FFFF40u);
    EXPECT_EQ(lines->GetLines().front().m_start.m_colour, 0x00FF40FFu);
}

TEST_F(MotionTest, BonePositionsAndTargetsOutsideTheirRangesGiveNothing) {
    CInstance* hero = Hero("Walk");
    m_list.Update(0, 1);
    const Vector3 point{1, 2, 3};
    // The hero has bones 0 to 2, so -1 and 3 lie just outside, and the point comes back unchanged.
    ExpectNear(hero->GetBonePosition(-1, point), point);
    ExpectNear(hero->GetBonePosition(3, point), point);
    const int other = m_list.Add(&m_ground);
    // Targets hold slot numbers that are looked up on each call. That is why 99, beyond the list,
    // gives null, and why releasing the slot below turns a valid target into null with no stale
    // pointer left.
    hero->m_targets[0] = other;
    hero->m_targets[1] = 99;
    EXPECT_EQ(hero->GetTargetInstance(0), m_list.GetInstance(other));
    EXPECT_EQ(hero->GetTargetInstance(1), nullptr);
    EXPECT_EQ(hero->GetTargetInstance(16), nullptr);
    m_list.Release(other);
    EXPECT_EQ(hero->GetTargetInstance(0), nullptr);
    std::vector<Matrix> bind;
    ASSERT_TRUE(hero->GetBindPoseMatrices(bind));
    ASSERT_EQ(bind.size(), 3u);
    EXPECT_NEAR(bind[1].m[3][0], 1.0f, 1e-5f);  // the rest position, one unit along x
}

}  // namespace

namespace {

// Each type forms its own path from the name: type 4 needs the extension in it, while type 1 does
// not. Type 3 answers false even for Fx\Fire, which it can load, and so does type 0 for any file
// of that name.
TEST_F(InstanceTest, ResourcesAreFoundByTheNameTheirTypeBuilds) {
    const struct {
        int type;
        const char* name;
        bool exists;
    } cases[] = {{1, "Floor", true},      {2, "Loose", true},           {1, "Missing", false},
                 {4, "Light\\Day.litp", true}, {4, "Light\\Day", false}, {8, "Fx\\Spark", true},
                 {8, "Floor\\Floor", false}, {3, "Fx\\Fire", false},     {0, "Floor", false}};
    for (const auto& c : cases) {
        CInstance* instance = Make(c.type);
        EXPECT_EQ(instance->ResourceExists(c.name), c.exists) << c.type << " " << c.name;
    }
    CInstance alone(nullptr, nullptr);
    alone.SetType(1);
    EXPECT_FALSE(alone.ResourceExists("Floor"));
}

TEST_F(InstanceTest, LightParametersAreSavedAsAFileInsideTheGameFolder) {
    CInstance* light = Make(4);
    EXPECT_FALSE(light->SaveLightParams(""));
    ASSERT_TRUE(light->SaveLightParams("Saved.litp"));  // defaults, made on the way
    ASSERT_NE(light->GetLightParams(), nullptr);
    // A fresh list written to memory gives the reference. The saved file must be exactly those
    // bytes, with no header or trailer around them.
    sealengine::CLightParamList defaults;
    fileimage::CFileImageMaker maker;
    ASSERT_TRUE(defaults.Write(maker));
    const std::string written = m_folder.Read("Saved.litp");
    EXPECT_EQ(written.size(), 172u);
    EXPECT_EQ(written, std::string(maker.GetVector().begin(), maker.GetVector().end()));
    // A path that climbs out of the game folder is refused.
    EXPECT_FALSE(light->SaveLightParams("..\\Outside.litp"));
    CInstance* model = Make(1);
    EXPECT_FALSE(model->SaveLightParams("Model.litp"));
}

TEST_F(InstanceTest, ModelQueriesAnswerOnlyWithAModel) {
    m_list.SetBackground(false);
    CInstance* hero = Make(2);
    std::string name;
    Vector3 angles{};
    EXPECT_FALSE(hero->GetMaterialName(0, name));
    EXPECT_EQ(hero->GetModelReport(), "");
    EXPECT_FALSE(hero->GetBoneAngles(0, angles));
    std::vector<Matrix> bind;
    EXPECT_FALSE(hero->GetBindPoseMatrices(bind));
    ASSERT_TRUE(hero->Load("Hero"));
    EXPECT_FALSE(hero->GetMaterialName(0, name));  // a model without materials
    EXPECT_NE(hero->GetModelReport(), "");
    // Bone 2 is the last of the three, so 3 and -1 test both sides of the valid range.
    EXPECT_TRUE(hero->GetBoneAngles(2, angles));
    EXPECT_FALSE(hero->GetBoneAngles(3, angles));
    EXPECT_FALSE(hero->GetBoneAngles(-1, angles));
}

}  // namespace
