// The desktop backend's key table: SDL scancodes (key positions, named after a US keyboard) and
// the Windows virtual-key codes under which the input layer reports them.
#pragma once

#include <cstdint>
#include <span>

#include <SDL_scancode.h>

namespace fenx {

struct TKeyMapping {
  SDL_Scancode scancode;
  uint8_t key;  // Windows virtual-key code
};

// One entry per key; no scancode and no key code appears twice.
std::span<const TKeyMapping> KeyTable();
// Second keys that Windows reports under the code of a key in KeyTable (keypad Enter is Enter).
std::span<const TKeyMapping> KeyAliases();

// The virtual-key code of a scancode; 0 when the key has none.
uint8_t VirtualKeyFromScancode(SDL_Scancode scancode);

// Windows reports either Shift, Ctrl or Alt key under a shared code (16, 17, 18) besides its own
// left or right code; 0 for every other key.
uint8_t SharedModifierKey(uint8_t key);

}  // namespace fenx
