// The input layer: key states under the Windows virtual-key codes 0 to 255, key hits, the close
// request, and flushing. Backends post events; every query first pumps the backend's events.
//
//   KeyDown(code)   held from the press event to the release event; repeats are ignored
//   KeyHit(code)    presses since the previous query of that key, then 0 again
//   AppTerminate()  true once for each close request (close box, window manager close)
//   FlushKeys()     pumps, then forgets held keys and pending presses; a key still down reads as up
//                   until it is released and pressed again
// Gaining or losing the focus flushes all keys by itself.
// Module state lives in input.cpp; ResetInput() restores the start-up state for tests.
#pragma once

#include <cstdint>

namespace fenx {

// Virtual-key codes used by the viewer.
inline constexpr uint8_t kKeyTab = 9;
inline constexpr uint8_t kKeyEscape = 27;
inline constexpr uint8_t kKeyLeft = 37;
inline constexpr uint8_t kKeyUp = 38;
inline constexpr uint8_t kKeyRight = 39;
inline constexpr uint8_t kKeyDown = 40;
inline constexpr uint8_t kKeyF1 = 112;
inline constexpr uint8_t kKeyF5 = 116;
inline constexpr uint8_t kKeyF6 = 117;
inline constexpr uint8_t kKeyF7 = 118;
inline constexpr uint8_t kKeyF8 = 119;

bool KeyDown(uint8_t key);
int32_t KeyHit(uint8_t key);
bool AppTerminate();
void FlushKeys();

// For backends, while they pump their events.
void PostKeyPress(uint8_t key);    // a real press, not a typematic repeat
void PostKeyRelease(uint8_t key);
void PostFocusChange();            // the window gained or lost the focus
void PostCloseRequest();

void ResetInput();

}  // namespace fenx
