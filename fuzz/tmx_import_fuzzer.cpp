// Fuzz target: the Tiled map reader, ImportTmxDocument: the XML documents, the layer data in every
// encoding and compression, the tilesets, points and stored words, and the rebuilding of the words.
//
// Input (fuzz_input.h): one part, the document of every external tileset the map names (whatever
// its source), then the map document (the rest). In either, "@@N:TEXT@@" stands for TEXT N times
// (N up to 7 digits, at most 8 MiB in all), so that a small input can hold a name of megabytes or an
// element of a million attributes; the dictionary (dictionaries/tmx_import.dict) offers such pieces.
// The reader must give words or an error, never both; its error and warnings must each be one line
// of a few hundred bytes without control characters; words it gives must come back the same through
// the writer and the reader again.
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "platform/graphics.h"
#include "tiled/tmx_export.h"
#include "tiled/tmx_import.h"

namespace {

// "@@N:TEXT@@" made TEXT N times; the rest as it is.
std::string Expanded(const std::vector<uint8_t>& bytes) {
  constexpr size_t max_bytes = size_t{8} << 20;
  const std::string text(bytes.begin(), bytes.end());
  std::string out;
  size_t at = 0;
  while (at < text.size()) {
    const size_t marker = text.find("@@", at);
    const size_t colon = marker == std::string::npos ? marker : text.find(':', marker + 2);
    const size_t end = colon == std::string::npos ? colon : text.find("@@", colon + 1);
    const std::string count = colon == std::string::npos ? "" : text.substr(marker + 2, colon - marker - 2);
    if (end == std::string::npos || count.empty() || count.size() > 7 ||
        count.find_first_not_of("0123456789") != std::string::npos) {
      out += text.substr(at);
      break;
    }
    out += text.substr(at, marker - at);
    const std::string unit = text.substr(colon + 1, end - colon - 1);
    for (size_t n = std::stoul(count); n > 0 && !unit.empty() && out.size() + unit.size() <= max_bytes; --n) out += unit;
    at = end + 2;
  }
  return out;
}

// One line for a terminal: no control character, and short whatever the input held.
bool IsOneShortLine(const std::string& text) {
  if (text.size() > 4000) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    const uint8_t byte = static_cast<uint8_t>(text[i]);
    if (byte < 0x20 || byte == 0x7F) return false;
    if (byte == 0xC2 && i + 1 < text.size() && static_cast<uint8_t>(text[i + 1]) < 0xA0) return false;  // C1
  }
  return true;
}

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
  const std::string tsx = Expanded(input.Part());
  const std::string map = Expanded(input.Rest());
  const fenx::TmxImport in =
      fenx::ImportTmxDocument(map, [&](const std::string&, size_t, std::string&) -> std::optional<std::string> { return tsx; });
  if (!IsOneShortLine(in.error)) fenx::fuzz::Fail("an error of more than one short line");
  for (const std::string& warning : in.warnings) {
    if (!IsOneShortLine(warning)) fenx::fuzz::Fail("a warning of more than one short line");
  }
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
