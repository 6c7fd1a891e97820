// fenxtool tmx and import: a level as a Tiled map (NAME.tmx and its tileset images) in an output
// folder, and a level file from such a map after Tiled has edited it.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "commands.h"
#include "level_input.h"
#include "level_output.h"
#include "object_sheet_option.h"
#include "platform/files.h"
#include "platform/graphics.h"
#include "platform/path.h"
#include "tiled/layer_data.h"
#include "tiled/tmx_export.h"
#include "tiled/tmx_import.h"
#include "viewer/tile_sets.h"

namespace fenx::tool {
namespace {

// Whether an output of the map's folder would replace something that is not what it writes: a
// file of other content, a link, anything that is not a regular file. The same bytes are no
// replacement (a map written again).
bool WouldReplaceOther(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::symlink_status(FileSystemPath(path), error);
  if (error || !std::filesystem::exists(status)) return false;
  if (!std::filesystem::is_regular_file(status)) return true;
  const StreamPtr stream = OpenReadStream(path);
  if (!stream || stream->Size() != static_cast<int64_t>(bytes.size())) return true;
  try {
    return stream->ReadBytes(static_cast<int32_t>(bytes.size())) != bytes;
  } catch (const TStreamError&) {
    return true;
  }
}

// Whether an output is an input of the run itself (a link in its place is not: it is replaced).
bool IsInputItself(const std::string& output, const std::string& input) {
  std::error_code error;
  const std::filesystem::path path = FileSystemPath(output);
  if (std::filesystem::is_symlink(path, error)) return false;
  return std::filesystem::equivalent(path, FileSystemPath(input), error) && !error;
}

struct TmxOptions {
  std::string level;
  std::string directory;
  std::string objects;  // empty: objects.png beside the program; "none": no sheet
  std::string encoding = "csv";
  bool force = false;
  int64_t columns = DefaultSheetColumns;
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
  GameFileLookup lookup;
  const std::string missing = LoadTileSetImages(o.level, tile_sets, TileSetRows::All, &lookup);
  if (!missing.empty()) throw TileFileError(o.level, lookup.failed_path, missing);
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
  const TmxExport out = ExportTmx(PathFileName(o.level), words, tile_sets, sheet, PathFileName(sheet_place.path), *encoding,
                                  static_cast<int32_t>(o.columns));
  if (!out.error.empty()) throw ToolError(o.level, out.error);

  // Everything that can be checked is checked before anything is written.
  std::vector<std::pair<std::string, std::string>> inputs = {{o.level, "the level"}};
  for (int32_t slot = 0; slot < TileSetCount; ++slot) {
    const std::string path = TileFilePath(o.level, slot, nullptr);
    inputs.emplace_back(path, PathFileName(path));
  }
  if (sheet) inputs.emplace_back(sheet_place.path, "the object sheet");
  std::string replaced;
  for (const ExportFile& file : out.files) {
    const std::string path = JoinPath(o.directory, file.name);
    if (!FileNameFits(o.directory, file.name)) {
      throw ToolError(path, "cannot be written: File name too long; nothing was written");
    }
    for (const auto& [input, what] : inputs) {
      if (IsInputItself(path, input)) {
        throw ToolError(path, "is " + what + " this map is made from; nothing was written (write the map into another folder)");
      }
    }
    if (!o.force && WouldReplaceOther(path, file.bytes)) replaced += (replaced.empty() ? "" : ", ") + file.name;
  }
  if (!replaced.empty()) {
    throw ToolError(o.directory, "writing the map would replace " + replaced + "; nothing was written (--force replaces them)");
  }
  MakeDirectory(o.directory);
  // Every file is made (a name the folder cannot hold, a folder that takes no file: refused here)
  // and written before any takes its name; the images first, the map last, so that a map never
  // stands beside images it lacks. A link among them is replaced by the file, never written through.
  std::vector<std::unique_ptr<OutputFile>> files;
  for (const ExportFile& file : out.files) {
    files.push_back(std::make_unique<OutputFile>(JoinPath(o.directory, file.name), OutputLinks::Replace));
  }
  for (size_t i = 0; i < files.size(); ++i) files[i]->Write(out.files[i].bytes);
  for (const std::unique_ptr<OutputFile>& file : files) file->Commit();
}

struct ImportOptions {
  std::string map;
  std::string output;
  bool force = false;
};

void RunImport(const ImportOptions& o) {
  if (o.map == kStdio) throw ToolError("stdin", "a map must be a file: its .tsx tilesets are looked up beside it");
  RefuseLevelUnderTileFileName(o.output, o.force);
  OpenInput(o.map);  // a map that cannot be read is named with the reason
  const TmxImport in = ImportTmxFile(o.map);
  if (!in.error.empty()) throw ToolError(o.map, in.error);
  for (const std::string& warning : in.warnings) Warn(o.map, warning);
  WriteOutput(o.output, LevelBytesFromWords(in.words));
  WarnAboutTileFilesMissingBeside(o.output);
}

}  // namespace

void AddTmxCommands(CLI::App& program, CommandRegistry& registry) {
  auto options = std::make_shared<TmxOptions>();
  CLI::App* tmx = registry.Add(program, "tmx",
                               "Write a level as a Tiled map that keeps every word: DIR/NAME.tmx (NAME: the level's "
                               "file name, dots and bytes that are not UTF-8 made underscores), a PNG tileset image per "
                               "tile file and for the object sheet, and low-bits.png. A file there of other content, "
                               "or a link, is not replaced without --force: the command names them and writes "
                               "nothing. fenxtool import reads the map back.",
                               [options] { RunTmx(*options); });
  PathValue(tmx->add_option("LEVEL", options->level,
                            "level file (exactly 23040 bytes), its tile files beside it (names in any letter case)"),
            kLevelValue)
      ->required();
  AddOutputOption(tmx, options->directory, "folder to write into (made when missing); not - (a map is several files)",
                  kDirValue);
  PathValue(tmx->add_option("--objects", options->objects,
                            "object sheet PNG (default: objects.png beside fenxtool, in any letter case, or in the "
                            "installed share/fenx/); none: no object tileset"),
            kSheetValue);
  tmx->add_flag("--force", options->force, "replace files of those names that hold something else, and links (replaced by files)");
  std::vector<std::string> encodings;
  for (TmxEncoding encoding : TmxEncodings) encodings.push_back(TmxEncodingName(encoding));
  OneOf(tmx->add_option("--encoding", options->encoding,
                        "layer data: csv (default), base64, base64-zlib, base64-gzip or base64-zstd; Tiled keeps it "
                        "when it saves"),
        encodings)
      ->type_name(kEncodingValue);
  AddNumberOption(tmx, "--columns", options->columns,
                  "tiles across each tile file's tileset, frame 0 top left and row by row (fewer for a file of "
                  "fewer tiles); cells past the last tile show a \"no tile\" pattern. import reads maps of any "
                  "column count alike",
                  NumberRange{1, 255})
      ->capture_default_str();

  auto import = std::make_shared<ImportOptions>();
  CLI::App* command = registry.Add(program, "import",
                                   "Write a level file from a Tiled map that fenxtool tmx wrote and Tiled edited: "
                                   "every word the map kept, and what the modder painted.",
                                   [import] { RunImport(*import); });
  PathValue(command->add_option("MAP", import->map, "the map (.tmx); its .tsx tilesets beside it"), kMapValue)
      ->required();
  AddOutputOption(command, import->output,
                  "the level file to write (23040 bytes), or - for standard output; never a tile file's name "
                  "(BACK0 to SOLID3, any extension and letter case) without --force; a warning names the tile "
                  "files missing beside it");
  command->add_flag("--force", import->force, "write the level even under a tile file's name");
}

}  // namespace fenx::tool
