// fenxtool tmx and import: a level as a Tiled map (NAME.tmx and its tileset images) in an output
// folder, and a level file from such a map after Tiled has edited it.
#include <memory>
#include <optional>
#include <string>

#include "commands.h"
#include "level_input.h"
#include "object_sheet_option.h"
#include "platform/files.h"
#include "platform/graphics.h"
#include "platform/path.h"
#include "tiled/tmx_export.h"
#include "tiled/tmx_import.h"
#include "viewer/tile_sets.h"

namespace fenx::tool {
namespace {

struct TmxOptions {
  std::string level;
  std::string directory;
  std::string objects;  // empty: objects.png beside the program; "none": no sheet
  std::string encoding = "csv";
};

void RunTmx(const TmxOptions& o) {
  const std::optional<TmxEncoding> encoding = TmxEncodingNamed(o.encoding);
  if (!encoding) {
    throw ToolError("", "--encoding: \"" + o.encoding + "\" is none of csv, base64, base64-zlib, base64-gzip, base64-zstd",
                    kExitUsage);
  }
  if (o.level == kStdio) throw ToolError("stdin", "a level must be a file: its tile files are looked up beside it");
  if (o.directory == kStdio) {
    throw ToolError("stdout", "cannot take a map: a map is a folder of files, and -o names that folder", kExitUsage);
  }
  const LevelGrid words = ReadLevelInput(o.level);
  // The viewer's image flags: pixels as loaded, no mask colour.
  SetAutoImageFlags(0);
  std::array<ImagePtr, TileSetCount> tile_sets;
  // Every tile of each file, as the tile files hold them, not only the frames a word can address.
  const std::string missing = LoadTileSetImages(o.level, tile_sets, TileSetRows::All);
  if (!missing.empty()) throw ToolError("", missing);
  for (int32_t slot = 0; slot < TileSetCount; ++slot) {
    if (tile_sets[slot]) continue;
    Warn(TileFilePath(o.level, slot, nullptr),
         "holds fewer 16 by 16 tiles than its tile count; the viewer draws none of them, its cells are left empty");
  }

  const ObjectSheetPlace sheet_place = ObjectSheetOption(o.objects);
  // Without a usable sheet beside the program the viewer writes numbers, which a tile map cannot
  // show: the object cells stay empty in the tile layers and keep their codes in "object-codes".
  const ImagePtr sheet =
      CheckedObjectSheet(LoadObjectSheet(sheet_place), sheet_place, "the object cells are left empty");

  WarnAboutTileFiles(o.level);
  const TmxExport out = ExportTmx(PathFileName(o.level), words, tile_sets, sheet, PathFileName(sheet_place.path), *encoding);
  if (!out.error.empty()) throw ToolError(o.level, out.error);
  MakeDirectory(o.directory);
  // The images first, the map last: a map never stands beside images it lacks.
  for (const ExportFile& file : out.files) WriteOutput(JoinPath(o.directory, file.name), file.bytes);
}

struct ImportOptions {
  std::string map;
  std::string output;
};

void RunImport(const ImportOptions& o) {
  if (o.map == kStdio) throw ToolError("stdin", "a map must be a file: its .tsx tilesets are looked up beside it");
  const TmxImport in = ImportTmxFile(o.map);
  if (!in.error.empty()) throw ToolError(o.map, in.error);
  for (const std::string& warning : in.warnings) Warn(o.map, warning);
  WriteOutput(o.output, LevelBytesFromWords(in.words));
}

}  // namespace

void AddTmxCommands(CLI::App& program, CommandRegistry& registry) {
  auto options = std::make_shared<TmxOptions>();
  CLI::App* tmx = registry.Add(program, "tmx",
                               "Write a level as a Tiled map that keeps every word: DIR/NAME.tmx (NAME: the level's "
                               "file name, dots made underscores), a PNG tileset image per tile file and for the "
                               "object sheet, and low-bits.png. fenxtool import reads it back.",
                               [options] { RunTmx(*options); });
  tmx->add_option("LEVEL", options->level,
                  "level file (exactly 23040 bytes), its tile files beside it (names in any letter case)")
      ->required();
  AddOutputOption(tmx, options->directory, "folder to write into (made when missing); not - (a map is several files)");
  tmx->add_option("--objects", options->objects,
                  "object sheet PNG (default: objects.png beside fenxtool, in any letter case, or in the "
                  "installed share/fenx/); none: no object tileset");
  tmx->add_option("--encoding", options->encoding,
                  "layer data: csv (default), base64, base64-zlib, base64-gzip or base64-zstd; Tiled keeps it when it saves");

  auto import = std::make_shared<ImportOptions>();
  CLI::App* command = registry.Add(program, "import",
                                   "Write a level file from a Tiled map that fenxtool tmx wrote and Tiled edited: "
                                   "every word the map kept, and what the modder painted.",
                                   [import] { RunImport(*import); });
  command->add_option("MAP", import->map, "the map (.tmx); its .tsx tilesets beside it")->required();
  AddOutputOption(command, import->output, "the level file to write (23040 bytes), or - for standard output");
}

}  // namespace fenx::tool
