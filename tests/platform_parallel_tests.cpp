// Bulk work over the kept threads: every task runs exactly once and the job is over when RunTasks
// returns, for one caller, for several at once, for a job inside a task, and after the threads
// were stopped.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/parallel.h"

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

TEST(ParallelTest, AfterStoppingTheThreadsNewJobsStillRun) {
  ExpectEachTaskOnce(50, 8);
  StopWorkers();
  ExpectEachTaskOnce(50, 8);
  StopWorkers();
}

}  // namespace
}  // namespace fenx
