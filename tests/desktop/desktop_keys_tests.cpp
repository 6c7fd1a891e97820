// The scancode to virtual-key table: one code per key, and the codes the viewer relies on.
#include <gtest/gtest.h>

#include <set>

#include <SDL_keyboard.h>

#include "platform/desktop/desktop_keys.h"

namespace fenx {
namespace {

// Checks the lookup from SDL scancodes to Windows key codes in two ways: the tables are walked for
// duplicates and against VirtualKeyFromScancode, and known keys are compared with fixed numbers.
// KeyTable gives each key code one scancode, KeyAliases adds further scancodes for codes already
// there, and 0 stands for no code. SharedModifierKey then folds left and right modifiers into one
// code.
TEST(DesktopKeys, EveryScancodeAndEveryKeyCodeAppearsOnce) {
  std::set<int> scancodes;
  std::set<int> keys;
  for (const TKeyMapping& m : KeyTable()) {
    EXPECT_TRUE(scancodes.insert(m.scancode).second) << "scancode " << m.scancode << " twice";
    EXPECT_TRUE(keys.insert(m.key).second) << "key code " << int{m.key} << " twice";
    EXPECT_NE(m.key, 0) << "scancode " << m.scancode;
    EXPECT_EQ(VirtualKeyFromScancode(m.scancode), m.key) << "scancode " << m.scancode;
  }
  // Runs after the table loop because it needs both sets filled: an alias must bring a new
  // scancode but an old key code. Return and keypad Enter both give 13, so they cannot both be in
  // the table.
  for (const TKeyMapping& m : KeyAliases()) {
    EXPECT_TRUE(scancodes.insert(m.scancode).second) << "alias scancode " << m.scancode << " also in the table";
    EXPECT_TRUE(keys.count(m.key)) << "alias code " << int{m.key} << " belongs to no key of the table";
    EXPECT_EQ(VirtualKeyFromScancode(m.scancode), m.key);
  }
}

struct NamedKey {
  SDL_Scancode scancode;
  int key;
};

TEST(DesktopKeys, ReportsTheWindowsCodes) {
  const NamedKey cases[] = {
      {SDL_SCANCODE_LEFT, 37},   {SDL_SCANCODE_UP, 38},        {SDL_SCANCODE_RIGHT, 39},
      {SDL_SCANCODE_DOWN, 40},   {SDL_SCANCODE_TAB, 9},        {SDL_SCANCODE_ESCAPE, 27},
      {SDL_SCANCODE_RETURN, 13}, {SDL_SCANCODE_KP_ENTER, 13},  {SDL_SCANCODE_SPACE, 32},
      {SDL_SCANCODE_BACKSPACE, 8}, {SDL_SCANCODE_INSERT, 45},  {SDL_SCANCODE_DELETE, 46},
      {SDL_SCANCODE_HOME, 36},   {SDL_SCANCODE_END, 35},       {SDL_SCANCODE_PAGEUP, 33},
      {SDL_SCANCODE_PAGEDOWN, 34}, {SDL_SCANCODE_LSHIFT, 160}, {SDL_SCANCODE_RSHIFT, 161},
      {SDL_SCANCODE_LCTRL, 162}, {SDL_SCANCODE_RCTRL, 163},    {SDL_SCANCODE_LALT, 164},
      {SDL_SCANCODE_RALT, 165},  {SDL_SCANCODE_KP_MULTIPLY, 106}, {SDL_SCANCODE_KP_DIVIDE, 111},
      {SDL_SCANCODE_SEMICOLON, 186}, {SDL_SCANCODE_SLASH, 191}, {SDL_SCANCODE_GRAVE, 192},
      {SDL_SCANCODE_APOSTROPHE, 222},
  };
  for (const NamedKey& c : cases)
    EXPECT_EQ(VirtualKeyFromScancode(c.scancode), c.key) << SDL_GetScancodeName(c.scancode);
}

TEST(DesktopKeys, RangesFollowTheWindowsLayout) {
  // F1 to F12 give 112 to 123. F13 to F24 go on from 124 but need their own loop, since SDL's
  // scancodes are not contiguous after F12.
  for (int i = 0; i < 12; ++i) EXPECT_EQ(VirtualKeyFromScancode(SDL_Scancode(SDL_SCANCODE_F1 + i)), 112 + i) << "F" << i + 1;
  for (int i = 0; i < 12; ++i) EXPECT_EQ(VirtualKeyFromScancode(SDL_Scancode(SDL_SCANCODE_F13 + i)), 124 + i) << "F" << i + 13;
  for (int i = 0; i < 26; ++i) EXPECT_EQ(VirtualKeyFromScancode(SDL_Scancode(SDL_SCANCODE_A + i)), 'A' + i);
  // SDL numbers the digits 1 to 9, then 0; keypad likewise.
  for (int i = 1; i <= 9; ++i) EXPECT_EQ(VirtualKeyFromScancode(SDL_Scancode(SDL_SCANCODE_1 + i - 1)), '0' + i);
  EXPECT_EQ(VirtualKeyFromScancode(SDL_SCANCODE_0), '0');
  // Keypad 1 gives 0x61 and keypad 9 gives 0x69; keypad 0 sits below them at 0x60.
  for (int i = 1; i <= 9; ++i) EXPECT_EQ(VirtualKeyFromScancode(SDL_Scancode(SDL_SCANCODE_KP_1 + i - 1)), 0x60 + i);
  EXPECT_EQ(VirtualKeyFromScancode(SDL_SCANCODE_KP_0), 0x60);
}

TEST(DesktopKeys, UnknownAndOutOfRangeScancodesHaveNoCode) {
  EXPECT_EQ(VirtualKeyFromScancode(SDL_SCANCODE_UNKNOWN), 0);
  // One below the first scancode and, next, one past the last: a lookup by index must check both
  // ends.
  EXPECT_EQ(VirtualKeyFromScancode(SDL_Scancode(-1)), 0);
  EXPECT_EQ(VirtualKeyFromScancode(SDL_Scancode(SDL_NUM_SCANCODES)), 0);
  EXPECT_EQ(VirtualKeyFromScancode(SDL_Scancode(SDL_NUM_SCANCODES + 1000)), 0);
}

TEST(DesktopKeys, ShiftCtrlAndAltShareACodeAcrossTheirTwoKeys) {
  EXPECT_EQ(SharedModifierKey(160), 16);
  EXPECT_EQ(SharedModifierKey(161), 16);
  EXPECT_EQ(SharedModifierKey(162), 17);
  EXPECT_EQ(SharedModifierKey(163), 17);
  EXPECT_EQ(SharedModifierKey(164), 18);
  EXPECT_EQ(SharedModifierKey(165), 18);
  EXPECT_EQ(SharedModifierKey(37), 0);
  // The shared code 16 is not a left or right key itself, so it gives 0 as the arrow key does.
  EXPECT_EQ(SharedModifierKey(16), 0);
}

}  // namespace
}  // namespace fenx
