// The scripted test backend: fake clock, timed input script, recording window, messages and dialog.
#include "scripted_system.h"

#include "platform/input.h"

namespace fenx {

// Replays a program run against a scripted clock and a window that exists only as a pixmap.
// Scheduling calls put closures into a queue sorted by time, and PumpEvents runs the due ones,
// which post their input through the platform layer. The clock lives in a log shared with the
// canvas, so Present stamps frames with the same time the queue is compared with.
uint64_t PixmapHash(const TPixmap& pixmap) {
  uint64_t hash = 14695981039346656037ull;
  const uint8_t* p = pixmap.Pixels();
  // The cast comes before the multiplication so that the product is formed in size_t.
  const size_t bytes = static_cast<size_t>(pixmap.Pitch()) * pixmap.Height();
  for (size_t i = 0; i < bytes; ++i) {
    hash ^= p[i];
    hash *= 1099511628211ull;
  }
  return hash;
}

TScriptedCanvas::TScriptedCanvas(PixmapPtr target, std::shared_ptr<ScriptedLog> log)
    : TSoftwareCanvas(std::move(target)), log_(std::move(log)) {}

void TScriptedCanvas::Present() {
  ScriptedFrame frame;
  frame.time_ms = log_->now_ms;
  frame.hash = PixmapHash(*Pixels());
  // Later drawing changes the canvas's own pixmap, so keeping only its pointer would make earlier
  // frames show later pictures.
  if (log_->keep_frame_copies) frame.pixels = std::make_shared<TPixmap>(*Pixels());
  log_->frames.push_back(std::move(frame));
}

TScriptedSystem::TScriptedSystem() : log_(std::make_shared<ScriptedLog>()) {}

void TScriptedSystem::ActionAt(uint64_t ms, std::function<void()> action) {
  script_.emplace(ms, std::move(action));
}

void TScriptedSystem::PressAt(uint64_t ms, uint8_t key) {
  ActionAt(ms, [key] { PostKeyPress(key); });
}

void TScriptedSystem::ReleaseAt(uint64_t ms, uint8_t key) {
  ActionAt(ms, [key] { PostKeyRelease(key); });
}

void TScriptedSystem::TapAt(uint64_t ms, uint8_t key) {
  ActionAt(ms, [key] {
    PostKeyPress(key);
    PostKeyRelease(key);
  });
}

void TScriptedSystem::HoldKey(uint8_t key, uint64_t from_ms, uint64_t until_ms) {
  // Queued before the release, so HoldKey(key, 100, 100) still presses first.
  PressAt(from_ms, key);
  ReleaseAt(until_ms, key);
}

void TScriptedSystem::FocusChangeAt(uint64_t ms) {
  ActionAt(ms, [] { PostFocusChange(); });
}

void TScriptedSystem::CloseAt(uint64_t ms) {
  ActionAt(ms, [] { PostCloseRequest(); });
}

void TScriptedSystem::OnPump(std::function<void(uint64_t, uint64_t)> hook) { pump_hook_ = std::move(hook); }

void TScriptedSystem::CloseWhenPast(uint64_t ms) { close_when_past_ = ms; }

CanvasPtr TScriptedSystem::OpenWindow(int32_t width, int32_t height, const std::string& caption) {
  // Failed attempts count too; they leave the other window fields and canvas_ as they were.
  ++window_.open_calls;
  if (fail_window_) return nullptr;
  PixmapPtr pixels = CreatePixmap(width, height);
  if (!pixels) return nullptr;
  canvas_ = std::make_shared<TScriptedCanvas>(pixels, log_);
  canvas_->Clear(Rgb{0, 0, 0});
  window_.opened = true;
  window_.width = width;
  window_.height = height;
  window_.caption = caption;
  return canvas_;
}

void TScriptedSystem::PumpEvents() {
  ++polls_;
  // Events added while running (by an action or the hook) for a time already reached run too.
  while (!script_.empty() && script_.begin()->first <= log_->now_ms) {
    // Taken out of the queue before it runs: at clock 200 an event may add one for 100, which
    // becomes the new begin(), and erasing afterwards would drop that one unrun.
    std::function<void()> event = std::move(script_.begin()->second);
    script_.erase(script_.begin());
    event();
  }
  // An event the hook adds for a time already reached waits for the next pump, as the loop is
  // over.
  if (pump_hook_) pump_hook_(polls_, log_->now_ms);
  if (log_->now_ms >= close_when_past_) PostCloseRequest();
}

void TScriptedSystem::Sleep(int32_t ms) {
  // A negative ms would convert to a huge unsigned value and, by wrapping, turn the clock back.
  if (ms > 0) log_->now_ms += static_cast<uint64_t>(ms);
}

void TScriptedSystem::ShowMessage(const std::string& caption, const std::string& text, bool serious) {
  messages_.push_back(ScriptedMessage{caption, text, serious, log_->now_ms});
  // A nested box grows messages_, which can move its elements, so a reference into it could
  // dangle.
  const ScriptedMessage shown = messages_.back();  // the action may show another box
  if (message_action_) message_action_(shown);
}

std::optional<std::string> TScriptedSystem::RequestFile(const std::string& title, const std::string& filter,
                                                        const std::string& initial_path) {
  dialog_calls_.push_back(ScriptedDialogCall{title, filter, initial_path});
  return dialog_answer_;
}

}  // namespace fenx
