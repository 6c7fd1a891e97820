// The desktop backend: the window, its OpenGL context and its events through SDL2, the OpenGL
// canvas (window_canvas.h), the clock and sleeping, and the system dialogs of dialogs.h.
#pragma once

#include <bitset>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/desktop/window_canvas.h"
#include "platform/system.h"

namespace fenx {

struct TSdlWindow;

class TDesktopBackend : public TSystemBackend {
 public:
  TDesktopBackend();
  ~TDesktopBackend() override;

  // The one window. A second call gives the same window a new caption and size.
  CanvasPtr OpenWindow(int32_t width, int32_t height, const std::string& caption) override;
  void PumpEvents() override;
  uint64_t Milliseconds() override;
  void Sleep(int32_t ms) override;
  void ShowMessage(const std::string& caption, const std::string& text, bool serious) override;
  std::optional<std::string> RequestFile(const std::string& title, const std::string& filter,
                                         const std::string& initial_path) override;

 private:
  void KeyEvent(int scancode, bool pressed);

  std::shared_ptr<TSdlWindow> window_;
  std::weak_ptr<TWindowCanvas> canvas_;
  std::bitset<256> held_;  // keys pressed and not yet released, as the events told
};

std::shared_ptr<TSystemBackend> CreateDesktopBackend();

}  // namespace fenx
