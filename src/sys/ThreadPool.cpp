/*
 * Runs count indexed calls across the workers and the calling thread. Run publishes a stack-held
 * Job under the mutex with a new generation. Every thread then claims indices from its atomic
 * counter in Drain. Run returns only when every index has finished and every worker that joined
 * has left.
 */
#include "sys/ThreadPool.h"

#include <algorithm>

namespace sys {

ThreadPool& ThreadPool::Shared() {
    // The calling thread also works, so it is left out of the count. With 8 hardware threads there
    // are 7 workers; with 0 or 1 there are none.
    static ThreadPool pool(std::max(1, static_cast<int>(std::thread::hardware_concurrency())) - 1);
    return pool;
}

ThreadPool::ThreadPool(int workers) {
    for (int i = 0; i < workers; ++i)
        m_workers.emplace_back([this] { Work(); });
}

ThreadPool::~ThreadPool() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Stop is set under the lock so that no waiting worker misses it.
        m_stop = true;
    }
    m_wake.notify_all();
    for (std::thread& worker : m_workers)
        worker.join();
}

void ThreadPool::Run(int count, const std::function<void(int)>& task) {
    if (count <= 0)
        return;
    if (m_workers.empty() || count == 1) {
        for (int i = 0; i < count; ++i)
            task(i);
        return;
    }
    Job job;
    job.task = &task;
    job.count = count;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_job = &job;
        // The generation lets a worker tell a new job from one it has already helped with.
        ++m_generation;
    }
    m_wake.notify_all();
    Drain(job);
    // Only workers that joined are waited for: one still asleep finds no job when it wakes.
    std::unique_lock<std::mutex> lock(m_mutex);
    m_done.wait(lock, [&] { return job.finished.load() == count && job.helpers == 0; });
    m_job = nullptr;
}

void ThreadPool::Drain(Job& job) {
    // fetch_add gives each index to one thread only.
    for (int i = job.next.fetch_add(1); i < job.count; i = job.next.fetch_add(1)) {
        (*job.task)(i);
        if (job.finished.fetch_add(1) + 1 == job.count) {
            // Notifying under the lock keeps Run from missing it between its check and its wait.
            std::lock_guard<std::mutex> lock(m_mutex);
            m_done.notify_all();
        }
    }
}

void ThreadPool::Work() {
    unsigned seen = 0;
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [&] { return m_stop || (m_job && m_generation != seen); });
        if (m_stop)
            return;
        seen = m_generation;
        Job& job = *m_job;
        // The count is raised while the lock is held, so Run cannot free the Job while this worker
        // still uses it.
        ++job.helpers;
        lock.unlock();
        Drain(job);
        lock.lock();
        if (--job.helpers == 0)
            m_done.notify_all();
    }
}

} // namespace sys
