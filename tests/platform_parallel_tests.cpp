// Bulk work over the kept threads: every task runs exactly once and the job is over when RunTasks
// returns, for one caller, for several at once, for a job inside a task, after the threads were
// stopped, and while PrepareWorkers is still starting them; a process limited to one worker runs
// its jobs on the calling thread.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "export/parallel.h"

namespace fenx {
namespace {

// Runs a job of `count` tasks and checks that each ran once, all before RunTasks returned.
void ExpectEachTaskOnce(int32_t count, int32_t workers) {
  std::vector<std::atomic<int>> runs(count);
  RunTasks(count, workers, [&](int32_t t) { runs[t].fetch_add(1); });
  int wrong = 0;
  for (const auto& r : runs) wrong += r.load() != 1;
  EXPECT_EQ(wrong, 0) << count << " tasks on " << workers << " workers";
}

TEST(ParallelTest, EveryTaskRunsOnceBeforeTheJobReturns) {
  for (int32_t workers : {0, 1, 2, 5, kMaxWorkers, 100})
    for (int32_t count : {0, 1, 3, 16, 1000}) ExpectEachTaskOnce(count, workers);
}

TEST(ParallelTest, JobsFromSeveralThreadsAndJobsInsideTasksShareTheThreads) {
  std::vector<std::thread> callers;
  for (int c = 0; c < 6; ++c)
    callers.emplace_back([] {
      for (int round = 0; round < 20; ++round) ExpectEachTaskOnce(37, 4);
    });
  for (std::thread& t : callers) t.join();

  std::atomic<int> inner{0};
  RunTasks(8, 4, [&](int32_t) { RunTasks(10, 3, [&](int32_t) { inner.fetch_add(1); }); });
  EXPECT_EQ(inner.load(), 80);
}

TEST(ParallelTest, JobsRightAfterPreparingTheThreadsRunEachTaskOnce) {
  for (int32_t workers : {0, 2, kMaxWorkers}) {
    StopWorkers();
    PrepareWorkers(workers);
    ExpectEachTaskOnce(500, workers);  // while the threads are still being started
    ExpectEachTaskOnce(7, kMaxWorkers);
  }
  PrepareWorkers(kMaxWorkers);
  StopWorkers();  // waits for the threads being started
  ExpectEachTaskOnce(50, 8);
  StopWorkers();
}

TEST(ParallelTest, AProcessLimitedToOneWorkerRunsItsJobsOnTheCallingThread) {
  std::thread limited([] {
    SetWorkerLimit(1);
    EXPECT_EQ(DefaultWorkerCount(), 1);
    std::mutex lock;
    std::set<std::thread::id> threads;
    RunTasks(200, 0, [&](int32_t) {
      std::lock_guard hold(lock);
      threads.insert(std::this_thread::get_id());
    });
    EXPECT_EQ(threads, std::set<std::thread::id>{std::this_thread::get_id()});
  });
  limited.join();
  SetWorkerLimit(0);
}

TEST(ParallelTest, AfterStoppingTheThreadsNewJobsStillRun) {
  ExpectEachTaskOnce(50, 8);
  StopWorkers();
  ExpectEachTaskOnce(50, 8);
  StopWorkers();
}

}  // namespace
}  // namespace fenx
