// fenxtool archive and archive-image: a picture archive's header and directory as JSON, and one of
// its images as a PNG.
#include <nlohmann/json.hpp>

#include <memory>
#include <string>

#include "commands.h"
#include "planar/archive.h"

namespace fenx::tool {
namespace {

// A name's characters (codes 0 to 255, one per byte) as the code points U+0000 to U+00FF, in UTF-8.
std::string NameText(const std::string& name) {
  std::string utf8;
  for (char c : name) {
    // char may be signed, and a byte such as 0xE9 would then be negative and pass the test below
    // as if it were ASCII.
    const auto code = static_cast<unsigned char>(c);
    if (code < 0x80) {
      utf8 += static_cast<char>(code);
    } else {
      // Codes from 0x80 up take two bytes: the top two bits go into the lead byte and the low six
      // into the second. 0xE9 gives 0xC0 | 3 = 0xC3, then 0x80 | 0x29 = 0xA9.
      utf8 += static_cast<char>(0xC0 | (code >> 6));
      utf8 += static_cast<char>(0x80 | (code & 0x3F));
    }
  }
  return utf8;
}

// An ordered_json keeps its keys in the order they are assigned, so the order of these statements
// is the order of the printed fields. The Count fields are printed as the structure holds them,
// while the lengths of the two arrays come from Images and Sprites themselves.
nlohmann::ordered_json ArchiveJson(const TPicsStructure& pics) {
  nlohmann::ordered_json json;
  json["FontStart"] = pics.FontStart;
  json["TileStart"] = pics.TileStart;
  json["ImageStart"] = pics.ImageStart;
  json["SpriteStart"] = pics.SpriteStart;
  json["ImageEntriesStart"] = pics.ImageEntriesStart;
  json["SpriteEntriesStart"] = pics.SpriteEntriesStart;
  json["BluePlaneStart"] = pics.BluePlaneStart;
  json["GreenPlaneStart"] = pics.GreenPlaneStart;
  json["RedPlaneStart"] = pics.RedPlaneStart;
  json["IntensityPlaneStart"] = pics.IntensityPlaneStart;
  json["FontCount"] = pics.FontCount;
  json["TileCount"] = pics.TileCount;
  json["ImageCount"] = pics.ImageCount;
  json["SpriteCount"] = pics.SpriteCount;
  nlohmann::ordered_json images = nlohmann::ordered_json::array();
  for (const TImageEntry& image : pics.Images) {
    nlohmann::ordered_json entry;
    entry["Width"] = image.Width;
    entry["Height"] = image.Height;
    entry["Offset"] = image.Offset;
    // dump throws on text that is not valid UTF-8 unless told otherwise, so a raw name with a byte
    // above 0x7F has to go through NameText first.
    entry["Name"] = NameText(image.Name);
    images.push_back(std::move(entry));
  }
  json["Images"] = std::move(images);
  nlohmann::ordered_json sprites = nlohmann::ordered_json::array();
  for (const TSpriteEntry& sprite : pics.Sprites) {
    nlohmann::ordered_json entry;
    entry["Width"] = sprite.Width;
    entry["Height"] = sprite.Height;
    entry["Offset"] = sprite.Offset;
    entry["MaskOffset"] = sprite.MaskOffset;
    entry["HitBox"] = sprite.HitBox;
    entry["Name"] = NameText(sprite.Name);
    sprites.push_back(std::move(entry));
  }
  json["Sprites"] = std::move(sprites);
  return json;
}

// Turns a null result into a ToolError that carries the input's name, so callers can dereference
// the pointer without a test of their own.
std::shared_ptr<TPicsStructure> ReadArchive(const StreamPtr& stream, const std::string& name) {
  std::shared_ptr<TPicsStructure> pics = ReadPicsStructure(stream);
  if (!pics) throw ToolError(name, "the archive header cannot be read");
  return pics;
}

void RunArchive(const std::string& path) {
  const std::shared_ptr<TPicsStructure> pics = ReadArchive(OpenInput(path), InputName(path));
  // The archive has been read by now, so an unreadable one ends the command before it writes
  // anything.
  OutputFile out(kStdio);
  // ensure_ascii: names come out as \u0000 to \u00ff escapes wherever they are not printable ASCII.
  out.Write(ArchiveJson(*pics).dump(-1, ' ', true) + "\n");
  out.Commit();
}

// CLI11 writes the parsed values straight into these fields, so the object must stay alive from
// AddArchiveCommands until RunArchiveImage has run.
struct ArchiveImageOptions {
  std::string input;
  std::string output;
  int64_t entry = 0;
  int64_t base = 0;
  int64_t stride = 0;
  // Owned by the CLI::App and only borrowed here. It tells whether --stride was typed, which the
  // value cannot: 0 is also the default.
  CLI::Option* strideOption = nullptr;
  bool cga = false;
};

void RunArchiveImage(const ArchiveImageOptions& o) {
  const std::string name = InputName(o.input);
  // The need for --stride depends on another option, so it is tested here rather than with
  // required(). It comes before the input is opened, and counts as a usage error.
  if (!o.cga && o.strideOption->count() == 0) {
    throw ToolError("archive-image", "--stride is required without --cga", kExitUsage);
  }
  const auto base = static_cast<int32_t>(o.base);  // in range: the command line checked it
  // With --cga a typed stride is ignored, as the CGA decoder takes none.
  const auto stride = static_cast<int32_t>(o.cga ? 0 : o.stride);
  // The directory and the pixels are read through this one stream, so the input is opened once,
  // which matters for standard input.
  StreamPtr stream = OpenInput(o.input);
  const std::shared_ptr<TPicsStructure> pics = ReadArchive(stream, name);
  const auto count = static_cast<int64_t>(pics->Images.size());
  // --entry is registered without a range because its limit depends on the archive. With 3 images,
  // 0 to 2 pass and 3 or -1 stops here, before the index is used.
  if (o.entry < 0 || o.entry >= count) {
    throw ToolError(name, "--entry " + std::to_string(o.entry) + " is beyond its " + std::to_string(count) +
                              " image entries (they count from 0)");
  }
  const TImageEntry& entry = pics->Images[static_cast<size_t>(o.entry)];
  // Width counts bytes, not pixels: 40 means 320 pixels in an EGA plane (8 per byte) but 160 in
  // CGA (4 per byte). The product is taken in 64 bits, and the size is checked before the decoder
  // is called.
  CheckPictureSize(name, int64_t{o.cga ? 4 : 8} * entry.Width, entry.Height);
  const PixmapPtr picture =
      o.cga ? DecodeArchiveCgaImage(stream, entry, base) : DecodeArchiveImage(stream, entry, base, stride);
  WritePicture(picture, name, "the image lies beyond the end of the data, or past 32-bit positions", o.output);
}

}  // namespace

void AddArchiveCommands(CLI::App& program, CommandRegistry& registry) {
  auto archive = std::make_shared<std::string>();
  CLI::App* a = registry.Add(program, "archive",
                             "Print a picture archive's header and its image and sprite entries as JSON.",
                             [archive] { RunArchive(*archive); });
  PathValue(a->add_option("FILE", *archive, "picture archive, or - for standard input"), kFileValue)->required();

  auto image = std::make_shared<ArchiveImageOptions>();
  CLI::App* i = registry.Add(program, "archive-image",
                             "Decode one image of a picture archive into a PNG: EGA planes at BASE + p * "
                             "STRIDE + Offset, or CGA bytes at BASE + Offset.",
                             [image] { RunArchiveImage(*image); });
  PathValue(i->add_option("FILE", image->input, "picture archive, or - for standard input"), kFileValue)->required();
  AddNumberOption(i, "--entry", image->entry, "image entry, counting from 0")->required();
  AddNumberOption(i, "--base", image->base, "base position of the image data", kSizeRange)->required();
  image->strideOption = AddNumberOption(i, "--stride", image->stride, "distance between planes (EGA)", kSizeRange);
  i->add_flag("--cga", image->cga, "the image is CGA (2 bits per pixel) rather than EGA planes");
  AddPngOutputOption(i, image->output, "PNG to write, or - for standard output");
}

}  // namespace fenx::tool
