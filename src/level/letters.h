// The four letters F, E, N and X: their object codes, their bits in the letter check, and the
// check's message.
#pragma once

#include <cstdint>
#include <string_view>

#include "level/level_file.h"

namespace fenx {

// The letter objects (object numbers 55 to 58) and their bits in the letter check.
inline constexpr uint16_t LetterCodeF = 0x3037;
inline constexpr uint16_t LetterCodeE = 0x3038;
inline constexpr uint16_t LetterCodeN = 0x3039;
inline constexpr uint16_t LetterCodeX = 0x303A;
inline constexpr uint8_t LetterBitF = 8;
inline constexpr uint8_t LetterBitE = 4;
inline constexpr uint8_t LetterBitN = 2;
inline constexpr uint8_t LetterBitX = 1;
inline constexpr uint8_t AllLetterBits = 15;

// The letters in their order, letter i having the object code LetterCodeF + i.
inline constexpr std::string_view LevelLetters = "FENX";

// Which letter a word is: 0 to 3 (F, E, N, X) for the four exact letter codes, -1 for any other word.
constexpr int32_t LetterIndexOf(uint16_t word) {
  return word >= LetterCodeF && word <= LetterCodeX ? word - LetterCodeF : -1;
}

// The letter bits of the words: only the four exact letter codes count, wherever and however
// often they stand.
uint8_t ScanLetters(const LevelGrid& words);

// What the letter check tells the user.
struct LetterCheck {
  uint8_t bits = 0;
  std::string_view message;
  bool serious = false;  // shown as a warning rather than as information
};

// The message for a set of letter bits: none, all four, or some (serious).
LetterCheck LetterCheckFor(uint8_t bits);
// Scans the words and gives the message: what the viewer's F1 and fenxtool's letters show.
LetterCheck CheckLevelLetters(const LevelGrid& words);

}  // namespace fenx
