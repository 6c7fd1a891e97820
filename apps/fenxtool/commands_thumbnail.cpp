// fenxtool thumbnail: a level's thumbnail as a PNG (viewer/thumbnail.h draws it), for the cards of
// a site and for the desktop's file managers (share/thumbnailers/fenx.thumbnailer runs this
// command). A file that is no level gets no thumbnail: exit 1 and nothing written, so that the
// file manager shows the file type's icon instead.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "commands.h"
#include "export/png_write.h"
#include "level_input.h"
#include "object_sheet_option.h"
#include "platform/files.h"
#include "viewer/thumbnail.h"

namespace fenx::tool {
namespace {

inline constexpr NumberRange kThumbnailSizes{16, 4096};

struct ThumbnailOptions {
  std::string level;
  std::string output;
  std::string objects;  // empty: objects.png beside fenxtool or installed; "none": numbers
  int64_t size = 256;
};

// The object sheet as the viewer's start-up takes it, through the one loader (loaded there, as the
// drawing layer starts afresh). A sheet named on the command line must load, and is tried before
// anything is drawn; a default one that is missing draws numbers without a warning: file managers
// run the command with no user to read one.
std::function<ImagePtr()> SheetLoader(const std::string& requested) {
  const ObjectSheetPlace place = ObjectSheetOption(requested, /*warn=*/false);
  if (place.named) {
    const ObjectSheet sheet = LoadObjectSheet(place);
    if (!sheet.error.empty()) throw ToolError(place.path, sheet.error);
  }
  return [place] { return LoadObjectSheet(place).image; };
}

// A desktop's thumbnail service makes the output file itself, empty, and may read back what is
// written into that very file (Xfce's tumbler reads its own open handle of it, so a file that
// replaces it under the name would go unseen). An -o that names an existing empty file is
// therefore written into, the whole PNG at once, and emptied again when that fails; false for
// any other output, which takes its name only when complete, as every fenxtool output does.
bool WriteIntoEmptyFile(const std::string& path, const std::vector<uint8_t>& png) {
  if (path == kStdio || GetFileType(path) != FileType::File) return false;
  const StreamPtr existing = OpenReadStream(path);
  if (!existing || existing->Size() != 0) return false;
  errno = 0;
  std::FILE* file = OpenNativeFile(path, /*write=*/true);
  if (!file) return false;
  const bool written = std::fwrite(png.data(), 1, png.size(), file) == png.size() && std::fflush(file) == 0;
  const bool closed = std::fclose(file) == 0;
  if (written && closed) return true;
  const std::string reason = errno != 0 ? std::strerror(errno) : "the disk may be full";
  if (std::FILE* emptied = OpenNativeFile(path, /*write=*/true)) std::fclose(emptied);
  throw ToolError(OutputName(path), "cannot be written: " + reason);
}

void RunThumbnail(const ThumbnailOptions& o) {
  if (o.level == kStdio) throw ToolError("stdin", "a level must be a file: its tile files are looked up beside it");
  const LevelGrid words = ReadLevelInput(o.level);
  const Thumbnail thumbnail = RenderThumbnail(words, o.level, static_cast<int32_t>(o.size), SheetLoader(o.objects));
  if (!thumbnail.picture) throw ToolError(o.level, "no memory for its thumbnail");
  if (thumbnail.words_only) Note(o.level, "its tile files are missing or unreadable; drawn from the words alone");
  std::string error;
  const std::vector<uint8_t> png = EncodePng(*thumbnail.picture, PngColour::Auto, 6, &error);
  if (png.empty()) throw ToolError(OutputName(o.output), "cannot be encoded as PNG: " + error);
  if (!WriteIntoEmptyFile(o.output, png)) WriteOutput(o.output, png);
}

}  // namespace

void AddThumbnailCommands(CLI::App& program, CommandRegistry& registry) {
  auto options = std::make_shared<ThumbnailOptions>();
  CLI::App* thumbnail = registry.Add(
      program, "thumbnail",
      "Write a level's thumbnail: the whole map fitted into N by N pixels, its aspect kept (each pixel "
      "the mean of those it covers). Where a tile file is missing it is drawn from the words alone, "
      "each cell a colour for its kind: which tile file, an object, a letter, empty. A file that is no "
      "level gets none (exit status 1, nothing written).",
      [options] { RunThumbnail(*options); });
  PathValue(thumbnail->add_option("LEVEL", options->level,
                                  "level file (exactly 23040 bytes), its tile files beside it"),
            kLevelValue)
      ->required();
  AddPngOutputOption(thumbnail, options->output,
                     "the PNG to write, or - for standard output; an existing empty file is written into");
  AddNumberOption(thumbnail, "--size", options->size, "fitted into N by N pixels", kThumbnailSizes)
      ->capture_default_str()
      ->type_name("N");
  PathValue(thumbnail->add_option("--objects", options->objects,
                                  "object sheet PNG (default: objects.png beside fenxtool, in any letter case, "
                                  "or in the installed share/fenx/); none: objects as numbers"),
            kSheetValue);
}

}  // namespace fenx::tool
