// fenxtool decode KIND: the planar and CGA picture decoders, each writing its picture as a PNG.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "commands.h"
#include "planar/archive.h"
#include "planar/palette.h"
#include "planar/planar_decoders.h"
#include "planar/planar_tiles.h"

namespace fenx::tool {
namespace {

// One structure serves every kind, and each kind registers options only for the fields its decoder
// uses. Numbers are parsed as int64_t and narrowed in the Run functions, which relies on the
// ranges given when the options are added.
struct DecodeOptions {
  std::string input;
  std::string output;
  int64_t width = 0;
  int64_t rows = 0;
  int64_t flags = 0;
  // For this and the next two fields -1 means that no value was given. It is passed on to the
  // decoder unchanged.
  int64_t position = -1;
  int64_t start = -1;
  int64_t planeSize = -1;
  bool rle = false;
  std::string palette;  // empty: the default palette
};

// "ARGB,ARGB,...": one to sixteen values of 8 hex digits, each with or without 0x.
std::optional<std::vector<uint32_t>> ParsePalette(const std::string& text) {
  std::vector<uint32_t> colours;
  size_t begin = 0;
  // Each pass takes the text up to the next comma, or to the end. Empty text, a doubled comma or a
  // trailing one yields an empty item, which fails the length test, so a returned palette has at
  // least one colour.
  for (;;) {
    const size_t end = text.find(',', begin);
    std::string item = text.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
    // Only an item longer than the prefix loses it, and the length is tested afterwards:
    // "0xFF00AA55" becomes the valid "FF00AA55", while "0x123456" is left with 6 digits and is
    // refused.
    if (item.size() > 2 && item[0] == '0' && (item[1] == 'x' || item[1] == 'X')) item.erase(0, 2);
    if (item.size() != 8) return std::nullopt;
    uint32_t value = 0;
    for (char c : item) {
      int digit;
      if (c >= '0' && c <= '9') digit = c - '0';
      else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
      else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
      else return std::nullopt;
      // Each digit moves the earlier ones up four bits. Exactly eight digits fill the 32 bits, so
      // nothing is shifted out: "FF00AA55" ends as 0xFF00AA55.
      value = value << 4 | static_cast<uint32_t>(digit);
    }
    colours.push_back(value);
    if (end == std::string::npos) break;
    begin = end + 1;
  }
  if (colours.size() > 16) return std::nullopt;
  return colours;
}

// The palette is not an argument of the decoders but state set through SetPalette, so this must
// run before the decoding call. Without --palette the current palette is left alone.
void UsePalette(const DecodeOptions& o) {
  if (o.palette.empty()) return;
  SetPalette(*ParsePalette(o.palette));  // checked while parsing the command line
}

// The options' values are in their ranges: the command line checked them.
uint8_t Flags(const DecodeOptions& o) { return static_cast<uint8_t>(o.flags); }

const char* const kBeyondTheEnd = "a position lies beyond the end of the data";

void RunPlanarTiles(const DecodeOptions& o) {
  const std::string name = InputName(o.input);
  const uint8_t flags = Flags(o);
  const int32_t width = static_cast<int32_t>(o.width);
  const int32_t rows = static_cast<int32_t>(o.rows);
  const int32_t position = static_cast<int32_t>(o.position);
  // The width is in 8-pixel groups, so 40 means 320 pixels. The product is taken in 64 bits, and a
  // size that is refused ends the command before the input is opened.
  CheckPictureSize(name, int64_t{8} * width, rows);
  StreamPtr stream = OpenInput(o.input);
  UsePalette(o);
  WritePicture(DecodePlanarTiles(stream, flags, width, rows, position), name, kBeyondTheEnd, o.output);
}

void RunPlanarBlocks(const DecodeOptions& o, bool gapless) {
  const std::string name = InputName(o.input);
  const uint8_t flags = Flags(o);
  const int32_t width = static_cast<int32_t>(o.width);
  const int32_t rows = static_cast<int32_t>(o.rows);
  const int32_t start = static_cast<int32_t>(o.start);
  CheckPictureSize(name, int64_t{8} * width, rows);
  StreamPtr stream = OpenInput(o.input);
  UsePalette(o);
  PixmapPtr picture;
  if (gapless) {
    picture = DecodePlanarPicture(stream, flags, width, rows, start);
  } else {
    const int32_t plane_size = static_cast<int32_t>(o.planeSize);
    picture = DecodePlanarBlocks(stream, flags, width, rows, start, plane_size);
  }
  WritePicture(picture, name, "a block lies beyond the end of the data, or past 32-bit positions", o.output);
}

void RunPlanarScreen(const DecodeOptions& o) {
  const std::string name = InputName(o.input);
  const int32_t width = static_cast<int32_t>(o.width);
  const int32_t rows = static_cast<int32_t>(o.rows);
  CheckPictureSize(name, int64_t{8} * width, rows);
  StreamPtr stream = OpenInput(o.input);
  UsePalette(o);
  // Both decoders take the same sizes, which describe the picture and not the compressed file. The
  // layout is fixed, so no flags or position are passed.
  PixmapPtr picture = o.rle ? DecodeRLEPlanarScreen(stream, width, rows) : DecodePlanarScreen(stream, width, rows);
  WritePicture(picture, name, "the screen cannot be read", o.output);
}

// Follows the same steps as RunPlanarTiles but sets no palette, since the CGA kinds are registered
// without --palette.
void RunCgaPicture(const DecodeOptions& o) {
  const std::string name = InputName(o.input);
  const uint8_t flags = Flags(o);
  const int32_t width = static_cast<int32_t>(o.width);
  const int32_t rows = static_cast<int32_t>(o.rows);
  const int32_t position = static_cast<int32_t>(o.position);
  // A CGA byte holds four 2-bit pixels, so a width of 80 means 320 pixels here, where a planar
  // width of 80 would mean 640.
  CheckPictureSize(name, int64_t{4} * width, rows);
  StreamPtr stream = OpenInput(o.input);
  WritePicture(DecodeCgaPicture(stream, flags, width, rows, position), name, kBeyondTheEnd, o.output);
}

void RunCgaScreen(const DecodeOptions& o) {
  const std::string name = InputName(o.input);
  const int32_t width = static_cast<int32_t>(o.width);
  const int32_t rows = static_cast<int32_t>(o.rows);
  CheckPictureSize(name, int64_t{4} * width, rows);
  StreamPtr stream = OpenInput(o.input);
  WritePicture(DecodeCgaScreen(stream, width, rows), name, "the screen cannot be read", o.output);
}

// The one kind whose size comes from the file and not from the command line, so the input has to
// be opened before the size can be checked.
void RunPic(const DecodeOptions& o) {
  const std::string name = InputName(o.input);
  StreamPtr stream = OpenInput(o.input);
  // The magic and the size first, for a message that says which is wrong.
  const std::vector<uint8_t> head = stream->ReadBytes(8);
  // LoadPicFile reads the file from its start, header included, so the 8 bytes taken for the
  // checks are given back.
  stream->Seek(0);
  if (head[0] != 'P' || head[1] != 'I' || head[2] != 'C' || head[3] != 0) {
    throw ToolError(name, "is not a PIC file: it does not start with \"PIC\" and a zero byte");
  }
  // Width and rows are 16-bit values with the low byte first, the width in bytes per plane row.
  // Bytes 28 00 C8 00 (hex) give 40 and 200, a picture of 320 by 200 pixels.
  CheckPictureSize(name, 8 * int64_t{head[4] | (head[5] << 8)}, head[6] | (head[7] << 8));
  UsePalette(o);
  WritePicture(LoadPicFile(stream), name, "the picture cannot be read", o.output);
}

// A decode kind: its command and the options it fills.
struct Kind {
  CLI::App* command;
  // Refers to the object that the command's callback keeps alive, so it stays valid after AddKind
  // returns. Values set through it before parsing act as defaults.
  DecodeOptions& options;
};

// The options every kind has, and the EGA palette for the kinds that use it.
Kind AddKind(CLI::App& decode, CommandRegistry& registry, const std::string& name, const std::string& description,
             bool ega, void (*run)(const DecodeOptions&)) {
  auto options = std::make_shared<DecodeOptions>();
  CLI::App* command = registry.Add(decode, name, description, [options, run] { run(*options); });
  PathValue(command->add_option("FILE", options->input, "file to decode, or - for standard input"), kFileValue)
      ->required();
  AddPngOutputOption(command, options->output, "PNG to write, or - for standard output");
  if (ega) {
    command->add_option("--palette", options->palette,
                        "ARGB,ARGB,... up to 16 colours of 8 hex digits (0x optional) replacing the "
                        "EGA palette's first entries")
        ->check(CLI::Validator(
            [](std::string& text) -> std::string {
              return ParsePalette(text) ? std::string() : "not 1 to 16 ARGB values of 8 hex digits: " + text;
            },
            "", "PALETTE"))
        ->type_name("ARGB,...");
  }
  return {command, *options};
}

void AddSizes(CLI::App* command, DecodeOptions& o, bool required, const std::string& width_unit) {
  CLI::Option* width = AddNumberOption(command, "--width", o.width, width_unit, kSizeRange);
  CLI::Option* rows = AddNumberOption(command, "--rows", o.rows, "pixel rows", kSizeRange);
  if (required) {
    width->required();
    rows->required();
  } else {
    width->capture_default_str();
    rows->capture_default_str();
  }
}

void AddFlags(CLI::App* command, DecodeOptions& o) {
  // kByteRange is what keeps the narrowing to uint8_t in Flags from losing bits.
  AddNumberOption(command, "--flags", o.flags, "1 mask present, 2 mask inverted, 4 force opaque", kByteRange)
      ->capture_default_str();
}

}  // namespace

void AddDecodeCommands(CLI::App& program, CommandRegistry& registry) {
  CLI::App* decode = program.add_subcommand("decode", "Decode a planar or CGA picture into a PNG (8-bit RGBA).");
  decode->require_subcommand(1);
  decode->formatter(HelpFormatter(kKindLabel));  // "fenxtool decode KIND"

  Kind tiles = AddKind(*decode, registry, "planar-tiles",
                       "Interleaved planar groups (mask with --flags 1, then planes 0 to 3), as in tile files "
                       "but without their header.",
                       true, RunPlanarTiles);
  AddSizes(tiles.command, tiles.options, true, "8-pixel groups per row");
  AddFlags(tiles.command, tiles.options);
  AddNumberOption(tiles.command, "--position", tiles.options.position, "where the data starts (-1: none, from the start)",
                  kPositionRange)
      ->capture_default_str();

  Kind blocks = AddKind(*decode, registry, "planar-blocks",
                        "Plane blocks: an optional mask block, then planes 0 to 3, --plane-size bytes apart.", true,
                        [](const DecodeOptions& o) { RunPlanarBlocks(o, false); });
  AddSizes(blocks.command, blocks.options, true, "bytes per plane row (pixels / 8)");
  AddFlags(blocks.command, blocks.options);
  AddNumberOption(blocks.command, "--start", blocks.options.start, "position of the first block (-1: the beginning)",
                  kPositionRange)
      ->capture_default_str();
  AddNumberOption(blocks.command, "--plane-size", blocks.options.planeSize,
                  "distance between blocks (-1: the file's size / 5 with a mask, / 4 without)", kPositionRange)
      ->capture_default_str();

  Kind picture = AddKind(*decode, registry, "planar-picture",
                         "Plane blocks one directly after another (an optional mask block, then planes 0 to 3).",
                         true, [](const DecodeOptions& o) { RunPlanarBlocks(o, true); });
  AddSizes(picture.command, picture.options, true, "bytes per plane row (pixels / 8)");
  AddFlags(picture.command, picture.options);
  AddNumberOption(picture.command, "--start", picture.options.start,
                  "position of the first block (-1: the beginning)", kPositionRange)
      ->capture_default_str();

  Kind screen = AddKind(*decode, registry, "planar-screen",
                        "A full-screen dump of four plane blocks with 192 bytes between them.", true, RunPlanarScreen);
  screen.options.width = 40;
  screen.options.rows = 200;
  AddSizes(screen.command, screen.options, false, "bytes per plane row (pixels / 8)");
  screen.command->add_flag("--rle", screen.options.rle, "the file is run-length compressed (the rle format)");

  Kind cga = AddKind(*decode, registry, "cga-picture",
                     "A CGA picture: an optional mask block (--flags 1), then 2-bit pixels.", false, RunCgaPicture);
  AddSizes(cga.command, cga.options, true, "bytes per row (pixels / 4)");
  AddFlags(cga.command, cga.options);
  AddNumberOption(cga.command, "--position", cga.options.position, "where the data starts (-1: none, from the start)",
                  kPositionRange)
      ->capture_default_str();

  Kind cga_screen = AddKind(*decode, registry, "cga-screen",
                            "An interlaced CGA screen: even rows, 192 bytes, odd rows.", false, RunCgaScreen);
  cga_screen.options.width = 80;
  cga_screen.options.rows = 200;
  AddSizes(cga_screen.command, cga_screen.options, false, "bytes per row (pixels / 4)");

  AddKind(*decode, registry, "pic", "A PIC file: \"PIC\", a zero byte, width and rows, four plane blocks.", true,
          RunPic);
}

}  // namespace fenx::tool
