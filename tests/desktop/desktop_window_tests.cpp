// The desktop backend's window when there is no display to show it on.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/desktop/desktop_backend.h"

namespace fenx {
namespace {

#ifndef _WIN32
// Unsets an environment variable for the scope and puts it back afterwards.
class UnsetVariable {
 public:
  explicit UnsetVariable(const char* name) : name_(name) {
    if (const char* value = std::getenv(name)) saved_ = value;
    unsetenv(name);
  }
  ~UnsetVariable() {
    if (saved_) setenv(name_, saved_->c_str(), 1);
  }

 private:
  const char* name_;
  std::optional<std::string> saved_;
};

TEST(DesktopWindow, NoDisplayMeansNoWindowRatherThanAnInvisibleOne) {
  const UnsetVariable driver("SDL_VIDEODRIVER");
  const UnsetVariable display("DISPLAY");
  const UnsetVariable wayland("WAYLAND_DISPLAY");
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  const std::string chosen = SDL_GetCurrentVideoDriver();
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  if (chosen != "offscreen" && chosen != "dummy") GTEST_SKIP() << "this machine has a display of its own: " << chosen;

  TDesktopBackend backend;
  EXPECT_EQ(backend.OpenWindow(64, 48, "fenx no display"), nullptr);
  backend.PumpEvents();  // without a window, nothing to pump and nothing to fail
}
#endif

}  // namespace
}  // namespace fenx
