// The words' frames, the tile file headers and the level report.
#include "viewer/level_report.h"

#include <algorithm>
#include <map>

#include "platform/path.h"
#include "platform/stream.h"
#include "viewer/tile_sets.h"

namespace fenx {

WordFrame WordFrameOf(uint16_t word) {
  if (word == 0) return {};
  // The low byte alone picks the frame, so 0x3005 and 0x3105 both give frame 5. The slot stays -1
  // here, so callers must check the source before they index by slot.
  if (word >= 0x3000) return {WordFrame::Source::ObjectSheet, -1, word & 0xFF};
  // Words here are below 0x3000 = 8 * 1536, which keeps the slot within 0 to 7 and the frame
  // within 0 to 47. Word 3141 gives slot 2, remainder 69, frame 2.
  return {WordFrame::Source::TileSet, word / 1536, (word % 1536) / 32};
}

int32_t TileSetFramesOf(uint8_t count, uint8_t width, uint8_t height) {
  // The same count of whole cells as the image loader makes of the strip.
  const int64_t across = int64_t{width} * 8 / TileSize;
  // Each division drops partial cells: width 2, height 15 and count 10 make 1 across and 150 / 16
  // = 9 down, one short of 10, so the result is 0.
  const int64_t down = int64_t{height} * count / TileSize;
  return across * down >= count ? count : 0;
}

std::array<TileFileHeader, TileSetCount> ReadTileFileHeaders(const std::string& level_path,
                                                             std::vector<CaseNote>* notes) {
  const std::string extension = PathExtension(level_path);
  std::array<TileFileHeader, TileSetCount> headers;
  for (int32_t slot = 0; slot < TileSetCount; ++slot) {
    TileFileHeader& header = headers[slot];
    header.file_name = TileFileName(slot, extension);
    header.path = TileFilePath(level_path, slot, notes);
    const StreamPtr stream = OpenReadStream(header.path);
    // The entry keeps its name and path with present still false, so a report can name the missing
    // file.
    if (!stream) continue;
    uint8_t bytes[3] = {};
    try {
      stream->ReadFully(bytes, 3);
    } catch (const TStreamError&) {
      continue;  // opens but cannot be read (a directory): the tile decoder gives nothing either
    }
    header.present = true;
    header.file_size = stream->Size();
    header.count = bytes[0];
    header.width = bytes[1];
    header.height = bytes[2];
  }
  return headers;
}

namespace {

// The frames of the image a word addresses, or nothing when that image is unknown (a missing file).
std::optional<int32_t> FramesFor(const WordFrame& frame, const std::array<TileFileHeader, TileSetCount>& files) {
  if (frame.source == WordFrame::Source::ObjectSheet) return ObjectSheetFrames;
  const TileFileHeader& file = files[frame.slot];
  // No value differs from 0 frames: with 0, every word addressing the slot is reported as lacking
  // its frame.
  if (!file.present) return std::nullopt;
  return TileSetFramesOf(file.count, file.width, file.height);
}

int LetterIndex(uint16_t word) {
  switch (word) {
    case LetterCodeF: return 0;
    case LetterCodeE: return 1;
    case LetterCodeN: return 2;
    case LetterCodeX: return 3;
    default: return -1;
  }
}

}  // namespace

LevelReport MakeLevelReport(const LevelGrid& words, const std::array<TileFileHeader, TileSetCount>& tile_files) {
  LevelReport report;
  report.tile_files = tile_files;
  // By image (the slots, then the sheet) and frame.
  std::map<int32_t, LackingFrame> lacking;
  for (int32_t cell = 0; cell < LevelCells; ++cell) {
    const uint16_t word = words[cell];
    const WordFrame frame = WordFrameOf(word);
    // Each cell lands in exactly one of these four tallies, so together they add up to LevelCells.
    if (word == 0) {
      ++report.empty_cells;
    } else if (frame.source == WordFrame::Source::TileSet) {
      ++report.tile_words[frame.slot];
    } else if (IsObjectCode(word)) {
      ++report.object_counts[word & 0xFF];
    } else {
      ++report.other_words;
    }
    if (const int letter = LetterIndex(word); letter >= 0) report.letters[letter].push_back(PositionOf(cell));

    if (frame.source == WordFrame::Source::None) continue;
    const std::optional<int32_t> frames = FramesFor(frame, tile_files);
    if (!frames || frame.frame < *frames) continue;
    const int32_t image = frame.source == WordFrame::Source::ObjectSheet ? TileSetCount : frame.slot;
    // Frames stay below 256, so keys of different images cannot collide; object 96 gets 8 * 256 +
    // 96 = 2144. An existing entry is left as it is, which keeps first_cell at the lowest cell
    // index.
    LackingFrame& entry = lacking.try_emplace(image * 256 + frame.frame, LackingFrame{frame, *frames, 0, cell, {}})
                              .first->second;
    ++entry.cells;
    // Up to 32 tile words share a frame (0x20 to 0x3F are all slot 0, frame 1), so the sorted
    // insert records each distinct word once.
    const auto at = std::lower_bound(entry.words.begin(), entry.words.end(), word);
    if (at == entry.words.end() || *at != word) entry.words.insert(at, word);
  }
  for (auto& [key, entry] : lacking) report.lacking.push_back(std::move(entry));
  report.letter_check = CheckLevelLetters(words);
  return report;
}

}  // namespace fenx
