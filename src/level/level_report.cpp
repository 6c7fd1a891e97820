// The level report.
#include "level/level_report.h"

#include <algorithm>
#include <map>

namespace fenx {

namespace {

// The frames of each image words address, the tile slots then the object sheet; nothing where that
// image is unknown (a missing file). Looked up once, not for every cell.
std::array<std::optional<int32_t>, TileSetCount + 1> ImageFrames(const std::array<TileFileHeader, TileSetCount>& files) {
  std::array<std::optional<int32_t>, TileSetCount + 1> frames;
  for (int32_t slot = 0; slot < TileSetCount; ++slot) {
    if (files[slot].present) frames[slot] = TileSetFramesOf(files[slot].count, files[slot].width, files[slot].height);
  }
  frames[TileSetCount] = ObjectSheetFrames;
  return frames;
}

}  // namespace

LevelReport MakeLevelReport(const LevelGrid& words, const std::array<TileFileHeader, TileSetCount>& tile_files) {
  LevelReport report;
  report.tile_files = tile_files;
  // By image (the slots, then the sheet) and frame.
  std::map<int32_t, LackingFrame> lacking;
  const std::array<std::optional<int32_t>, TileSetCount + 1> image_frames = ImageFrames(tile_files);
  for (int32_t cell = 0; cell < LevelCells; ++cell) {
    const uint16_t word = words[cell];
    const WordFrame frame = WordFrameOf(word);
    if (word == 0) {
      ++report.empty_cells;
    } else if (frame.source == WordFrame::Source::TileSet) {
      ++report.tile_words[frame.slot];
    } else if (IsObjectCode(word)) {
      ++report.object_counts[ObjectNumberOf(word)];
    } else {
      ++report.other_words;
    }
    if (const int letter = LetterIndexOf(word); letter >= 0) report.letters[letter].push_back(PositionOf(cell));

    if (frame.source == WordFrame::Source::None) continue;
    const int32_t image = frame.source == WordFrame::Source::ObjectSheet ? TileSetCount : frame.slot;
    const std::optional<int32_t>& frames = image_frames[image];
    if (!frames || frame.frame < *frames) continue;
    LackingFrame& entry = lacking.try_emplace(image * 256 + frame.frame, LackingFrame{frame, *frames, 0, cell, {}})
                              .first->second;
    ++entry.cells;
    const auto at = std::lower_bound(entry.words.begin(), entry.words.end(), word);
    if (at == entry.words.end() || *at != word) entry.words.insert(at, word);
  }
  for (auto& [key, entry] : lacking) report.lacking.push_back(std::move(entry));
  report.letter_check = CheckLevelLetters(words);
  return report;
}

}  // namespace fenx
