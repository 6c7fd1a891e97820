// Bulk pixel work over a few threads. The threads are kept between jobs (one render starts two,
// the colour scan and the deflate bands, and starting 15 threads costs most of a millisecond):
// they wait for a job, take its tasks from a shared counter, and wait again. The caller works on
// its own job too, so a job never waits for a free thread, and jobs from several callers at once
// (a batch of renders) share the threads.
#include "export/parallel.h"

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
  std::condition_variable helper_left;  // also: a thread of PrepareWorkers has started the others
  std::deque<Job*> jobs;
  std::vector<std::thread> threads;
  bool stopping = false;
  bool growing = false;  // a thread of PrepareWorkers is starting more

  void Stop() {
    {
      std::unique_lock lock(mutex);
      helper_left.wait(lock, [&] { return !growing; });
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

  // Without the mutex held, on a thread of the pool: at least n threads, one at a time, each
  // taking the mutex only to be kept, so that jobs meanwhile are not held up.
  void GrowInBackground(int32_t n) {
    for (;;) {
      std::thread started;
      {
        std::lock_guard lock(mutex);
        if (static_cast<int32_t>(threads.size()) >= n) break;
      }
      try {
        started = std::thread([this] { Work(); });
      } catch (const std::system_error&) {
        break;  // the threads there share the work
      }
      std::lock_guard lock(mutex);
      threads.push_back(std::move(started));
    }
    std::lock_guard lock(mutex);
    growing = false;
    helper_left.notify_all();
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

// Never destroyed: at the end of the process the kept threads, idle, end with it, rather than be
// woken and joined one by one (which costs a program that has run a job a millisecond at exit).
Pool& ThePool() {
  static Pool* const pool = new Pool;
  return *pool;
}

}  // namespace

namespace {
// Process-wide, as all module state: a program that is one of many worker processes sets it once.
std::atomic<int32_t> worker_limit{0};
}  // namespace

int32_t DefaultWorkerCount() {
  const unsigned cores = std::thread::hardware_concurrency();
  const int32_t count = std::clamp<int32_t>(static_cast<int32_t>(cores), 1, kMaxWorkers);
  const int32_t limit = worker_limit.load(std::memory_order_relaxed);
  return limit > 0 ? std::min(count, limit) : count;
}

void SetWorkerLimit(int32_t workers) { worker_limit.store(std::max(workers, 0), std::memory_order_relaxed); }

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
    // While PrepareWorkers's thread starts more, the job starts with those there; the others join
    // it as they come.
    if (!pool.growing) pool.Grow(workers - 1);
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

void PrepareWorkers(int32_t workers) {
  if (workers <= 0) workers = DefaultWorkerCount();
  const int32_t helpers = std::min(workers, kMaxWorkers) - 1;  // the caller of a job is one of its workers
  Pool& pool = ThePool();
  std::lock_guard lock(pool.mutex);
  if (pool.growing || pool.stopping || static_cast<int32_t>(pool.threads.size()) >= helpers) return;
  // One thread started here; it starts the others before it waits for work.
  pool.growing = true;
  try {
    pool.threads.emplace_back([&pool, helpers] {
      pool.GrowInBackground(helpers);
      pool.Work();
    });
  } catch (const std::system_error&) {
    pool.growing = false;
  }
}

void StopWorkers() { ThePool().Stop(); }

}  // namespace fenx
