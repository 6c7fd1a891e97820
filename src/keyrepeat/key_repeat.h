// Keyboard auto-repeat counted in polls, not in time (kept: docs/faithful.md): a held key reads as
// pressed on its first poll, then again after a pause of `delay` polls, and from then on every
// `step` polls. One 8-bit counter per key.
//
// Usage, once per pass of a main loop:
//   if (KeyRepeat(kKeyLeft, 4, 1)) --column;   // true, false, false, false, true, true, ...
//   FlushAllKeys();                            // after a modal box: every key reads as up again
//
// The counter of a key is 0 while the key is up; while it is held, a poll gives true when the
// counter is 0 or equals delay, and then advances it, all modulo 256: at delay it goes back by
// step, then up by one. A step of 0 or one greater than the delay makes the counter wrap past 255
// or below 0, and a held key then reads true again whenever its counter passes through 0.
// Arguments are 8-bit: key 293 is key 37.
#pragma once

#include <array>
#include <cstdint>

namespace fenx {

// Run once at start-up: creates the counters, all 0. Later calls change nothing.
void InitKeyRepeat();
// Every counter back to 0 and the module back to its state at process start, for tests.
void ResetKeyRepeat();

// The counters, indexed by key code.
const std::array<uint8_t, 256>& KeyRepeatCounters();

// One poll of a key: asks the input layer whether it is held, and advances or clears its counter.
bool KeyRepeat(uint8_t key, uint8_t delay, uint8_t step);

// Forgets every key press and held key: the input layer's flush, then every counter 0.
void FlushAllKeys();

}  // namespace fenx
