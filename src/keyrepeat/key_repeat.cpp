// Keyboard auto-repeat: the 256 key counters and the poll that advances them.
#include "keyrepeat/key_repeat.h"

#include "platform/input.h"

namespace fenx {
namespace {

struct KeyRepeatState {
  bool initialised = false;
  // Exists from process start, so a poll before the initialisation finds zeroed counters.
  std::array<uint8_t, 256> counters{};
};

KeyRepeatState state;

}  // namespace

void InitKeyRepeat() {
  if (state.initialised) return;
  state.initialised = true;
  state.counters.fill(0);
}

void ResetKeyRepeat() { state = KeyRepeatState{}; }

const std::array<uint8_t, 256>& KeyRepeatCounters() { return state.counters; }

bool KeyRepeat(uint8_t key, uint8_t delay, uint8_t step) {
  uint8_t& counter = state.counters[key];
  if (!KeyDown(key)) {
    counter = 0;
    return false;
  }
  const bool pressed = counter == 0 || counter == delay;
  // uint8_t arithmetic wraps modulo 256 once stored back.
  if (counter == delay) counter = static_cast<uint8_t>(counter - step);
  counter = static_cast<uint8_t>(counter + 1);
  return pressed;
}

void FlushAllKeys() {
  FlushKeys();
  state.counters.fill(0);
}

}  // namespace fenx
