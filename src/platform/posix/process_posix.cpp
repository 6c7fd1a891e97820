// The process on POSIX systems: the bytes that main was given; standard streams are binary already;
// program copies started with posix_spawn over pipes (through the emulator in FENX_EMULATOR, if any).
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>

#include "platform/files.h"
#include "platform/process.h"

extern char** environ;

namespace fenx {

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 0; i < argc && argv[i]; ++i) args.emplace_back(argv[i]);
  return args;
}

void UseBinaryStandardStreams() {}

bool StandardErrorIsTerminal() { return isatty(STDERR_FILENO) != 0; }

struct TProgramCopy {
  pid_t pid = -1;
  int input = -1;   // the copy's standard input, written here
  int output = -1;  // its standard output, read here
};

namespace {

void CloseInput(TProgramCopy& copy) {
  if (copy.input >= 0) ::close(copy.input);
  copy.input = -1;
}

int Finish(TProgramCopy* copy) {
  CloseInput(*copy);
  if (copy->output >= 0) ::close(copy->output);
  int status = 0;
  pid_t waited = -1;
  do {
    waited = ::waitpid(copy->pid, &status, 0);
  } while (waited < 0 && errno == EINTR);
  delete copy;
  return waited >= 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

void ProgramCopyEnd::operator()(TProgramCopy* copy) const { Finish(copy); }

ProgramCopyPtr StartProgramCopy(const std::vector<std::string>& args) {
  // A copy that stops reading must not end this process when it writes to it: the write fails
  // instead. The copies themselves get the default back.
  static std::once_flag ignore_broken_pipes;
  std::call_once(ignore_broken_pipes, [] { ::signal(SIGPIPE, SIG_IGN); });

  const std::string program = ExecutablePath();
  if (program.empty()) return nullptr;
  // A program built for another CPU and run by an emulator (qemu-user) is no program to this system's
  // exec: its copies are started through the emulator that FENX_EMULATOR names.
  const char* emulator = std::getenv("FENX_EMULATOR");
  const bool emulated = emulator && *emulator;
  std::vector<std::string> texts;
  if (emulated) texts.push_back(emulator);
  texts.push_back(program);
  texts.insert(texts.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& text : texts) argv.push_back(text.data());
  argv.push_back(nullptr);

  // Close-on-exec from the start, so that a copy started by another thread meanwhile inherits none
  // of them (a copy holding another's input open would keep it from ever seeing its end).
  int to_copy[2], from_copy[2];
  if (::pipe2(to_copy, O_CLOEXEC) != 0) return nullptr;
  if (::pipe2(from_copy, O_CLOEXEC) != 0) {
    ::close(to_copy[0]);
    ::close(to_copy[1]);
    return nullptr;
  }
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, to_copy[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, from_copy[1], STDOUT_FILENO);
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  pid_t pid = -1;
  const int failed = emulated ? posix_spawnp(&pid, emulator, &actions, &attributes, argv.data(), environ)
                              : posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  ::close(to_copy[0]);
  ::close(from_copy[1]);
  if (failed != 0) {
    ::close(to_copy[1]);
    ::close(from_copy[0]);
    return nullptr;
  }
  ProgramCopyPtr copy(new TProgramCopy);
  copy->pid = pid;
  copy->input = to_copy[1];
  copy->output = from_copy[0];
  return copy;
}

bool WriteToProgramCopy(TProgramCopy& copy, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size() && copy.input >= 0) {
    const ssize_t n = ::write(copy.input, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return done == bytes.size();
}

int32_t ReadFromProgramCopy(TProgramCopy& copy, char* buffer, int32_t size) {
  for (;;) {
    const ssize_t n = copy.output >= 0 ? ::read(copy.output, buffer, static_cast<size_t>(size)) : 0;
    if (n < 0 && errno == EINTR) continue;
    return n > 0 ? static_cast<int32_t>(n) : 0;
  }
}

int EndProgramCopy(ProgramCopyPtr copy) { return Finish(copy.release()); }

}  // namespace fenx
