// Splitting the PNG writer's bulk work (its colour scan and deflate bands) over the machine's
// cores: numbered tasks handed out to a few worker threads, the calling thread being one of them. The threads are
// started on first use and kept (module state in parallel.cpp) until StopWorkers or the end of the
// process.
#pragma once

#include <cstdint>
#include <functional>

namespace fenx {

// Most workers any bulk job uses: past this, memory bandwidth, not cores, limits pixel work.
inline constexpr int32_t kMaxWorkers = 16;

// The workers a job asks for when it names none: one per core, 1 to kMaxWorkers, or fewer when the
// program has set a limit.
int32_t DefaultWorkerCount();

// Limits the default for the jobs of the whole process (0: no limit). A program that is itself
// one of many parallel worker processes (a batch render's) sets 1, so that its jobs start no threads.
void SetWorkerLimit(int32_t workers);

// Runs task(0) to task(count - 1), each exactly once, on up to `workers` threads (the caller's
// included; workers <= 0 means DefaultWorkerCount()); returns when all are done. Tasks must not
// throw. When a thread cannot be started, the threads already there do the work.
// Several threads may run jobs at once; a task may itself run a job.
void RunTasks(int32_t count, int32_t workers, const std::function<void(int32_t task)>& task);

// Starts, without waiting for them, the threads that a job of `workers` workers will want (0:
// DefaultWorkerCount()), so that a job that follows finds them running: for a caller that knows
// bulk work is coming and has other work to do first. Starting a thread takes a while, and the
// calling thread only starts one, which starts the others.
void PrepareWorkers(int32_t workers);

// Ends the kept threads (the next job starts new ones): for tests, and for a program that wants
// its threads gone. Not while any job runs.
void StopWorkers();

}  // namespace fenx
