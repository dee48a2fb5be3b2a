/*
 * Tests events, threads, the job queue, the clock, waiting for processes and a shared reference
 * count with real threads and child processes. The job tests hand counted jobs to a manager; a job
 * writes its id and thread into a shared log and counts its own destruction there, so a test can
 * check order, thread and lifetime. Events and short sleeps bring the threads together in a chosen
 * order. A log must be declared before its manager, because jobs still use it while the manager is
 * being destroyed.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <mutex>
#include <thread>
#include <vector>

#include "foundation/threads/clock.h"
#include "foundation/threads/event.h"
#include "foundation/memory/i_memory.h"
#include "foundation/threads/thread.h"
#include "foundation/worker_thread_manager.h"
#include "platform/dialog/box_recorder.h"

namespace {

// What the jobs of one test did, in order.
struct JobLog {
    // Guards the two vectors. The release count is atomic instead, since it changes outside this
    // lock.
    std::mutex mutex;
    std::vector<int> ran;
    std::vector<std::thread::id> threads;
    std::atomic<int> released{0};
};

// A job that starts with one reference, which passes to the manager with AddJob; the tests never
// release a job themselves. The log and the gate are borrowed and must outlive the job.
class RecordingJob : public IWorkerThread {
public:
    RecordingJob(JobLog* log, int id, thread::CEvent* gate = nullptr) : m_log(log), m_id(id), m_gate(gate) {}

    int AddRef() override { return ++m_refs; }
    int Release() override {
        // The count is kept in a local because m_refs is gone after the delete. For the same
        // reason the log is updated before it.
        const int count = --m_refs;
        if (count == 0) {
            ++m_log->released;
            delete this;
        }
        return count;
    }
    void Run() override {
        // Waits before taking the lock, so a job held at its gate does not block readers of the
        // log.
        if (m_gate)
            m_gate->Wait();
        std::lock_guard<std::mutex> lock(m_log->mutex);
        m_log->ran.push_back(m_id);
        m_log->threads.push_back(std::this_thread::get_id());
    }

private:
    JobLog* m_log;
    int m_id;
    thread::CEvent* m_gate;
    std::atomic<int> m_refs{1};
};

// Sequence(3, 2) gives {3, 4}.
std::vector<int> Sequence(int from, int count) {
    std::vector<int> ids;
    for (int i = 0; i < count; ++i)
        ids.push_back(from + i);
    return ids;
}

// CPU time of the calling thread, which stands still while the thread is blocked. This is what
// separates a sleeping wait from a busy one.
double ThreadCpuMillis() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

}  // namespace

TEST(Event, AutoResetSignalIsTakenByOneWait) {
    thread::CEvent event;
    EXPECT_FALSE(event.Set());  // nothing exists before Create
    EXPECT_FALSE(event.Wait(0));

    ASSERT_TRUE(event.Create());
    EXPECT_FALSE(event.Wait(0));  // not signalled when made
    ASSERT_TRUE(event.Set());
    EXPECT_TRUE(event.Wait(0));
    EXPECT_FALSE(event.Wait(0));  // the wait consumed it

    event.Set();
    // Withdraws a signal that no wait has taken yet.
    event.Reset();
    EXPECT_FALSE(event.Wait(0));

    event.Set();
    ASSERT_TRUE(event.Create());  // re-creating drops the old signal
    EXPECT_FALSE(event.Wait(0));
}

TEST(Event, WakesAWaitingThread) {
    thread::CEvent event;
    ASSERT_TRUE(event.Create());
    std::atomic<bool> woke{false};
    std::thread waiter([&] { woke = event.Wait(thread::kInfinite); });
    // Gives the waiter time to block first. If it is slower, the signal stays set and its wait
    // still succeeds, so the result does not depend on the timing.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    event.Set();
    waiter.join();
    EXPECT_TRUE(woke);
    // Waking the thread used up the signal, just as a wait that does not block would.
    EXPECT_FALSE(event.Wait(0));
}

TEST(Event, WaitAnyTakesTheLowestSignalledIndex) {
    thread::CEvent stop, work;
    ASSERT_TRUE(stop.Create());
    ASSERT_TRUE(work.Create());
    thread::CEvent* const events[2] = {&stop, &work};

    EXPECT_EQ(thread::CEvent::WaitAny(events, 2, 0), -1);
    // Signalled in the reverse order of the array, so the result 0 shows that position counts and
    // not age.
    work.Set();
    stop.Set();
    EXPECT_EQ(thread::CEvent::WaitAny(events, 2, 0), 0);
    EXPECT_EQ(thread::CEvent::WaitAny(events, 2, 0), 1);  // the other signal is still there
    EXPECT_EQ(thread::CEvent::WaitAny(events, 2, 0), -1);

    std::thread setter([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        work.Set();
    });
    EXPECT_EQ(thread::CEvent::WaitAny(events, 2, thread::kInfinite), 1);
    setter.join();

    thread::CEvent missing;
    thread::CEvent* const withMissing[2] = {&stop, &missing};
    // An event without Create makes the call fail with -1, the same value as a timeout.
    EXPECT_EQ(thread::CEvent::WaitAny(withMissing, 2, 0), -1);
}

TEST(Thread, RunsItsFunctionAndWaitsForItOnRestartAndDestruction) {
    // The gate resets itself, so one Set lets one run through and the second run blocks again
    // until the opener acts.
    struct Context {
        std::atomic<int> runs{0};
        thread::CEvent gate;
    } context;
    ASSERT_TRUE(context.gate.Create());
    // Captures nothing, so it converts to a plain function pointer; the context travels through
    // the void pointer.
    auto body = [](void* argument) -> unsigned {
        auto* c = static_cast<Context*>(argument);
        c->gate.Wait();
        ++c->runs;
        return 0;
    };

    // Declared outside the block because the destructor of the worker waits for the run that this
    // thread sets free. It can be joined only after that.
    std::thread opener;
    {
        thread::CThread worker;
        EXPECT_FALSE(worker.IsStarted());
        EXPECT_TRUE(worker.Wait(0));  // nothing to wait for
        ASSERT_TRUE(worker.Start(body, &context));
        EXPECT_TRUE(worker.IsRunning());
        EXPECT_FALSE(worker.Wait(0));
        EXPECT_FALSE(worker.Wait(10));
        context.gate.Set();
        EXPECT_TRUE(worker.Wait());
        // Unlike the signal of an event, the end of a thread is not used up by a wait.
        EXPECT_TRUE(worker.Wait(0));
        EXPECT_FALSE(worker.IsRunning());
        EXPECT_EQ(context.runs, 1);

        ASSERT_TRUE(worker.Start(body, &context));
        opener = std::thread([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            context.gate.Set();
        });
        // Leaving the scope blocks until the second run has ended.
    }
    // Reading 2 before the join shows that the destructor waited for the second run.
    EXPECT_EQ(context.runs, 2);
    opener.join();
}

TEST(WorkerThreadManager, JobsRunOneAtATimeInOrderOnTheWorker) {
    JobLog log;
    {
        thread::CWorkerThreadManager manager;
        ASSERT_TRUE(manager.Start());
        for (int i = 0; i < 50; ++i)
            manager.AddJob(new RecordingJob(&log, i));
        manager.WaitIdle();
        // Read without the lock: WaitIdle has returned, so the worker no longer touches the log.
        EXPECT_EQ(log.ran, Sequence(0, 50));
        // Idle means that the jobs have been released as well, not just that they have run.
        EXPECT_EQ(log.released, 50);
        for (std::thread::id id : log.threads) {
            EXPECT_EQ(id, log.threads.front());
            EXPECT_NE(id, std::this_thread::get_id());
        }
        // Idle again: returns at once.
        manager.WaitIdle();
    }
    // The destructor must not release a finished job a second time.
    EXPECT_EQ(log.released, 50);
}

TEST(WorkerThreadManager, JobsAddedWhileStoppedRunAfterStart) {
    JobLog log;
    thread::CWorkerThreadManager manager;
    manager.WaitIdle();  // empty and idle: returns at once without a worker
    for (int i = 0; i < 3; ++i)
        manager.AddJob(new RecordingJob(&log, i));
    ASSERT_TRUE(manager.Start());
    manager.WaitIdle();
    EXPECT_EQ(log.ran, Sequence(0, 3));

    // Ends the worker but keeps the manager usable: it accepts jobs and runs them after the next
    // Start.
    manager.Stop();
    for (int i = 3; i < 6; ++i)
        manager.AddJob(new RecordingJob(&log, i));
    {
        std::lock_guard<std::mutex> lock(log.mutex);
        EXPECT_EQ(log.ran.size(), 3u);  // stopped: nothing runs
    }
    ASSERT_TRUE(manager.Start());
    manager.WaitIdle();
    EXPECT_EQ(log.ran, Sequence(0, 6));
    EXPECT_EQ(log.released, 6);
}

TEST(WorkerThreadManager, ShutdownFinishesTheRunningAndQueuedJobs) {
    JobLog log;
    thread::CEvent gate;
    ASSERT_TRUE(gate.Create());
    thread::CWorkerThreadManager manager;
    ASSERT_TRUE(manager.Start());
    manager.AddJob(new RecordingJob(&log, 0, &gate));  // holds the worker until the gate opens
    for (int i = 1; i < 6; ++i)
        manager.AddJob(new RecordingJob(&log, i));

    std::thread opener([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        // A job added while Shutdown waits for the worker still runs.
        manager.AddJob(new RecordingJob(&log, 6));
        // Opened after job 6 is queued. Until then job 0 holds the worker, so Shutdown cannot have
        // finished early.
        gate.Set();
    });
    // Blocks this thread while the opener adds the last job. Ids 0 to 6 must then have run in
    // order.
    manager.Shutdown();
    opener.join();
    EXPECT_EQ(log.ran, Sequence(0, 7));
    EXPECT_EQ(log.released, 7);
}

// A job that waits for its own manager would wait for itself.
TEST(WorkerThreadManager, WaitIdleFromAJobReturnsAtOnceWithADebugLine) {
    // Sets its flag after WaitIdle returns, so a manager that waited for itself would hang the
    // test instead of failing a check.
    class WaitingJob : public IWorkerThread {
    public:
        WaitingJob(thread::CWorkerThreadManager* manager, std::atomic<bool>* returned)
            : m_manager(manager), m_returned(returned) {}
        int AddRef() override { return ++m_refs; }
        int Release() override {
            const int count = --m_refs;
            if (count == 0)
                delete this;
            return count;
        }
        void Run() override {
            m_manager->WaitIdle();
            *m_returned = true;
        }

    private:
        thread::CWorkerThreadManager* m_manager;
        std::atomic<bool>* m_returned;
        std::atomic<int> m_refs{1};
    };

    // Must exist before the job runs, to catch the debug line it causes.
    platform::dialog::CBoxRecorder recorder;
    JobLog log;
    std::atomic<bool> returned{false};
    thread::CWorkerThreadManager manager;
    ASSERT_TRUE(manager.Start());
    manager.AddJob(new WaitingJob(&manager, &returned));
    manager.AddJob(new RecordingJob(&log, 1));
    manager.WaitIdle();  // on the window thread it still waits for both
    EXPECT_TRUE(returned);
    // The job queued behind the waiting one still runs, so the early return leaves the queue
    // intact.
    EXPECT_EQ(log.ran, Sequence(1, 1));
    EXPECT_EQ(recorder.RecordedDebugTexts(),
              std::vector<std::string>{"WaitIdle called from a job on the worker thread: returning at once"});
}

TEST(WorkerThreadManager, ShutdownWithoutWorkerReleasesQueuedJobsUnrun) {
    JobLog log;
    {
        thread::CWorkerThreadManager manager;
        for (int i = 0; i < 4; ++i)
            manager.AddJob(new RecordingJob(&log, i));
        manager.Shutdown();
        EXPECT_TRUE(log.ran.empty());
        EXPECT_EQ(log.released, 4);

        // The manager accepts jobs even after Shutdown. With no worker to run them they are
        // released unrun, which brings the count from 4 to 6.
        for (int i = 0; i < 2; ++i)
            manager.AddJob(new RecordingJob(&log, i));
    }  // the destructor releases these too
    EXPECT_TRUE(log.ran.empty());
    EXPECT_EQ(log.released, 6);
}

namespace {
// The time source is a plain function pointer and cannot capture, so the script is kept in
// globals.
const std::uint32_t* g_readings = nullptr;
int g_nextReading = 0;
std::uint32_t ScriptedReading() {
    // One reading is used up per call, so a GetTime that asked the source twice would put the
    // later steps out of line.
    return g_readings[g_nextReading++];
}
}  // namespace

// The steps fit a comparison by 32-bit difference from the last value. From 0xFFFFFFF0 to 5 the
// difference is 21, a small step ahead; from 100 to 90 it is -10, so 100 is returned again. From
// 40 to 0x80000028 it is exactly 0x80000000, which still counts as ahead.
TEST(Clock, NeverGoesBackButKeepsRunningThroughTheWrap) {
    struct Step {
        std::uint32_t reading;
        std::uint32_t expected;
    };
    const Step steps[] = {
        {100, 100},
        {90, 100},  // slightly below: the last value again
        {90, 100},
        {150, 150},
        {0xFFFFFF00u, 0xFFFFFF00u},
        {0xFFFFFFF0u, 0xFFFFFFF0u},
        {5, 5},  // the 32-bit counter wrapped: time went on
        {3, 5},  // slightly below again
        {40, 40},
        {0x80000028u, 0x80000028u},  // half the range ahead is still ahead
    };
    std::uint32_t readings[std::size(steps)];
    for (std::size_t i = 0; i < std::size(steps); ++i)
        readings[i] = steps[i].reading;
    g_readings = readings;
    g_nextReading = 0;
    common::SetTimeSource(&ScriptedReading);
    for (const Step& step : steps)
        EXPECT_EQ(common::GetTime(), step.expected) << "reading " << step.reading;
    // Detaches the script before its local array goes out of scope, and restores the platform
    // clock for the check below.
    common::SetTimeSource(nullptr);

    // The platform clock moves forward in milliseconds.
    const std::uint32_t before = common::GetTime();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const std::uint32_t after = common::GetTime();
    // The unsigned difference stays right if the counter wraps in between. The bounds are wide to
    // allow for a coarse clock and a busy machine.
    EXPECT_GE(after - before, 15u);
    EXPECT_LT(after - before, 5000u);
}

TEST(Clock, MinimumTimerPeriodIsRememberedUntilEnded) {
    EXPECT_EQ(thread::GetMinimumTimerPeriod(), 0u);
    const std::uint32_t period = thread::SetMinimumTimerPeriod();
    EXPECT_GE(period, 1u);
    EXPECT_EQ(thread::GetMinimumTimerPeriod(), period);
    EXPECT_EQ(thread::SetMinimumTimerPeriod(), period);  // a second call ends the first
    thread::EndMinimumTimerPeriod();
    EXPECT_EQ(thread::GetMinimumTimerPeriod(), 0u);
}

TEST(ProcessWait, ReturnsWhenTheProcessEndsWithoutSpinning) {
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Runs until the parent's helper thread lets it go.
        close(pipeEnds[1]);
        char byte;
        // read returns 0 once no write end is open any more, which is why the child closes its own
        // copy first. An error gives -1 and is tried again.
        while (read(pipeEnds[0], &byte, 1) < 0) {
        }
        // Leaves without running the exit handlers and flushing the buffers that fork copied from
        // the test process.
        _exit(0);
    }
    close(pipeEnds[0]);
    std::atomic<bool> released{false};
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        // Set before the pipe is closed, so the flag is already true whenever the child can end.
        released = true;
        close(pipeEnds[1]);
    });
    const double cpuBefore = ThreadCpuMillis();
    // The child is not reaped until after the wait: an ended but unreaped
    // process counts as ended.
    EXPECT_TRUE(thread::WaitForProcessExit(static_cast<std::uint32_t>(child)));
    const double cpuUsed = ThreadCpuMillis() - cpuBefore;
    EXPECT_TRUE(released);  // it did not return while the child still ran
    releaser.join();
    int status = 0;
    EXPECT_EQ(waitpid(child, &status, 0), child);
    // A busy loop would burn most of the 200 ms the child runs.
    EXPECT_LT(cpuUsed, 60.0);
}

TEST(ProcessWait, NoSuchProcessReturnsAtOnce) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        _exit(0);
    int status = 0;
    // Reaping frees the id, whereas the test above keeps the ended child unreaped during its wait.
    ASSERT_EQ(waitpid(child, &status, 0), child);  // reaped: the id names nothing now
    EXPECT_TRUE(thread::WaitForProcessExit(static_cast<std::uint32_t>(child)));
    // Ids that would address process groups or every process in kill().
    for (std::uint32_t id : {0u, 0x80000000u, 0xFFFFFFFFu})
        EXPECT_TRUE(thread::WaitForProcessExit(id)) << id;
}

// Each thread pairs its calls, so 80000 pairs must leave the count where it began. The creator's
// own reference keeps the block alive meanwhile, and an update lost between threads would show in
// the final counts.
TEST(MemoryBlock, ReferenceCountIsSafeAcrossThreads) {
    IMemory* block = common::CreateMemory();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([block] {
            for (int i = 0; i < 20000; ++i) {
                block->AddRef();
                block->Release();
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
    // A result of 2 means the count was back at 1. The two releases then drop this reference and
    // the creator's, and the block must not be used after the last.
    EXPECT_EQ(block->AddRef(), 2);
    EXPECT_EQ(block->Release(), 1);
    EXPECT_EQ(block->Release(), 0);
}
