/*
 * Queues jobs under a lock and runs them one by one on a worker thread. AddJob appends and sets
 * the work event; WorkerLoop wakes, takes the front job, then runs and releases it with the lock
 * free. Stop sets the stop event and waits until the loop has drained the queue, while Shutdown
 * also releases what is left.
 */
#include "foundation/worker_thread_manager.h"

#include <chrono>
#include <thread>

#include "foundation/debug_printf.h"

namespace thread {

CWorkerThreadManager::CWorkerThreadManager() = default;

CWorkerThreadManager::~CWorkerThreadManager() {
    Shutdown();
}

bool CWorkerThreadManager::Start() {
    Stop();
    if (!m_stopEvent.Create() || !m_workEvent.Create())
        return false;
    return m_worker.Start(&CWorkerThreadManager::WorkerMain, this);
}

void CWorkerThreadManager::Stop() {
    if (m_worker.IsRunning()) {
        m_stopEvent.Set();
        m_worker.Wait(kInfinite);
    }
    // The worker is joined before the events it waits on are closed.
    m_worker.Close();
    m_stopEvent.Close();
    m_workEvent.Close();
}

void CWorkerThreadManager::Shutdown() {
    Stop();
    CCriticalLock lock(&m_section);
    for (IWorkerThread* job : m_jobs)
        job->Release();
    m_jobs.clear();
}

void CWorkerThreadManager::AddJob(IWorkerThread* job) {
    if (!job)
        return;
    {
        CCriticalLock lock(&m_section);
        m_jobs.push_back(job);
    }
    m_workEvent.Set();  // does nothing while no worker runs
}

void CWorkerThreadManager::WaitIdle() {
    if (m_workerId.load() == std::this_thread::get_id()) {
        common::DebugPrintf("WaitIdle called from a job on the worker thread: returning at once");
        return;
    }
    for (;;) {
        {
            CCriticalLock lock(&m_section);
            if (m_jobs.empty() && !m_busy)
                return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

unsigned CWorkerThreadManager::WorkerMain(void* argument) {
    auto* manager = static_cast<CWorkerThreadManager*>(argument);
    manager->m_workerId = std::this_thread::get_id();
    manager->WorkerLoop();
    manager->m_workerId = std::thread::id();
    return 0;
}

void CWorkerThreadManager::WorkerLoop() {
    CEvent* const events[2] = {&m_stopEvent, &m_workEvent};  // stop first: it wins a tie
    bool stopping = false;
    for (;;) {
        bool pending;
        {
            CCriticalLock lock(&m_section);
            // Looking at the queue before waiting finds jobs added before the worker started,
            // whose event set did nothing.
            pending = !m_jobs.empty() || m_busy;
        }
        if (!pending) {
            if (stopping)
                return;
            const int signalled = CEvent::WaitAny(events, 2, kInfinite);
            if (signalled < 0)
                return;
            // A job may have been queued together with the stop: finish the
            // queue first, and end once it is empty.
            if (signalled == 0)
                stopping = true;
        }
        CCriticalLock lock(&m_section);
        if (m_jobs.empty())
            continue;
        IWorkerThread* job = m_jobs.front();
        m_jobs.pop_front();
        // Set before the lock is given up, so WaitIdle, which tests both under the same lock,
        // never sees an empty queue while this job is still to run.
        m_busy = true;
        lock.Unlock();

        job->Run();
        job->Release();
        // Cleared after Release, so WaitIdle on another thread returns only once the worker has
        // given up its reference too.
        m_busy = false;
    }
}

}  // namespace thread
