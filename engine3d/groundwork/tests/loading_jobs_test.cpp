/*
 * Checks loading jobs that run on a worker thread, at once on the calling thread, or not at all,
 * and the release of shared objects. A Target stands in for an object being loaded: posting a job
 * for it raises its loading flag, and Load stores the result and then clears the flag. Threads
 * meet either at that flag or in WaitIdle, and a target must outlive the job that points at it.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "engine3d/groundwork/shared_object.h"
#include "engine3d/groundwork/worker_thread.h"
#include "foundation/threads/event.h"

namespace {

// A target with one loading flag and one result, as an instance keeps them.
struct Target {
    explicit Target(bool succeed = true, thread::CEvent* gate = nullptr) : m_succeed(succeed), m_gate(gate) {}

    // Waits at the gate if there is one, records the run, then clears the flag with a release
    // store. That store makes the plain members m_result and m_thread visible to a thread that
    // sees the cleared flag through an acquire load.
    bool Load() {
        if (m_gate)
            m_gate->Wait();
        ++m_runs;
        m_thread = std::this_thread::get_id();
        m_result = std::make_unique<int>(42);  // stored before the flag clears
        m_loading.store(false, std::memory_order_release);
        return m_succeed;
    }

    bool m_succeed;
    // Borrowed, not owned; null means that Load does not wait.
    thread::CEvent* m_gate;
    std::atomic<bool> m_loading{false};
    std::atomic<int> m_runs{0};
    std::unique_ptr<int> m_result;
    std::thread::id m_thread;
};

std::atomic<int> g_jobsDeleted{0};

// The engine's job, counting its deletions.
class CountedJob : public thread::CWorkerThread<Target, bool> {
public:
    using CWorkerThread::CWorkerThread;
    ~CountedJob() override { ++g_jobsDeleted; }
};

TEST(LoadingJobs, APostedJobRunsOnceOnTheWorkerAndPublishesItsResultBeforeTheFlagClears) {
    thread::CWorkerThreadManager manager;
    ASSERT_TRUE(manager.Start());
    Target target;
    // The flag starts out false, so the call itself has to raise it; otherwise the loop below
    // could end before the result exists.
    EXPECT_TRUE(sealengine::PostLoadingJob(&manager, true, target.m_loading, &target, &Target::Load));
    // The window thread learns of the end only from the flag.
    while (target.m_loading.load(std::memory_order_acquire))
        std::this_thread::yield();
    ASSERT_NE(target.m_result, nullptr);
    EXPECT_EQ(*target.m_result, 42);
    // Load still reads m_succeed after clearing the flag, so the cleared flag alone does not make
    // it safe to destroy the target.
    manager.WaitIdle();
    EXPECT_EQ(target.m_runs, 1);
    EXPECT_NE(target.m_thread, std::this_thread::get_id());
}

TEST(LoadingJobs, WaitIdleReturnsAfterEveryEarlierJob) {
    thread::CWorkerThreadManager manager;
    ASSERT_TRUE(manager.Start());
    thread::CEvent gate;
    ASSERT_TRUE(gate.Create());
    // The closed gate keeps this job unfinished until the opener thread sets it.
    Target held(true, &gate);
    // Held by pointer so that the targets keep their addresses while the vector grows, since
    // queued jobs point at them.
    std::vector<std::unique_ptr<Target>> others;
    sealengine::PostLoadingJob(&manager, true, held.m_loading, &held, &Target::Load);
    for (int i = 0; i < 5; ++i) {
        others.push_back(std::make_unique<Target>());
        sealengine::PostLoadingJob(&manager, true, others.back()->m_loading, others.back().get(),
                                   &Target::Load);
    }
    // This thread is about to block in WaitIdle, so another one must open the gate. The delay
    // makes it likely that the wait begins while the first job is still held.
    std::thread opener([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        gate.Set();
    });
    manager.WaitIdle();
    opener.join();
    EXPECT_FALSE(held.m_loading);
    for (const auto& target : others) {
        EXPECT_EQ(target->m_runs, 1);
        EXPECT_FALSE(target->m_loading);
    }
}

TEST(LoadingJobs, ShutdownReleasesQueuedJobsWithoutRunningThem) {
    g_jobsDeleted = 0;
    Target targets[3];
    {
        thread::CWorkerThreadManager manager;  // no worker: the jobs stay queued
        for (Target& target : targets) {
            // AddJob is called directly here, so the flag is raised by hand.
            target.m_loading = true;
            manager.AddJob(new CountedJob(&target, &Target::Load));
        }
        manager.Shutdown();
        // Checked while the manager still exists, which shows that Shutdown deleted the jobs and
        // not the manager's destructor.
        EXPECT_EQ(g_jobsDeleted, 3);
    }
    for (const Target& target : targets) {
        EXPECT_EQ(target.m_runs, 0);
        EXPECT_TRUE(target.m_loading);  // a job released unrun leaves the flag set
    }
}

TEST(LoadingJobs, WithoutBackgroundLoadingTheMemberRunsAtOnceAndItsResultComesBack) {
    thread::CWorkerThreadManager manager;
    for (bool succeed : {true, false}) {
        Target target(succeed);
        // With background loading off, the manager needs no Start: Load runs on this thread before
        // the call returns, and the return value is Load's own.
        EXPECT_EQ(sealengine::PostLoadingJob(&manager, false, target.m_loading, &target, &Target::Load),
                  succeed);
        EXPECT_EQ(target.m_runs, 1);
        EXPECT_EQ(target.m_thread, std::this_thread::get_id());
        EXPECT_FALSE(target.m_loading);
    }
}

TEST(LoadingJobs, AJobOfAVoidMemberRunsIt) {
    struct Rebuilder {
        void Rebuild() { ++m_rebuilds; }
        std::atomic<int> m_rebuilds{0};
    } service;
    thread::CWorkerThreadManager manager;
    ASSERT_TRUE(manager.Start());
    manager.AddJob(new thread::CWorkerThread<Rebuilder, void>(&service, &Rebuilder::Rebuild));
    // This job has no loading flag, so waiting for idle is how the test learns that it has run.
    manager.WaitIdle();
    EXPECT_EQ(service.m_rebuilds, 1);
}

TEST(LoadingJobs, ReleaseSharedDeletesAtZeroOnly) {
    // A local class cannot use an automatic variable of its function, so the counter is static;
    // the separate assignment resets it if the test runs again in the same process.
    static int deleted;
    deleted = 0;
    struct Shared : sealengine::CSharedObject {
        ~Shared() override { ++deleted; }
    };
    auto* object = new Shared;
    // A new object starts with one reference, so the first AddRef returns 2.
    EXPECT_EQ(object->AddRef(), 2);
    EXPECT_EQ(sealengine::ReleaseShared(object), 1);
    EXPECT_EQ(deleted, 0);
    EXPECT_EQ(object->GetRefCount(), 1);
    // The last release deletes the object, so the pointer must not be used after this.
    EXPECT_EQ(sealengine::ReleaseShared(object), 0);
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(sealengine::ReleaseShared(nullptr), 0);
}

}  // namespace
