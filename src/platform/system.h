// The system backend: what the viewer needs of the machine beyond files (the window and its
// events, the clock, sleeping, the open-file dialog and message boxes), behind one interface with
// one implementation per platform (the desktop backend on SDL2, OpenGL and GTK or Win32; the
// scripted backend of the tests), and the free functions that the rest of the system calls.
//
// Input: a backend turns its events into calls of the Post* functions of input.h while it pumps.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/canvas.h"

namespace fenx {

class TSystemBackend {
 public:
  virtual ~TSystemBackend() = default;

  // Opens the one window: width by height, windowed, not resizable, double-buffered, with the
  // caption; returns its canvas, or null when it cannot be opened.
  virtual CanvasPtr OpenWindow(int32_t width, int32_t height, const std::string& caption) = 0;
  // Processes the pending window events, posting key, focus and close events to input.h.
  virtual void PumpEvents() = 0;
  virtual uint64_t Milliseconds() = 0;  // a monotonic clock
  virtual void Sleep(int32_t ms) = 0;
  // A modal message box with an OK button, the warning icon when serious, the information icon
  // otherwise; returns when the user dismisses it.
  virtual void ShowMessage(const std::string& caption, const std::string& text, bool serious) = 0;
  // The open-file dialog; filter text is "description:EXT1,EXT2,...". Returns the chosen existing
  // file, "" when the user cancels, or nothing when no dialog can be shown (the backend has then
  // said why on stderr).
  virtual std::optional<std::string> RequestFile(const std::string& title, const std::string& filter,
                                                 const std::string& initial_path) = 0;
};

// The backend in use; the programs set it at start-up. Without one, the functions below act as
// a headless machine: no window, no events, a real clock and sleep, messages written to stderr
// as "title: text", and no dialog (nothing). SetSystemBackend(nullptr) returns to it.
void SetSystemBackend(std::shared_ptr<TSystemBackend> backend);
TSystemBackend* SystemBackend();

void PumpEvents();
uint64_t Millisecs();
void Delay(int32_t ms);
void ShowMessageBox(const std::string& text, bool serious);  // captioned with AppTitle()
std::optional<std::string> RequestFile(const std::string& title, const std::string& filter,
                                       const std::string& initial_path);

// Start-up rule of the programs: the current directory becomes the executable's directory.
// EnterProgramDirectory does it for any directory (the tests' stand-in for the program's own).
// The directory that was current before, the one the program was started from, is kept.
bool EnterExecutableDirectory();
bool EnterProgramDirectory(const std::string& directory);
// The directory the program was started from: the current directory before the program entered
// its own; the current directory itself when it has not done so.
std::string StartDirectory();

}  // namespace fenx
