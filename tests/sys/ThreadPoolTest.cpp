#include "sys/ThreadPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

// Job after job of every size: each part runs exactly once, and Run returns only when all have run.
TEST(ThreadPool, EveryPartOfEveryJobRunsOnceBeforeTheJobEnds) {
    for (int workers : {0, 1, 3}) {
        SCOPED_TRACE(workers);
        sys::ThreadPool pool(workers);
        EXPECT_EQ(pool.Threads(), workers + 1);
        for (int job = 0; job < 300; ++job) {
            const int count = job % 41;
            std::vector<std::atomic<int>> runs(static_cast<size_t>(count));
            pool.Run(count, [&](int part) { runs[static_cast<size_t>(part)].fetch_add(1); });
            for (int part = 0; part < count; ++part)
                ASSERT_EQ(runs[static_cast<size_t>(part)].load(), 1) << "job " << job << ", part " << part;
        }
    }
}

// Parts that take a while are shared out: more than the calling thread works on them.
TEST(ThreadPool, TheWorkersShareTheParts) {
    sys::ThreadPool pool(3);
    std::mutex mutex;
    std::set<std::thread::id> threads;
    pool.Run(24, [&](int) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        std::lock_guard<std::mutex> lock(mutex);
        threads.insert(std::this_thread::get_id());
    });
    EXPECT_GT(threads.size(), 1u);
}
