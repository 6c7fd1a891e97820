// The changes between two tile files: their headers (tile count, width, height) and the frames, as
// the viewer cuts them (16 by 16 cells of the strip, in its order), whose data differ. Data the
// file lacks reads as zeros, as the decoder reads it.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <span>
#include <string>
#include <vector>

namespace fenx {

struct TileFileFacts {
  uint8_t count = 0, width = 0, height = 0;
  int64_t size = 0;    // the file's bytes
  int32_t frames = 0;  // TileSetFramesOf the header
};

struct TileFileDiff {
  TileFileFacts old_file, new_file;
  bool header_changed = false;
  bool bytes_differ = false;  // any byte, the header's and any past the data included
  // Frames whose 16 by 16 pixels' data differ, ascending; with the same cell layout (width and
  // height) only. Frames one side lacks count as changed.
  std::vector<int32_t> frames;
  bool layout_changed = false;  // width or height differ: the frames are not compared
  bool Same() const { return !bytes_differ; }
};

// The two files' bytes (at most PlanarTileFileSize of their headers, the rest is never read).
TileFileDiff DiffTileFiles(std::span<const uint8_t> old_bytes, int64_t old_size, std::span<const uint8_t> new_bytes,
                           int64_t new_size);

// How many of a tile file's bytes a diff reads: its header and the data the header asks for.
int64_t TileFileBytesNeeded(std::span<const uint8_t> first_three);

// "header: 12 tiles of 16 by 16 → 14 tiles of 16 by 16" (when changed), "frames changed: 3, 7"
// ("frames changed: none" when only bytes past the data differ), one a line.
std::string TileFileDiffText(const TileFileDiff& diff);
// One line: "header changed; 2 frames changed".
std::string TileFileSummary(const TileFileDiff& diff);
nlohmann::ordered_json TileFileDiffJson(const TileFileDiff& diff);

}  // namespace fenx
