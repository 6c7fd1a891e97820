// The diff of two tile files, frame by frame, on their bytes.
#include "review/tile_file_diff.h"

#include <algorithm>

#include "level/level_file.h"
#include "level/tile_files.h"
#include "planar/planar_tiles.h"

namespace fenx {

namespace {

// Compares two tile files from their leading bytes and reports the result as text, a one-line
// summary or JSON. FactsOf reads the three header bytes, DiffTileFiles compares the headers and
// then each frame's bytes, and the three report functions work from the finished TileFileDiff
// alone. Pixels are never decoded: a frame is found by computing where its groups of 8 pixels lie
// in the file.
constexpr int32_t kGroupBytes = 5;  // mask and four planes
constexpr int32_t kGroupPixels = 8;

TileFileFacts FactsOf(std::span<const uint8_t> bytes, int64_t size) {
  TileFileFacts facts;
  // A header byte the file lacks counts as 0, so even an empty file gives facts. The size comes
  // separately because bytes may be only a prefix of the file.
  facts.count = bytes.size() > 0 ? bytes[0] : 0;
  facts.width = bytes.size() > 1 ? bytes[1] : 0;
  facts.height = bytes.size() > 2 ? bytes[2] : 0;
  facts.size = size;
  facts.frames = TileSetFramesOf(facts.count, facts.width, facts.height);
  return facts;
}

uint8_t ByteAt(std::span<const uint8_t> bytes, int64_t at) { return at < static_cast<int64_t>(bytes.size()) ? bytes[at] : 0; }

// Whether frame f's groups differ between the two files of one layout.
bool FrameDiffers(std::span<const uint8_t> a, std::span<const uint8_t> b, int32_t width, int32_t frame) {
  // width counts groups of 8 pixels, so width 4 puts 2 frames side by side. It must be at least 2
  // here, or across is 0 and the divisions below fail.
  const int32_t across = width * kGroupPixels / TileSize;
  const int64_t first_row = int64_t{frame / across} * TileSize;
  const int64_t first_group = int64_t{frame % across} * (TileSize / kGroupPixels);
  for (int64_t row = first_row; row < first_row + TileSize; ++row) {
    // Skips the 3 header bytes. For width 4 and frame 5, first_row is 32 and first_group 2, so the
    // first row starts at 3 + (32 * 4 + 2) * 5 = 653 and covers 10 bytes.
    const int64_t start = 3 + (row * width + first_group) * kGroupBytes;
    for (int64_t at = start; at < start + (TileSize / kGroupPixels) * kGroupBytes; ++at) {
      if (ByteAt(a, at) != ByteAt(b, at)) return true;
    }
  }
  return false;
}

std::string HeaderText(const TileFileFacts& f) {
  // The width is turned from groups into pixels; the height is already in pixel rows.
  return std::to_string(f.count) + (f.count == 1 ? " tile" : " tiles") + " of " + std::to_string(f.width * 8) +
         " by " + std::to_string(f.height);
}

std::string FrameList(const std::vector<int32_t>& frames) {
  std::string text;
  for (size_t i = 0; i < frames.size(); ++i) text += (i ? ", " : "") + std::to_string(frames[i]);
  return text;
}

}  // namespace

int64_t TileFileBytesNeeded(std::span<const uint8_t> first_three) {
  // The size given is 0 because only the header fields are used.
  const TileFileFacts facts = FactsOf(first_three, 0);
  return PlanarTileFileSize(facts.count, facts.width, facts.height);
}

TileFileDiff DiffTileFiles(std::span<const uint8_t> old_bytes, int64_t old_size, std::span<const uint8_t> new_bytes,
                           int64_t new_size) {
  TileFileDiff diff;
  diff.old_file = FactsOf(old_bytes, old_size);
  diff.new_file = FactsOf(new_bytes, new_size);
  const TileFileFacts& a = diff.old_file;
  const TileFileFacts& b = diff.new_file;
  diff.header_changed = a.count != b.count || a.width != b.width || a.height != b.height;
  // The sizes are compared too, since the spans may be equal prefixes of files of different
  // length.
  diff.bytes_differ = old_size != new_size || !std::equal(old_bytes.begin(), old_bytes.end(), new_bytes.begin(), new_bytes.end());
  diff.layout_changed = a.width != b.width || a.height != b.height;
  // With another width or height the same frame number would lie at other offsets, so frames are
  // compared only within one layout.
  if (!diff.layout_changed && (a.frames > 0 || b.frames > 0)) {
    const int32_t common = std::min(a.frames, b.frames);
    for (int32_t frame = 0; frame < common; ++frame) {
      if (FrameDiffers(old_bytes, new_bytes, a.width, frame)) diff.frames.push_back(frame);
    }
    // With 12 frames against 14, the loop above compares 0 to 11 and this one adds 12 and 13
    // without looking at their bytes, which keeps the list ascending.
    for (int32_t frame = common; frame < std::max(a.frames, b.frames); ++frame) diff.frames.push_back(frame);
  }
  return diff;
}

std::string TileFileDiffText(const TileFileDiff& diff) {
  std::string text;
  if (diff.header_changed) text += "header: " + HeaderText(diff.old_file) + " \xE2\x86\x92 " + HeaderText(diff.new_file) + "\n";
  if (diff.layout_changed) {
    text += "frames: not compared, as the tiles' size changed\n";
  } else if (diff.bytes_differ) {
    // "none" appears, for example, when one file only has more bytes after the same data; the size
    // line below then shows the difference.
    text += "frames changed: " + (diff.frames.empty() ? std::string("none") : FrameList(diff.frames)) + "\n";
  }
  if (diff.old_file.size != diff.new_file.size) {
    text += "size: " + std::to_string(diff.old_file.size) + " \xE2\x86\x92 " + std::to_string(diff.new_file.size) + " bytes\n";
  }
  return text + TileFileSummary(diff) + "\n";
}

std::string TileFileSummary(const TileFileDiff& diff) {
  // Must come first: without it, equal files would read "no frame changed", the text for files
  // whose bytes differ outside the frames.
  if (diff.Same()) return "the same";
  std::string text;
  if (diff.header_changed) text = "header changed; ";
  // The frame list is empty here because nothing was compared, so no count is given.
  if (diff.layout_changed) return text + "tiles of another size";
  const size_t n = diff.frames.size();
  if (n == 0) return text + "no frame changed";
  return text + std::to_string(n) + (n == 1 ? " frame changed" : " frames changed");
}

nlohmann::ordered_json TileFileDiffJson(const TileFileDiff& diff) {
  auto facts = [](const TileFileFacts& f) {
    return nlohmann::ordered_json{{"count", f.count}, {"width", f.width}, {"height", f.height},
                                  {"frames", f.frames}, {"bytes", f.size}};
  };
  // ordered_json keeps the keys in the order they are set below.
  nlohmann::ordered_json json;
  json["same"] = diff.Same();
  json["old"] = facts(diff.old_file);
  json["new"] = facts(diff.new_file);
  json["header_changed"] = diff.header_changed;
  json["layout_changed"] = diff.layout_changed;
  // An empty array means no changed frame only while layout_changed is false; otherwise the frames
  // were not compared.
  json["frames_changed"] = diff.frames;
  json["summary"] = TileFileSummary(diff);
  return json;
}

}  // namespace fenx
