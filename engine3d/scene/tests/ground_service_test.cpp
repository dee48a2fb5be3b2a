#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

#include "engine3d/scene/tests/scene_fixture.h"
#include "engine3d/groundwork/worker_thread.h"
#include "testing/time_scale.h"

namespace {

using sealengine::C2DDetection;
using sealengine::CInstance;
using sealengine::S3D;

class GroundServiceTest : public scenetest::SceneFixture {
protected:
    CInstance* Floor(float x, float y, float z) {
        m_list.SetBackground(false);
        CInstance* floor = Make(1);
        floor->SetPosition(x, y, z);
        EXPECT_TRUE(floor->Load("Floor"));
        return floor;
    }
};

TEST_F(GroundServiceTest, WithoutCollisionMeshesNothingMovesAndQueriesAreNeutral) {
    const S3D moved = m_ground.Move({1, 2, 3}, {4, 5, 6}, 0.5f);
    EXPECT_EQ(moved.x, 1.0f);
    EXPECT_EQ(moved.y, 2.0f);
    EXPECT_EQ(moved.z, 3.0f);
    EXPECT_EQ(m_ground.GetHeight(1, 1), 0.0f);
    math::Vector3 point{};
    EXPECT_FALSE(m_ground.Pick({0, 10, 0}, {1, -10, 1}, math::Matrix{}, point));
    std::vector<sealengine::CLine> lines;
    EXPECT_TRUE(m_ground.GetDebugLines(lines));
    EXPECT_TRUE(lines.empty());
    EXPECT_TRUE(m_ground.GetPath().empty());
    // A skinned model without a collision mesh adds nothing either.
    m_list.SetBackground(false);
    ASSERT_TRUE(Make(2)->Load("Hero"));
    EXPECT_EQ(m_ground.GetListCount(), 0u);
    EXPECT_EQ(m_ground.Move({1, 2, 3}, {4, 5, 6}, 0.5f).x, 1.0f);
}

TEST_F(GroundServiceTest, MovesFollowTheFloorAndStopAtItsWall) {
    Floor(0, 0, 0);
    // Clipped at the open edge z = 10 by the radius, then at the floor's height.
    const S3D moved = m_ground.Move({5, 0, 5}, {5, 0, 12}, 0.5f);
    EXPECT_FLOAT_EQ(moved.x, 5.0f);
    EXPECT_FLOAT_EQ(moved.y, 1.0f);
    EXPECT_FLOAT_EQ(moved.z, 9.5f);
    // The wall itself is vertical: only the floor is ground.
    EXPECT_EQ(m_ground.GetHeight(5, 10.5f), 0.0f);
}

TEST_F(GroundServiceTest, MovingACollisionInstanceRebuildsTheGroundAtItsNewPlaceOnlyWhenItMoves) {
    CInstance* floor = Floor(0, 0, 0);
    EXPECT_FLOAT_EQ(m_ground.GetHeight(5, 5), 1.0f);
    const int rebuilds = m_ground.GetRebuildCount();
    floor->SetPosition(0, 0, 0);
    EXPECT_EQ(m_ground.GetRebuildCount(), rebuilds);
    floor->SetPosition(20, 2, 0);
    EXPECT_EQ(m_ground.GetRebuildCount(), rebuilds + 1);
    EXPECT_EQ(m_ground.GetHeight(5, 5), 0.0f);
    EXPECT_FLOAT_EQ(m_ground.GetHeight(25, 5), 3.0f);
    // A second floor elsewhere: both are ground.
    CInstance* second = Floor(0, 0, 0);
    EXPECT_FLOAT_EQ(m_ground.GetHeight(5, 5), 1.0f);
    EXPECT_FLOAT_EQ(m_ground.GetHeight(25, 5), 3.0f);
    // Releasing the models: once the rebuild jobs have run, no ground at all.
    second->Unload();
    floor->Unload();
    m_workers.WaitIdle();
    EXPECT_EQ(m_ground.GetListCount(), 0u);
    EXPECT_EQ(m_ground.GetHeight(5, 5), 0.0f);
    EXPECT_EQ(m_ground.GetHeight(25, 5), 0.0f);
}

// Rebuild jobs on the worker while this thread queries: run under the
// sanitizer builds to catch races; the service counts any moment a thread
// held both locks.
TEST_F(GroundServiceTest, RebuildJobsRunBesideQueriesWithoutHoldingBothLocks) {
    Floor(0, 0, 0);
    // A rebuild costs the sanitizer builds many times what it costs the plain
    // build, and their checks need far fewer of them to meet the queries.
    const int jobs = 1000 / testsupport::TestTimeScale();
    // The target is read before the jobs are queued: the worker may run some
    // of them before this thread gets to read the count again.
    const int target = m_ground.GetRebuildCount() + jobs;
    for (int i = 0; i < jobs; ++i)
        m_workers.AddJob(new thread::CWorkerThread<C2DDetection, void>(&m_ground, &C2DDetection::Rebuild));
    int queries = 0;
    math::Matrix identity{};
    for (int i = 0; i < 4; ++i)
        identity.m[i][i] = 1.0f;
    // Queries go on at least until every job has run; a lost job ends the
    // wait with a failure instead of spinning until the test's time limit.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(30 * testsupport::TestTimeScale());
    while (m_ground.GetRebuildCount() < target || queries < 1000) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline)
            << "only " << m_ground.GetRebuildCount() << " of " << target << " rebuilds ran";
        const float t = 0.5f + static_cast<float>(queries % 80) * 0.1f;
        EXPECT_FLOAT_EQ(m_ground.GetHeight(t, 9.0f - t), 1.0f);
        const S3D moved = m_ground.Move({5, 0, 5}, {5 + t, 0, 12}, 0.3f);
        EXPECT_TRUE(std::isfinite(moved.x) && std::isfinite(moved.z));
        EXPECT_LE(moved.z, 10.0f);
        math::Vector3 point{};
        EXPECT_TRUE(m_ground.Pick({t, 10, 1}, {t + 1, -10, 2}, identity, point));
        ++queries;
        // The map lock is free between rounds, as between a game's frames:
        // the worker's swap waits for it, and an unfair lock taken again at
        // once could keep it waiting.
        std::this_thread::yield();
    }
    m_workers.WaitIdle();
    EXPECT_EQ(m_ground.GetRebuildCount(), target);
    EXPECT_EQ(m_ground.GetLockOverlapCount(), 0);
}

}  // namespace
