// Fuzz target: the Tiled map reader, ImportTmxDocument: the XML documents, the layer data in every
// encoding and compression, the tilesets, points and stored words, and the rebuilding of the words.
//
// Input (fuzz_input.h): one part, the document of every external tileset the map names (whatever
// its source), then the map document (the rest). The reader must give words or an error, never
// both; words it gives must come back the same through the writer and the reader again.
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "platform/graphics.h"
#include "tiled/tmx_export.h"
#include "tiled/tmx_import.h"

namespace {

// Tilesets for the re-export: every slot with all 48 frames, and an object sheet.
const fenx::TmxTilesets& FullTilesets() {
  static const fenx::TmxTilesets tilesets = [] {
    std::array<fenx::ImagePtr, fenx::TileSetCount> images;
    for (fenx::ImagePtr& image : images) image = fenx::LoadCellImage(fenx::CreatePixmap(16, 48 * 16), 16, 16, 0, 48, 0);
    const fenx::ImagePtr sheet =
        fenx::LoadCellImage(fenx::CreatePixmap(256, 96), 16, 16, 0, fenx::ObjectSheetFrames, 0);
    return fenx::MakeTmxTilesets("F.FT1", images, sheet, "objects.png");
  }();
  return tilesets;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fenx::fuzz::FuzzInput input(data, size);
  const std::vector<uint8_t> tsx = input.Part();
  const std::vector<uint8_t> map = input.Rest();
  const fenx::TmxImport in = fenx::ImportTmxDocument(
      std::string_view(reinterpret_cast<const char*>(map.data()), map.size()),
      [&](const std::string&, size_t, std::string&) -> std::optional<std::string> {
        return std::string(tsx.begin(), tsx.end());
      });
  if (!in.error.empty()) {
    if (in.words != fenx::LevelGrid{}) fenx::fuzz::Fail("an error, and words beside it");
    return 0;
  }
  const std::string again = fenx::TmxDocument(in.words, FullTilesets(), fenx::TmxEncoding::Base64Zstd);
  const fenx::TmxImport back = fenx::ImportTmxDocument(again, nullptr);
  if (!back.error.empty() || back.words != in.words || !back.warnings.empty()) {
    fenx::fuzz::Fail("the words read do not come back through the writer");
  }
  return 0;
}
