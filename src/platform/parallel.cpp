// Bulk pixel work over a few threads. The threads are kept between jobs (one render starts several:
// the clear, the colour scan, the deflate bands, and starting 15 threads costs most of a
// millisecond): they wait for a job, take its tasks from a shared counter, and wait again. The
// caller works on its own job too, so a job never waits for a free thread, and jobs from several
// callers at once (a batch of renders) share the threads.
#include "platform/parallel.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace fenx {
namespace {

struct Job {
  const std::function<void(int32_t)>* task = nullptr;
  int32_t count = 0;
  std::atomic<int32_t> next{0};
  int32_t helpers_wanted = 0;
  int32_t helpers_joined = 0;  // under the pool's mutex
  int32_t helpers_left = 0;    // under the pool's mutex
};

void RunJobTasks(Job& job) {
  for (int32_t t = job.next.fetch_add(1, std::memory_order_relaxed); t < job.count;
       t = job.next.fetch_add(1, std::memory_order_relaxed))
    (*job.task)(t);
}

// The module state: the kept threads and the jobs that want more of them.
struct Pool {
  std::mutex mutex;
  std::condition_variable work_ready;  // a job was queued, or the threads are to stop
  std::condition_variable helper_left;
  std::deque<Job*> jobs;
  std::vector<std::thread> threads;
  bool stopping = false;

  ~Pool() { Stop(); }

  void Stop() {
    {
      std::lock_guard lock(mutex);
      stopping = true;
    }
    work_ready.notify_all();
    for (std::thread& t : threads) t.join();
    threads.clear();
    stopping = false;
  }

  void Work() {
    std::unique_lock lock(mutex);
    for (;;) {
      work_ready.wait(lock, [&] { return stopping || !jobs.empty(); });
      if (stopping) return;
      Job* job = jobs.front();
      if (++job->helpers_joined == job->helpers_wanted) jobs.pop_front();
      lock.unlock();
      RunJobTasks(*job);
      lock.lock();
      ++job->helpers_left;
      helper_left.notify_all();
    }
  }

  // Called with the mutex held: at least n threads, as far as the system gives them.
  void Grow(int32_t n) {
    while (static_cast<int32_t>(threads.size()) < n) {
      try {
        threads.emplace_back([this] { Work(); });
      } catch (const std::system_error&) {
        return;  // the threads there (and the caller) share the work
      }
    }
  }
};

Pool& ThePool() {
  static Pool pool;
  return pool;
}

}  // namespace

namespace {
// A plain integer, so that it needs no thread-local destructor.
thread_local int32_t thread_worker_limit = 0;
}  // namespace

int32_t DefaultWorkerCount() {
  const unsigned cores = std::thread::hardware_concurrency();
  const int32_t count = std::clamp<int32_t>(static_cast<int32_t>(cores), 1, kMaxWorkers);
  return thread_worker_limit > 0 ? std::min(count, thread_worker_limit) : count;
}

void SetThreadWorkerLimit(int32_t workers) { thread_worker_limit = std::max(workers, 0); }

void RunTasks(int32_t count, int32_t workers, const std::function<void(int32_t task)>& task) {
  if (count <= 0) return;
  if (workers <= 0) workers = DefaultWorkerCount();
  workers = std::min({workers, count, kMaxWorkers});
  Job job;
  job.task = &task;
  job.count = count;
  if (workers == 1) {
    RunJobTasks(job);
    return;
  }
  Pool& pool = ThePool();
  job.helpers_wanted = workers - 1;
  {
    std::lock_guard lock(pool.mutex);
    pool.Grow(workers - 1);
    pool.jobs.push_back(&job);
  }
  pool.work_ready.notify_all();
  RunJobTasks(job);
  // Every task is taken: no thread may join any more; wait for those that did.
  std::unique_lock lock(pool.mutex);
  const auto queued = std::find(pool.jobs.begin(), pool.jobs.end(), &job);
  if (queued != pool.jobs.end()) pool.jobs.erase(queued);
  pool.helper_left.wait(lock, [&] { return job.helpers_left == job.helpers_joined; });
}

void StopWorkers() { ThePool().Stop(); }

}  // namespace fenx
