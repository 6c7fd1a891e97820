// bench_runner: runs two commands in turn, RUNS times each after one warm-up run of each, and
// prints the medians "A_MS A_KB B_MS B_KB" (milliseconds with three decimals, kilobytes).
//   bench_runner RUNS [--statuses A,B] [--stdout FILE] [--first-frame MODULE | --less-input] -- A ARGS... -- B ARGS...
// Without an option: the wall time of the whole process and its peak resident memory. With
// --first-frame: the time from the start of the process to its first presented frame and the peak
// memory until then, as the LD_PRELOAD module reports them (first_frame.c). With --less-input: B's
// wall time less the milliseconds B prints on standard output, the time it spent getting its input
// (a floor that must start from a picture in memory, as the measured program has it). --statuses
// gives the exit statuses that count as success (default 0,0): `fenxtool diff` and `cmp` exit 3 and
// 1 on files that differ. --stdout writes what the commands print into FILE (emptied each run)
// rather than /dev/null, which some programs notice and then print nothing (GNU cmp -l stops at the
// first difference when its output is /dev/null). Interleaving
// the two commands puts a slow spell of the machine on both.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct Sample {
  double ms;
  long kb;
};

int64_t MonotonicNs() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return int64_t{now.tv_sec} * 1000000000 + now.tv_nsec;
}

bool RunOnce(const std::vector<std::string>& command, const std::string& module, const std::string& report,
             bool less_input, int expected_status, const std::string& stdout_path, Sample& sample) {
  std::vector<std::string> env_text;
  for (char** e = environ; *e; ++e) env_text.emplace_back(*e);
  const int64_t t0 = MonotonicNs();
  if (!module.empty()) {
    std::remove(report.c_str());
    env_text.push_back("LD_PRELOAD=" + module);
    env_text.push_back("FENX_BENCH_OUT=" + report);
    env_text.push_back("FENX_BENCH_T0_NS=" + std::to_string(t0));
  }
  std::vector<char*> argv, envp;
  for (const std::string& a : command) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (const std::string& e : env_text) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (less_input) {
    posix_spawn_file_actions_addopen(&actions, 1, report.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  } else if (!stdout_path.empty()) {
    posix_spawn_file_actions_addopen(&actions, 1, stdout_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  } else {
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  }
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) return false;
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) < 0) return false;
  const int64_t t1 = MonotonicNs();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != expected_status) return false;
  if (less_input) {
    std::ifstream in(report);
    double input_ms = 0;
    if (!(in >> input_ms)) return false;
    sample = {(t1 - t0) / 1e6 - input_ms, usage.ru_maxrss};
    return true;
  }
  if (module.empty()) {
    sample = {(t1 - t0) / 1e6, usage.ru_maxrss};
    return true;
  }
  std::ifstream in(report);
  long long ns = 0;
  long kb = 0;
  if (!(in >> ns >> kb)) return false;  // the program ended without presenting a frame
  sample = {ns / 1e6, kb};
  return true;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr,
                 "usage: bench_runner RUNS [--statuses A,B] [--first-frame MODULE | --less-input] -- A ARGS... -- B ARGS...\n");
    return 2;
  }
  const int runs = std::atoi(argv[1]);
  int i = 2;
  std::string module;
  bool less_input = false;
  int statuses[2] = {0, 0};
  if (std::strcmp(argv[i], "--statuses") == 0 && i + 1 < argc) {
    if (std::sscanf(argv[i + 1], "%d,%d", &statuses[0], &statuses[1]) != 2) {
      std::fprintf(stderr, "bench_runner: --statuses takes A,B\n");
      return 2;
    }
    i += 2;
  }
  std::string stdout_path;
  if (i + 1 < argc && std::strcmp(argv[i], "--stdout") == 0) {
    stdout_path = argv[i + 1];
    i += 2;
  }
  if (std::strcmp(argv[i], "--first-frame") == 0) {
    module = argv[i + 1];
    i += 2;
  } else if (std::strcmp(argv[i], "--less-input") == 0) {
    less_input = true;
    ++i;
  }
  std::vector<std::vector<std::string>> commands;
  for (; i < argc; ++i) {
    if (std::strcmp(argv[i], "--") == 0) {
      commands.emplace_back();
    } else if (!commands.empty()) {
      commands.back().push_back(argv[i]);
    }
  }
  if (runs < 1 || commands.size() != 2 || commands[0].empty() || commands[1].empty()) {
    std::fprintf(stderr, "bench_runner: need RUNS >= 1 and two commands\n");
    return 2;
  }
  const std::string report = "/tmp/fenx-bench-" + std::to_string(getpid()) + ".txt";
  std::vector<double> ms[2], kb[2];
  for (int run = -1; run < runs; ++run) {  // run -1 warms the caches and is not counted
    for (int c = 0; c < 2; ++c) {
      Sample s{};
      if (!RunOnce(commands[c], module, report, less_input && c == 1, statuses[c], stdout_path, s)) {
        std::fprintf(stderr, "bench_runner: %s failed\n", commands[c][0].c_str());
        return 1;
      }
      if (run < 0) continue;
      ms[c].push_back(s.ms);
      kb[c].push_back(static_cast<double>(s.kb));
    }
  }
  std::remove(report.c_str());
  if (!stdout_path.empty()) std::remove(stdout_path.c_str());
  std::printf("%.3f %.0f %.3f %.0f\n", Median(ms[0]), Median(kb[0]), Median(ms[1]), Median(kb[1]));
  return 0;
}
