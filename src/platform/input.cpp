// The input layer's key states, key hits and close requests, fed by the backend's posted events.
//
// A key reads as down only between a posted press and its release. Flushing clears every down
// state and pending hit; a key still physically down then stays up, because only a new press event
// (never a typematic repeat, which backends do not post) sets it down again.
#include "platform/input.h"

#include <array>

#include "platform/system.h"

namespace fenx {
namespace {

struct InputState {
  std::array<bool, 256> down{};
  std::array<int32_t, 256> hits{};
  int32_t close_requests = 0;
};

InputState& State() {
  static InputState state;
  return state;
}

void ClearKeys() {
  State().down.fill(false);
  State().hits.fill(0);
}

}  // namespace

bool KeyDown(uint8_t key) {
  PumpEvents();
  return State().down[key];
}

int32_t KeyHit(uint8_t key) {
  PumpEvents();
  const int32_t hits = State().hits[key];
  State().hits[key] = 0;
  return hits;
}

bool AppTerminate() {
  PumpEvents();
  if (State().close_requests == 0) return false;
  --State().close_requests;
  return true;
}

// Pumps first, so that presses that happened before the flush are forgotten too.
void FlushKeys() {
  PumpEvents();
  ClearKeys();
}

void PostKeyPress(uint8_t key) {
  State().down[key] = true;
  if (State().hits[key] < INT32_MAX) ++State().hits[key];
}

void PostKeyRelease(uint8_t key) { State().down[key] = false; }

void PostFocusChange() { ClearKeys(); }

void PostCloseRequest() {
  if (State().close_requests < INT32_MAX) ++State().close_requests;
}

void ResetInput() { State() = InputState{}; }

}  // namespace fenx
