#pragma once

#include <atomic>
#include <deque>
#include <thread>

#include "foundation/threads/critical_section.h"
#include "foundation/threads/event.h"
#include "foundation/contracts/interface.h"
#include "foundation/threads/thread.h"

// A job for the worker thread: Run is called once on the worker, then Release.
class IWorkerThread : public IInterface {
public:
    virtual void Run() = 0;
};

namespace thread {

// A first-in-first-out job queue served by one worker thread: jobs run one at
// a time, in the order they were added.
class CWorkerThreadManager {
public:
    CWorkerThreadManager();
    // Shutdown, then frees the queue, the events and the lock.
    virtual ~CWorkerThreadManager();
    CWorkerThreadManager(const CWorkerThreadManager&) = delete;
    CWorkerThreadManager& operator=(const CWorkerThreadManager&) = delete;

    // Stops first, then starts the worker. Jobs queued before run in order.
    bool Start();
    // Lets the worker run every job queued before or during the call, then
    // ends it. Jobs stay queued only when no worker was running.
    void Stop();
    // Stop, then releases every job still queued without running it.
    void Shutdown();
    // Takes the caller's reference to the job. A job added while no worker
    // runs waits in the queue.
    void AddJob(IWorkerThread* job);
    // Returns once the queue is empty and no job runs. With jobs queued and no
    // worker started it never returns: start the manager first. Called from a
    // job on the worker it would wait for itself, so there it returns at once
    // (no other job can be running) and says so in one debug line.
    void WaitIdle();
    // True while a started worker serves the queue.
    bool IsRunning() const { return m_worker.IsRunning(); }

private:
    static unsigned WorkerMain(void* argument);
    void WorkerLoop();

    CCriticalSection m_section;
    std::deque<IWorkerThread*> m_jobs;
    CEvent m_stopEvent;
    CEvent m_workEvent;
    CThread m_worker;
    // Set under the lock when a job is taken, cleared by the worker without it.
    std::atomic<bool> m_busy{false};
    // The running worker's id; none while no worker runs.
    std::atomic<std::thread::id> m_workerId{};
};

}  // namespace thread
