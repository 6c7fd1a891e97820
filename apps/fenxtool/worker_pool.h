// Batch work on worker processes: as the module state of the viewer and the drawing layer is the
// process's, tasks that use it run on copies of fenxtool, each running one task at a time, a task
// handed to whichever is free; the calling process runs tasks too, from the start, so that the
// cores work while the copies start (a large part of a small batch's time under Wine).
// The wire protocol:
//   the worker is a copy of fenxtool started with the caller's arguments (a hidden command that
//   calls ServeWorkerTasks);
//   for each task its parent writes the task's fields, each followed by NUL, on the worker's
//   standard input;
//   the worker runs it and answers with one line on its standard output, "ok" or "failed " and the
//   task's failure;
//   at the end of its input the worker exits. A worker that ends without an answer fails its task,
//   and another is started for the tasks after it. Standard error is the parent's.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace fenx::tool {

struct WorkerTask {
  std::vector<std::string> fields;  // what the worker is sent
  std::string failure;              // set before the work: the task fails with it and is not sent
  std::string lost;                 // its failure when its worker ends without answering
};

// Hands the tasks, one at a time, to worker processes started with args, one thread of this
// process looking after each and starting it, while the calling thread runs tasks here (run_here,
// which this serialises: one task at a time). A thread that cannot start a worker runs that task
// here and stops, so that the others take the remaining tasks. done gets each task's failure ("" for
// success) from the thread that looked after it; run_here reports its own.
void RunOnWorkers(const std::vector<WorkerTask>& tasks, size_t workers, const std::vector<std::string>& args,
                  const std::function<void(size_t task, const std::string& failure)>& done,
                  const std::function<void(size_t task)>& run_here);

// The worker's side: reads tasks of field_count fields from standard input until its end, and
// answers each with run's failure ("" for success; a line break in it is sent as a space).
void ServeWorkerTasks(size_t field_count, const std::function<std::string(const std::vector<std::string>& fields)>& run);

}  // namespace fenx::tool
