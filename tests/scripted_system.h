// The scripted system backend of the tests: a fake clock that only sleeping moves, a script of
// input events at fake times, a software-canvas window that records every presented frame, and
// recorded message boxes and dialog calls with scripted answers.
//
// Usage:
//   auto sys = std::make_shared<TScriptedSystem>();
//   sys->HoldKey(kKeyLeft, 100, 400);   // pressed at 100 ms, released at 400 ms
//   sys->TapAt(500, kKeyEscape);
//   SetSystemBackend(sys);
//   ... run the program ...; then look at sys->Frames(), sys->Messages(), sys->Window().
//
// The clock starts at 0 and advances only by Sleep (Delay) and AdvanceClock. Each PumpEvents runs,
// in the order they were added, the events whose time has come (time <= clock), then the pump
// hook. Events are keyed by time rather than by poll because a program's loop polls several keys
// per pass but moves the clock once per pass (its sleep, or the paced flip's wait).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/software_canvas.h"
#include "platform/system.h"

namespace fenx {

// FNV-1a over a pixmap's bytes: a short fingerprint of a frame.
uint64_t PixmapHash(const TPixmap& pixmap);

struct ScriptedFrame {
  uint64_t time_ms = 0;  // the clock when the frame was presented
  uint64_t hash = 0;     // PixmapHash of the frame
  PixmapPtr pixels;      // a copy of the frame, unless copies are turned off
};

struct ScriptedMessage {
  std::string caption;
  std::string text;
  bool serious = false;
  uint64_t time_ms = 0;
};

struct ScriptedDialogCall {
  std::string title;
  std::string filter;
  std::string initial_path;
};

struct ScriptedWindow {
  int32_t open_calls = 0;
  bool opened = false;
  int32_t width = 0;
  int32_t height = 0;
  std::string caption;
};

// What the backend and its window's canvas share: the clock and the frames.
struct ScriptedLog {
  uint64_t now_ms = 0;
  bool keep_frame_copies = true;
  std::vector<ScriptedFrame> frames;
};

// The scripted window's canvas: a software canvas whose Present records the frame.
class TScriptedCanvas : public TSoftwareCanvas {
 public:
  TScriptedCanvas(PixmapPtr target, std::shared_ptr<ScriptedLog> log);
  void Present() override;

 private:
  std::shared_ptr<ScriptedLog> log_;
};

class TScriptedSystem : public TSystemBackend {
 public:
  TScriptedSystem();

  // The script. An event runs at the first pump at which the clock has reached its time.
  void PressAt(uint64_t ms, uint8_t key);
  void ReleaseAt(uint64_t ms, uint8_t key);
  void TapAt(uint64_t ms, uint8_t key);  // press and release within the same pump
  void HoldKey(uint8_t key, uint64_t from_ms, uint64_t until_ms);
  void FocusChangeAt(uint64_t ms);
  void CloseAt(uint64_t ms);
  void ActionAt(uint64_t ms, std::function<void()> action);
  // Runs at every pump after the due events, with the pump's number (from 1) and the clock.
  void OnPump(std::function<void(uint64_t poll, uint64_t now_ms)> hook);
  // A guard against a program that never ends: from this time on, every pump posts a close request.
  void CloseWhenPast(uint64_t ms);

  uint64_t Now() const { return log_->now_ms; }
  void AdvanceClock(uint64_t ms) { log_->now_ms += ms; }
  uint64_t Polls() const { return polls_; }

  // The window.
  void FailWindow(bool fail) { fail_window_ = fail; }
  const ScriptedWindow& Window() const { return window_; }
  std::shared_ptr<TScriptedCanvas> Canvas() const { return canvas_; }
  const std::vector<ScriptedFrame>& Frames() const { return log_->frames; }
  void KeepFrameCopies(bool keep) { log_->keep_frame_copies = keep; }

  // Message boxes: recorded; the action runs while the box is shown (to press keys "during" it).
  const std::vector<ScriptedMessage>& Messages() const { return messages_; }
  void OnMessage(std::function<void(const ScriptedMessage&)> action) { message_action_ = std::move(action); }

  // The open-file dialog: answers the given path ("" = cancelled, nothing = no dialog could be
  // shown) and records its arguments.
  void AnswerDialog(std::optional<std::string> path) { dialog_answer_ = std::move(path); }
  const std::vector<ScriptedDialogCall>& DialogCalls() const { return dialog_calls_; }

  CanvasPtr OpenWindow(int32_t width, int32_t height, const std::string& caption) override;
  void PumpEvents() override;
  uint64_t Milliseconds() override { return log_->now_ms; }
  void Sleep(int32_t ms) override;
  void ShowMessage(const std::string& caption, const std::string& text, bool serious) override;
  std::optional<std::string> RequestFile(const std::string& title, const std::string& filter,
                                         const std::string& initial_path) override;

 private:
  std::shared_ptr<ScriptedLog> log_;
  std::multimap<uint64_t, std::function<void()>> script_;  // equal times keep their order
  std::function<void(uint64_t, uint64_t)> pump_hook_;
  uint64_t polls_ = 0;
  uint64_t close_when_past_ = UINT64_MAX;
  bool fail_window_ = false;
  ScriptedWindow window_;
  std::shared_ptr<TScriptedCanvas> canvas_;
  std::vector<ScriptedMessage> messages_;
  std::function<void(const ScriptedMessage&)> message_action_;
  std::optional<std::string> dialog_answer_ = "";
  std::vector<ScriptedDialogCall> dialog_calls_;
};

}  // namespace fenx
