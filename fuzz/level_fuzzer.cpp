// Fuzz target: the level pipeline. The level's words are read, and the viewer's start-up splits them
// into the two layers and loads the eight tile files and the object sheet from a folder; then every
// cell is drawn to the software canvas.
//
// Input (fuzz_input.h): an options byte, a byte whose bit s leaves tile slot s's file out, the
// scroll column and row (arguments), then length-prefixed parts: the level file, BACK0 to BACK3
// and SOLID0 to SOLID3, and objects.png. Options: bits 0-1 zoom - 1, bit 2 object numbers shown,
// bit 3 the automatic image flags masked, bit 4 the whole map (every cell, a few pixels each)
// instead of the view, bit 5 the view on a canvas of the window's real size (640 by 480) instead of
// a quarter of it across and down. The small canvases keep a run fast; the cells drawn and the
// frames looked up are the same.
// Tile headers whose kept rows would pass kMaxTileStripBytes get their tile count lowered (none
// does: the tile sets keep only the frames a tile word reaches), and a sheet header asking for more
// than the fuzz cap is not written; the limit tests check real ones.
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "fuzz_input.h"
#include "platform/graphics.h"
#include "platform/software_canvas.h"
#include "viewer/level.h"
#include "level/level_report.h"
#include "viewer/map_view.h"
#include "viewer/tile_sets.h"
#include "viewer/view_state.h"
#include "viewer/viewer.h"

namespace {

constexpr int64_t kMaxTileStripBytes = int64_t{256} << 10;

// A folder of this process's own for the tile files and the sheet, removed at exit. The path is
// never destroyed, so that the exit handler still has it after the statics are gone.
const std::filesystem::path& WorkFolder() {
  static const std::filesystem::path* const folder = [] {
    std::error_code error;
    const std::filesystem::path memory("/dev/shm");  // files in memory where there is such a folder
    const std::filesystem::path base =
        std::filesystem::is_directory(memory, error) ? memory : std::filesystem::temp_directory_path();
    auto* path = new std::filesystem::path(base / ("fenx-level-fuzz-" + std::to_string(::getpid())));
    std::filesystem::create_directories(*path);
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(WorkFolder(), ignored);
    });
    return path;
  }();
  return *folder;
}

void WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The tile sets keep only the rows of the frames a tile word can address (at most about 200 KB),
// so no header passes the cap today; the cap stays for the day they keep more.
void CapTileFile(std::vector<uint8_t>& file) {
  if (file.size() < 3) return;
  auto kept_bytes = [&] {
    return fenx::RowsOfAddressableFrames(file[1], int32_t{file[2]} * file[0]) * 8 * file[1] * 4;
  };
  while (file[0] > 0 && kept_bytes() > kMaxTileStripBytes) file[0] /= 2;
}

bool SheetWithinCap(const std::vector<uint8_t>& png) {
  if (png.size() < 24 || std::memcmp(png.data() + 12, "IHDR", 4) != 0) return true;
  auto big = [&](size_t i) {
    return (int64_t{png[i]} << 24) | (int64_t{png[i + 1]} << 16) | (int64_t{png[i + 2]} << 8) | png[i + 3];
  };
  return fenx::fuzz::WithinFuzzCap(big(16), big(20));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fenx::fuzz::FuzzInput input(data, size);
  const uint8_t options = input.Byte();
  const uint8_t missing = input.Byte();
  const int32_t scroll_column = input.Arg();
  const int32_t scroll_row = input.Arg();
  const std::vector<uint8_t> level = input.Part();
  std::vector<std::vector<uint8_t>> tiles;
  for (int slot = 0; slot < fenx::TileSetCount; ++slot) tiles.push_back(input.Part());
  const std::vector<uint8_t> sheet = input.Part();

  // The level: any length here, where the viewer accepts only exact ones.
  fenx::ViewerStart start;
  fenx::StreamPtr level_stream = fenx::MemoryStream(level);
  const bool whole = fenx::ReadLevelWords(*level_stream, start.words);
  if (whole != (level.size() >= static_cast<size_t>(fenx::LevelFileSize))) fenx::fuzz::Fail("ReadLevelWords result");

  const std::filesystem::path& folder = WorkFolder();
  for (int slot = 0; slot < fenx::TileSetCount; ++slot) {
    const std::filesystem::path path = folder / fenx::TileFileName(slot, "FT1");
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    if (missing & (1 << slot)) continue;
    CapTileFile(tiles[slot]);
    WriteFile(path, tiles[slot]);
  }
  const std::filesystem::path sheet_path = folder / fenx::ObjectSheetFile;
  {
    std::error_code ignored;
    std::filesystem::remove(sheet_path, ignored);
  }
  if (SheetWithinCap(sheet)) WriteFile(sheet_path, sheet);

  const bool whole_map = options & 16;
  const int32_t divisor = (options & 32) ? 1 : 4;
  const std::shared_ptr<fenx::TSoftwareCanvas> canvas =
      whole_map ? fenx::CreateSoftwareCanvas(256, 180)
                : fenx::CreateSoftwareCanvas(fenx::ScreenWidth / divisor, fenx::ScreenHeight / divisor);
  start.canvas = canvas;
  start.level_path = (folder / "LEVEL.FT1").string();
  // The viewer's flags are 0; the sheet's loader may set the mask, which the tile sets loaded
  // after it then get too.
  start.object_sheet = [&] {
    fenx::SetAutoImageFlags((options & 8) ? fenx::kImageMasked : 0);
    return fenx::LoadObjectSheetImage(sheet_path.string());
  };
  start.zoom = static_cast<uint8_t>((options & 3) + 1);
  start.scroll_column = scroll_column;
  start.scroll_row = scroll_row;
  start.show_object_numbers = options & 4;
  const std::string error = fenx::StartViewer(start);
  if (error.empty() != (missing == 0)) fenx::fuzz::Fail("tile set message does not match the missing files");
  const fenx::ViewerState& view = fenx::Viewer();
  for (int slot = 0; slot < fenx::TileSetCount && error.empty(); ++slot) {
    // Which slots get an image follows the header's whole strip; an image keeps at most 48 frames.
    const std::vector<uint8_t>& file = tiles[slot];
    const uint8_t count = file.size() > 0 ? file[0] : 0;
    const uint8_t width = file.size() > 1 ? file[1] : 0;
    const uint8_t height = file.size() > 2 ? file[2] : 0;
    const fenx::ImagePtr& image = view.TileSets[slot];
    const bool holds = fenx::TileSetFramesOf(count, width, height) == count;
    if ((image != nullptr) != holds) fenx::fuzz::Fail("a tile set's image does not follow its whole strip");
    if (image && image->count != std::min<int32_t>(count, fenx::AddressableFrames))
      fenx::fuzz::Fail("a tile set keeps other frames than those a word can address");
  }
  if (view.ScrollColumn < 0 || view.ScrollColumn > view.MaxScrollColumn || view.ScrollRow < 0 ||
      view.ScrollRow > view.MaxScrollRow)
    fenx::fuzz::Fail("scroll outside its limits after the clamp");

  // A missing tile file ends the viewer; the slots before it are drawn all the same.
  if (whole_map) {
    fenx::DrawWholeMap();
  } else {
    fenx::DrawMap();
  }
  // The canvas only records the drawing calls; reading its pixels is what draws them.
  if (!canvas->Pixels()) fenx::fuzz::Fail("the canvas lost its pixels");
  fenx::ResetGraphics();
  return 0;
}
