// Bulk pixel work over a few threads: a shared counter hands out the tasks.
#include "platform/parallel.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

namespace fenx {

int32_t DefaultWorkerCount() {
  const unsigned cores = std::thread::hardware_concurrency();
  return std::clamp<int32_t>(static_cast<int32_t>(cores), 1, kMaxWorkers);
}

void RunTasks(int32_t count, int32_t workers, const std::function<void(int32_t task)>& task) {
  if (count <= 0) return;
  if (workers <= 0) workers = DefaultWorkerCount();
  workers = std::min({workers, count, kMaxWorkers});
  std::atomic<int32_t> next{0};
  auto work = [&] {
    for (int32_t t = next.fetch_add(1, std::memory_order_relaxed); t < count;
         t = next.fetch_add(1, std::memory_order_relaxed))
      task(t);
  };
  std::vector<std::thread> threads;
  threads.reserve(workers - 1);
  for (int32_t i = 1; i < workers; ++i) {
    try {
      threads.emplace_back(work);
    } catch (const std::system_error&) {
      break;  // the threads already running (and this one) share the rest
    }
  }
  work();
  for (std::thread& t : threads) t.join();
}

}  // namespace fenx
