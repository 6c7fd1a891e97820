// The worker processes of batch work and their wire protocol.
#include "worker_pool.h"

#include <algorithm>
#include <atomic>
#include <iostream>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/process.h"

namespace fenx::tool {
namespace {

// A worker process and what it has written but not yet been read as an answer.
struct Worker {
  ProgramCopyPtr copy;
  std::string pending;
};

// The worker's answer to one task: "" for success, else its failure; nothing when it ended
// without answering (its end is waited for).
std::optional<std::string> RunOnWorker(Worker& worker, const WorkerTask& task) {
  std::string message;
  for (const std::string& field : task.fields) message += field + '\0';
  if (WriteToProgramCopy(*worker.copy, message)) {
    for (size_t end; (end = worker.pending.find('\n')) == std::string::npos;) {
      char buffer[512];
      const int32_t got = ReadFromProgramCopy(*worker.copy, buffer, sizeof buffer);
      if (got == 0) break;
      worker.pending.append(buffer, got);
    }
    const size_t end = worker.pending.find('\n');
    if (end != std::string::npos) {
      const std::string answer = worker.pending.substr(0, end);
      worker.pending.erase(0, end + 1);
      if (answer == "ok") return "";
      if (answer.rfind("failed ", 0) == 0) return answer.substr(7);
    }
  }
  EndProgramCopy(std::move(worker.copy));
  worker.pending.clear();
  return std::nullopt;
}

}  // namespace

void RunOnWorkers(const std::vector<WorkerTask>& tasks, size_t workers, const std::vector<std::string>& args,
                  const std::function<void(size_t task, const std::string& failure)>& done,
                  const std::function<void(size_t task)>& run_here) {
  std::mutex running_here;  // the process's module state runs one task at a time
  auto here = [&](size_t i) {
    std::lock_guard<std::mutex> hold(running_here);
    run_here(i);
  };
  std::atomic<size_t> next{0};
  auto look_after = [&] {
    Worker worker;
    for (size_t i = next++; i < tasks.size(); i = next++) {
      const WorkerTask& task = tasks[i];
      if (!task.failure.empty()) {
        done(i, task.failure);
        continue;
      }
      if (!worker.copy) worker.copy = StartProgramCopy(args);
      if (!worker.copy) {
        here(i);
        return;
      }
      const std::optional<std::string> failure = RunOnWorker(worker, task);
      done(i, failure ? *failure : task.lost);
    }
  };
  std::vector<std::thread> threads;
  try {
    for (size_t w = 0; w < workers; ++w) threads.emplace_back(look_after);
  } catch (const std::system_error&) {
    // Fewer threads than asked for: those that started share the work.
  }
  for (size_t i = next++; i < tasks.size(); i = next++) here(i);
  for (std::thread& thread : threads) thread.join();
}

void ServeWorkerTasks(size_t field_count, const std::function<std::string(const std::vector<std::string>& fields)>& run) {
  std::vector<std::string> fields(field_count);
  for (;;) {
    for (std::string& field : fields) {
      if (!std::getline(std::cin, field, '\0')) return;
    }
    std::string failure = run(fields);
    std::replace(failure.begin(), failure.end(), '\n', ' ');
    std::cout << (failure.empty() ? "ok" : "failed " + failure) << '\n' << std::flush;
  }
}

}  // namespace fenx::tool
