// The system backend holder and the free functions over it; without a backend they act as a
// headless machine (no window, a real clock and sleep, messages on stderr, a dialog answering "").
#include "platform/system.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include "platform/files.h"
#include "platform/graphics.h"
#include "platform/printable_text.h"

namespace fenx {
namespace {

struct SystemState {
  std::shared_ptr<TSystemBackend> backend;
  std::optional<std::string> start_directory;
};

SystemState& State() {
  static SystemState state;
  return state;
}

uint64_t HeadlessMilliseconds() {
  static const auto start = std::chrono::steady_clock::now();
  return static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
}

}  // namespace

void SetSystemBackend(std::shared_ptr<TSystemBackend> backend) { State().backend = std::move(backend); }

TSystemBackend* SystemBackend() { return State().backend.get(); }

void PumpEvents() {
  if (TSystemBackend* backend = SystemBackend()) backend->PumpEvents();
}

uint64_t Millisecs() {
  if (TSystemBackend* backend = SystemBackend()) return backend->Milliseconds();
  return HeadlessMilliseconds();
}

void Delay(int32_t ms) {
  if (ms <= 0) return;
  if (TSystemBackend* backend = SystemBackend()) {
    backend->Sleep(ms);
    return;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void ShowMessageBox(const std::string& text, bool serious) {
  if (TSystemBackend* backend = SystemBackend()) {
    backend->ShowMessage(AppTitle(), text, serious);
    return;
  }
  const std::string line = AppTitle().empty() ? text : AppTitle() + ": " + text;
  std::fprintf(stderr, "%s\n", EscapedText(line).c_str());
}

std::optional<std::string> RequestFile(const std::string& title, const std::string& filter,
                                       const std::string& initial_path) {
  if (TSystemBackend* backend = SystemBackend()) return backend->RequestFile(title, filter, initial_path);
  return std::nullopt;
}

// The program's own folder becomes the current one, so a relative level path is looked up beside
// the program first, as the original did (kept: docs/faithful.md).
bool EnterExecutableDirectory() { return EnterProgramDirectory(ExecutableDirectory()); }

bool EnterProgramDirectory(const std::string& directory) {
  const std::string before = CurrentDirectory();
  if (directory.empty() || !ChangeCurrentDirectory(directory)) return false;
  State().start_directory = before;
  return true;
}

std::string StartDirectory() { return State().start_directory ? *State().start_directory : CurrentDirectory(); }

}  // namespace fenx
