// The desktop backend's events: SDL key, focus, window-close and quit events, pushed into SDL's
// queue of an offscreen window, as the input layer sees them.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>

#include "platform/desktop/desktop_backend.h"
#include "platform/input.h"

namespace fenx {
namespace {

// Pushes made-up SDL events and checks what KeyDown, KeyHit and AppTerminate report. SetUp opens a
// window, installs the backend and empties the queue; after that the tests just push and ask, so
// the queries themselves have to take in the waiting events. TearDown undoes this in reverse,
// leaving no key state for the next test.
class DesktopEventsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The 0 means do not overwrite: a driver already chosen in the environment wins.
    SDL_setenv("SDL_VIDEODRIVER", FENX_TEST_VIDEO_DRIVER, 0);
    backend_ = std::make_shared<TDesktopBackend>();
    canvas_ = backend_->OpenWindow(64, 48, "fenx events");
    ASSERT_TRUE(canvas_) << SDL_GetError();
    SetSystemBackend(backend_);
    backend_->PumpEvents();  // whatever the window's creation queued
    ResetInput();
  }
  void TearDown() override {
    ResetInput();
    SetSystemBackend(nullptr);
    canvas_.reset();
    backend_.reset();
  }

  static void Key(SDL_Scancode scancode, bool down, bool repeat = false) {
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.repeat = repeat ? 1 : 0;
    event.key.keysym.scancode = scancode;
    // SDL_PushEvent returns 0 for an event dropped by a filter and a negative number on failure; 1
    // means queued.
    ASSERT_EQ(SDL_PushEvent(&event), 1);
  }
  static void Window(SDL_WindowEventID id) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = id;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
  }

  std::shared_ptr<TDesktopBackend> backend_;
  CanvasPtr canvas_;
};

TEST_F(DesktopEventsTest, APressCountsOnceWhateverTheRepeats) {
  Key(SDL_SCANCODE_LEFT, true);
  Key(SDL_SCANCODE_LEFT, true, true);
  Key(SDL_SCANCODE_LEFT, true, true);
  EXPECT_TRUE(KeyDown(kKeyLeft));
  EXPECT_EQ(KeyHit(kKeyLeft), 1);
  Key(SDL_SCANCODE_LEFT, true, true);
  // Asking for hits uses them up: the first call gave 1, and the repeat since then adds none.
  EXPECT_EQ(KeyHit(kKeyLeft), 0);
  EXPECT_TRUE(KeyDown(kKeyLeft));
  Key(SDL_SCANCODE_LEFT, false);
  EXPECT_FALSE(KeyDown(kKeyLeft));

  Key(SDL_SCANCODE_F5, true);
  Key(SDL_SCANCODE_F5, false);
  Key(SDL_SCANCODE_F5, true);
  Key(SDL_SCANCODE_F5, false);
  // Two whole presses between queries count as 2, though the key is up by now.
  EXPECT_EQ(KeyHit(kKeyF5), 2);
  EXPECT_FALSE(KeyDown(kKeyF5));
}

TEST_F(DesktopEventsTest, EitherShiftHoldsTheSharedShiftCode) {
  Key(SDL_SCANCODE_LSHIFT, true);
  Key(SDL_SCANCODE_RSHIFT, true);
  Key(SDL_SCANCODE_LSHIFT, false);
  EXPECT_FALSE(KeyDown(0xA0));
  EXPECT_TRUE(KeyDown(0xA1));
  EXPECT_TRUE(KeyDown(0x10)) << "the right Shift is still down";
  Key(SDL_SCANCODE_RSHIFT, false);
  EXPECT_FALSE(KeyDown(0x10));
  // Each Shift's press counted under the shared code: left plus right is 2.
  EXPECT_EQ(KeyHit(0x10), 2);
  Key(SDL_SCANCODE_RCTRL, true);
  EXPECT_TRUE(KeyDown(0x11));
  EXPECT_TRUE(KeyDown(0xA3));
}

TEST_F(DesktopEventsTest, FocusChangesForgetKeys) {
  for (SDL_WindowEventID focus : {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_FOCUS_GAINED}) {
    Key(SDL_SCANCODE_RIGHT, true);
    Key(SDL_SCANCODE_TAB, true);
    Window(focus);
    EXPECT_FALSE(KeyDown(kKeyRight));
    EXPECT_EQ(KeyHit(kKeyTab), 0);
    Key(SDL_SCANCODE_RIGHT, true, true);  // still held: repeats do not bring it back
    EXPECT_FALSE(KeyDown(kKeyRight));
    Key(SDL_SCANCODE_RIGHT, false);
    Key(SDL_SCANCODE_TAB, false);
  }
}

TEST_F(DesktopEventsTest, EachCloseBoxClickAndQuitIsOneCloseRequest) {
  EXPECT_FALSE(AppTerminate());
  Window(SDL_WINDOWEVENT_CLOSE);
  EXPECT_TRUE(AppTerminate());
  EXPECT_FALSE(AppTerminate());
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  ASSERT_EQ(SDL_PushEvent(&quit), 1);
  Window(SDL_WINDOWEVENT_CLOSE);
  // The quit and the close box click are both queued; each call takes one request, so two calls
  // say true and the third false.
  EXPECT_TRUE(AppTerminate());
  EXPECT_TRUE(AppTerminate());
  EXPECT_FALSE(AppTerminate());
}

TEST_F(DesktopEventsTest, KeysWithoutACodeChangeNothing) {
  Key(SDL_SCANCODE_UNKNOWN, true);
  Key(SDL_SCANCODE_KP_EQUALSAS400, true);
  // Code 0 is included, so a key without a code may not be counted there either.
  for (int key = 0; key < 256; ++key) EXPECT_EQ(KeyHit(static_cast<uint8_t>(key)), 0) << key;
}

TEST_F(DesktopEventsTest, ASecondOpeningKeepsTheWindowAndItsCanvas) {
  CanvasPtr again = backend_->OpenWindow(80, 60, "fenx events again");
  // The canvas pointer stays the same while its size changes, so holders of the old pointer see 80
  // by 60.
  EXPECT_EQ(again, canvas_);
  EXPECT_EQ(again->Width(), 80);
  EXPECT_EQ(again->Height(), 60);
}

}  // namespace
}  // namespace fenx
