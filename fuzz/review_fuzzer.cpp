// Fuzz target: the review of a mod. Two streams of words are diffed as levels (the cells against a
// plain comparison, the text and JSON made), two tile files frame by frame, and the changed cells
// framed in a small picture; then two folders are made of the input's files under names in any
// letter case (levels, tile files, other files, a subfolder) and walked by the mod pack's lint and
// the folder diff.
//
// Input (fuzz_input.h): an options byte (bits 0-1 zoom - 1), the frame's origin column and row
// (arguments), a count byte of files, then length-prefixed parts: the two levels, the two tile
// files, and for each file a name byte (an index into kNames, bit 7 the second folder) and its part.
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "fuzz_input.h"
#include "level/level_file.h"
#include "review/changed_cells_frame.h"
#include "review/folder_diff.h"
#include "review/level_diff.h"
#include "review/mod_check.h"
#include "review/tile_file_diff.h"

namespace {

// Names that meet in any letter case, tile files of several extensions, a subfolder's files.
const char* const kNames[] = {"L1.FT1",    "l1.ft1",    "BACK0.FT1", "back0.ft1", "SOLID3.FT1", "Solid3.ft1",
                              "BACK1.FT2", "L2.FT2",    "L3.FT3",    "BACK2.FT1", "SOLID0.FT1", "notes.txt",
                              "sub/L1.FT1", "sub/BACK0.FT1", "sub/deeper/X.FT1", "SOLID1.FT1"};
constexpr int kNameCount = sizeof kNames / sizeof kNames[0];
constexpr size_t kJsonCells = 256;

// A folder of this process's own, removed at exit; the path is never destroyed (see level_fuzzer).
const std::filesystem::path& WorkFolder() {
  static const std::filesystem::path* const folder = [] {
    std::error_code error;
    const std::filesystem::path memory("/dev/shm");
    const std::filesystem::path base =
        std::filesystem::is_directory(memory, error) ? memory : std::filesystem::temp_directory_path();
    auto* path = new std::filesystem::path(base / ("fenx-review-fuzz-" + std::to_string(::getpid())));
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(WorkFolder(), ignored);
    });
    return path;
  }();
  return *folder;
}

void WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::error_code ignored;
  std::filesystem::create_directories(path.parent_path(), ignored);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void DiffTheStreams(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int32_t zoom, int32_t column,
                    int32_t row) {
  const fenx::LevelGrid old_words = fenx::LevelWordsFromBytes(a);
  const fenx::LevelGrid new_words = fenx::LevelWordsFromBytes(b);
  const fenx::LevelDiff diff = fenx::DiffLevels(old_words, new_words);
  std::vector<int32_t> expected;
  for (int32_t cell = 0; cell < fenx::LevelCells; ++cell) {
    if (old_words[cell] != new_words[cell]) expected.push_back(cell);
  }
  if (diff.cells.size() != expected.size()) fenx::fuzz::Fail("the diff missed or added cells");
  for (size_t i = 0; i < expected.size(); ++i) {
    const fenx::CellChange& change = diff.cells[i];
    if (change.cell != expected[i] || change.old_word != old_words[change.cell] || change.new_word != new_words[change.cell])
      fenx::fuzz::Fail("a changed cell is not the words' own");
  }
  const std::string text = fenx::LevelDiffText(diff);
  if (static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) != diff.cells.size() + 2)
    fenx::fuzz::Fail("the diff's text is not one line a cell and two of summary");
  if (!fenx::DiffLevels(old_words, old_words).Same()) fenx::fuzz::Fail("a level differs from itself");
  // The JSON of every cell is slow under the sanitizers: all its cells only for small diffs.
  (void)fenx::LevelDiffJson(diff, diff.cells.size() <= kJsonCells).dump();

  // The frame on a small picture, at an origin anywhere: it must stay inside the rows it is given.
  constexpr int32_t kWidth = 96, kHeight = 64;
  std::vector<uint8_t> pixels(static_cast<size_t>(kWidth) * kHeight * 4, 0x55);
  const fenx::ChangedCellsFrame frame(expected, zoom, column, row, kWidth, kHeight);
  frame.Apply(0, kHeight / 2, pixels.data());
  frame.Apply(kHeight / 2, kHeight, pixels.data() + static_cast<size_t>(kWidth) * (kHeight / 2) * 4);
}

void DiffTheTileFiles(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  const fenx::TileFileDiff diff = fenx::DiffTileFiles(a, a.size(), b, b.size());
  if (diff.Same() != (a == b)) fenx::fuzz::Fail("a tile file diff says the same of other bytes");
  if (!std::is_sorted(diff.frames.begin(), diff.frames.end())) fenx::fuzz::Fail("frames out of order");
  const int32_t most = std::max(diff.old_file.frames, diff.new_file.frames);
  if (!diff.frames.empty() && (diff.frames.front() < 0 || diff.frames.back() >= most))
    fenx::fuzz::Fail("a changed frame neither file has");
  (void)fenx::TileFileDiffText(diff);
  (void)fenx::TileFileDiffJson(diff).dump();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fenx::fuzz::FuzzInput input(data, size);
  const uint8_t options = input.Byte();
  const int32_t column = input.Arg();
  const int32_t row = input.Arg();
  const int files = input.Byte() % 24;
  const std::vector<uint8_t> old_level = input.Part();
  const std::vector<uint8_t> new_level = input.Part();
  const std::vector<uint8_t> old_tiles = input.Part();
  const std::vector<uint8_t> new_tiles = input.Part();

  DiffTheStreams(old_level, new_level, (options & 3) + 1, column, row);
  DiffTheTileFiles(old_tiles, new_tiles);

  const std::filesystem::path& work = WorkFolder();
  std::error_code ignored;
  std::filesystem::remove_all(work, ignored);
  const std::filesystem::path sides[2] = {work / "old", work / "new"};
  for (const std::filesystem::path& side : sides) std::filesystem::create_directories(side, ignored);
  for (int i = 0; i < files; ++i) {
    const uint8_t name = input.Byte();
    WriteFile(sides[name >> 7] / kNames[(name & 0x7F) % kNameCount], input.Part());
  }

  const fenx::ModCheck check = fenx::CheckMod({work.string(), (work / "gone").string()});
  if (check.unreadable.size() != 1) fenx::fuzz::Fail("a missing path was not the one unreadable argument");
  for (const fenx::Finding& finding : check.findings) {
    if (finding.file.rfind(work.string(), 0) != 0) fenx::fuzz::Fail("a finding names a file outside the walk");
    if (finding.cell < -1 || finding.cell >= fenx::LevelCells) fenx::fuzz::Fail("a finding's cell is off the grid");
  }
  (void)fenx::ModCheckText(check);
  (void)fenx::ModCheckJson(check).dump();

  const fenx::FolderDiff folders = fenx::DiffFolders(sides[0].string(), sides[1].string());
  if (!folders.error.empty()) fenx::fuzz::Fail("two readable folders gave an error");
  (void)fenx::FolderDiffText(folders, true);
  (void)fenx::FolderDiffJson(folders, false).dump();
  const fenx::FolderDiff same = fenx::DiffFolders(sides[1].string(), sides[1].string());
  if (!same.Same()) fenx::fuzz::Fail("a folder differs from itself");
  return 0;
}
