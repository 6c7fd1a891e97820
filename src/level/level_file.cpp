// The level file's bytes to words and back.
#include "level/level_file.h"

#include <algorithm>

namespace fenx {

std::vector<uint8_t> LevelBytesFromWords(const LevelGrid& words) {
  std::vector<uint8_t> bytes(LevelFileSize);
  for (int i = 0; i < LevelCells; ++i) {
    bytes[2 * i] = static_cast<uint8_t>(words[i] & 0xFF);
    bytes[2 * i + 1] = static_cast<uint8_t>(words[i] >> 8);
  }
  return bytes;
}

LevelGrid LevelWordsFromBytes(std::span<const uint8_t> bytes) {
  LevelGrid words{};
  const size_t size = std::min<size_t>(bytes.size(), LevelFileSize);
  for (size_t at = 0; at < size; ++at) {
    words[at / 2] = static_cast<uint16_t>(words[at / 2] | (bytes[at] << (at % 2 * 8)));
  }
  return words;
}

bool ReadLevelWords(TStream& stream, LevelGrid& words) {
  uint8_t bytes[LevelFileSize] = {};
  int32_t got = 0;
  try {
    while (got < LevelFileSize) {
      const int32_t n = stream.Read(bytes + got, LevelFileSize - got);
      if (n <= 0) break;
      got += n;
    }
  } catch (const TStreamError&) {
    // A stream that fails part way leaves the remaining words 0, like data that ends there.
  }
  words = LevelWordsFromBytes(bytes);
  return got == LevelFileSize;
}

}  // namespace fenx
