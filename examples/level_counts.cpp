// A level file at a glance, through the installed fenx library (fenx::level): its tile words per
// tile file, its objects by number and which of the letters F, E, N and X it holds.
//   level_counts LEVEL.FT1
#include <cstdio>
#include <string>

#include "level/level_file.h"
#include "level/level_report.h"
#include "platform/stream.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: level_counts LEVEL\n");
    return 2;
  }
  const std::string path = argv[1];
  fenx::LevelGrid words{};
  fenx::StreamPtr in = fenx::OpenReadStream(path);
  if (!in || in->Size() != fenx::LevelFileSize || !fenx::ReadLevelWords(*in, words)) {
    std::fprintf(stderr, "level_counts: %s: no level file (exactly %d bytes)\n", argv[1], fenx::LevelFileSize);
    return 1;
  }
  // The tile files' headers are read beside the level; a missing one still has its count of words.
  const fenx::LevelReport report = fenx::MakeLevelReport(words, fenx::ReadTileFileHeaders(path));
  for (int slot = 0; slot < fenx::TileSetCount; ++slot) {
    const fenx::TileFileHeader& file = report.tile_files[slot];
    std::printf("%s: %d tile words%s\n", file.file_name.c_str(), report.tile_words[slot],
                file.present ? "" : " (the file is missing)");
  }
  for (int number = 0; number < 256; ++number) {
    const int cells = report.object_counts[number];
    if (cells > 0) std::printf("object %d: %d %s\n", number, cells, cells == 1 ? "cell" : "cells");
  }
  std::string letters;
  for (int letter = 0; letter < 4; ++letter) {
    if (!report.letters[letter].empty()) letters += std::string(letters.empty() ? "" : " ") + fenx::LevelLetters[letter];
  }
  std::printf("letters: %s\n", letters.empty() ? "none" : letters.c_str());
  return 0;
}
