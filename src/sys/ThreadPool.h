#pragma once
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace sys {

// A fixed set of worker threads, made once, that share out the parts of a job with the thread that
// hands it in. Workers sleep between jobs.
class ThreadPool {
public:
    // The pool the drawing device composes on: one thread for every core of the machine, the calling
    // thread counted among them. Made on first use.
    static ThreadPool& Shared();

    explicit ThreadPool(int workers);
    ~ThreadPool();
    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;

    // The workers and the calling thread.
    int Threads() const { return static_cast<int>(m_workers.size()) + 1; }

    // Runs task(0) to task(count - 1), each once, on the workers and the calling thread, and returns
    // when all have finished. Jobs are handed in from one thread at a time.
    void Run(int count, const std::function<void(int)>& task);

private:
    struct Job {
        const std::function<void(int)>* task = nullptr;
        int count = 0;
        std::atomic<int> next{0};
        std::atomic<int> finished{0};
        int helpers = 0; // workers inside the job (under the mutex)
    };

    void Work();
    void Drain(Job& job);

    std::vector<std::thread> m_workers;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    Job* m_job = nullptr;
    unsigned m_generation = 0;
    bool m_stop = false;
};

} // namespace sys
