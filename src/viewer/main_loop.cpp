// The main loop: redraw or sleep, then poll the keys and carry out the commands.
#include "viewer/main_loop.h"

#include <string>

#include "keyrepeat/key_repeat.h"
#include "platform/input.h"
#include "platform/system.h"
#include "viewer/level.h"
#include "viewer/map_view.h"
#include "viewer/view_state.h"

namespace fenx {
namespace {

constexpr int32_t IdleSleepMs = 50;
constexpr uint8_t ArrowDelay = 4;
constexpr uint8_t ArrowStep = 1;

bool Hit(uint8_t key) { return KeyHit(key) > 0; }

}  // namespace

// The message does not say which letters are missing (kept: docs/faithful.md).
void CheckLetters() {
  const LetterCheck check = CheckLevelLetters(LevelWords);
  ShowMessageBox(std::string(check.message), check.serious);
}

bool RunMainLoopPass() {
  ViewerState& view = Viewer();
  if (view.RedrawNeeded) {
    DrawMap();
    view.RedrawNeeded = false;
  } else {
    Delay(IdleSleepMs);
  }

  // Every command that fires asks for a redraw, whether or not it changes the picture (kept:
  // docs/faithful.md).
  if (KeyRepeat(kKeyLeft, ArrowDelay, ArrowStep)) { --view.ScrollColumn; view.RedrawNeeded = true; }
  if (KeyRepeat(kKeyRight, ArrowDelay, ArrowStep)) { ++view.ScrollColumn; view.RedrawNeeded = true; }
  if (KeyRepeat(kKeyUp, ArrowDelay, ArrowStep)) { --view.ScrollRow; view.RedrawNeeded = true; }
  if (KeyRepeat(kKeyDown, ArrowDelay, ArrowStep)) { ++view.ScrollRow; view.RedrawNeeded = true; }

  // Queried in this order, so of several hit since the last pass the last one wins.
  if (Hit(kKeyF5)) { SetZoom(1); view.RedrawNeeded = true; }
  if (Hit(kKeyF6)) { SetZoom(2); view.RedrawNeeded = true; }
  if (Hit(kKeyF7)) { SetZoom(3); view.RedrawNeeded = true; }
  if (Hit(kKeyF8)) { SetZoom(4); view.RedrawNeeded = true; }

  if (Hit(kKeyF1)) {
    CheckLetters();
    view.RedrawNeeded = true;
    // Whatever was pressed or held before the box went away is forgotten, TAB and ESC included.
    FlushAllKeys();
  }

  if (Hit(kKeyTab)) {
    view.ShowObjectNumbers = !view.ShowObjectNumbers;
    view.RedrawNeeded = true;
  }

  // After the zoom keys, so a new zoom and its clamp happen in the same pass.
  ClampScroll();

  if (AppTerminate()) return false;
  return !Hit(kKeyEscape);
}

void RunMainLoop() {
  while (RunMainLoopPass()) {
  }
}

}  // namespace fenx
