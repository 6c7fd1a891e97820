// fenxtool info: a level at a glance: tile words per tile file, object counts, the letters, words
// whose frame the images lack, and the letter check; as text or as JSON.
#include <nlohmann/json.hpp>

#include <cstdio>
#include <memory>
#include <string>

#include "commands.h"
#include "level_input.h"
#include "platform/path.h"
#include "level/level_report.h"

namespace fenx::tool {
namespace {

// The command-line parser fills these fields and RunInfo reads them afterwards; the defaults stand
// for whatever the user leaves out.
struct InfoOptions {
  std::string level;
  bool json = false;
};

// The prefix, four digits and the terminator take 7 of the 8 bytes, and a 16-bit value can't need
// a fifth digit. Zeros fill the left side, so word 0x2A reads 0x002A.
std::string Hex4(uint16_t word) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%04X", word);
  return text;
}

std::string Position(const CellPosition& at) {
  return "(" + std::to_string(at.column) + ", " + std::to_string(at.row) + ")";
}

// Pads but never cuts: text already as wide as the column comes back whole and pushes the rest of
// its row to the right. That early return also keeps the unsigned subtraction below from wrapping
// round to a huge length.
std::string Padded(const std::string& text, size_t width, bool right) {
  if (text.size() >= width) return text;
  const std::string pad(width - text.size(), ' ');
  return right ? pad + text : text + pad;
}

// Only exactly 1 takes the singular, so a count of 0 reads "0 frames".
std::string Plural(int32_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// What the viewer has of a tile file, in a few words.
std::string FramesText(const TileFileHeader& file) {
  // This must come first, because the size fields used further down are meant only for a file that
  // was found. ReportJson makes the same split.
  if (!file.present) {
    return "missing: " + ResolvePath(CurrentDirectory(), file.path) + " " + WhyNoFile(file.path) +
           " beside the level (the viewer stops with \"Error loading " + file.file_name + "\")";
  }
  const int32_t frames = TileSetFramesOf(file.count, file.width, file.height);
  // Tiles exist but are too few or too small to fill one cell. A file with a count of 0 is not
  // caught here and falls through to the plain "0 frames".
  if (frames == 0 && file.count > 0) {
    return "no frames: its " + Plural(file.count, "tile", "tiles") + " of " + std::to_string(file.width * 8) + " by " +
           std::to_string(file.height) + " pixels do not make as many whole 16 by 16 cells";
  }
  std::string text = Plural(frames, "frame", "frames");
  // Only a file that is too short gets a remark; one with extra bytes after the tile data is
  // reported like an exact one.
  const int64_t needed = PlanarTileFileSize(file.count, file.width, file.height);
  if (file.file_size < needed) {
    text += "; " + std::to_string(file.file_size) + " of " + std::to_string(needed) +
            " bytes present, the rest drawn as zeros";
  }
  return text;
}

std::string LackingText(const LackingFrame& lacking, const LevelReport& report) {
  std::string text;
  // The source decides which fields count: slot picks a tile file and is read only in the other
  // branch, while for the object sheet the frame number is itself the object number.
  if (lacking.frame.source == WordFrame::Source::ObjectSheet) {
    text = "object " + std::to_string(lacking.frame.frame) + " (the object sheet has " +
           std::to_string(lacking.frames) + " frames)";
  } else {
    text = report.tile_files[lacking.frame.slot].file_name + " frame " + std::to_string(lacking.frame.frame) +
           " (it has " + Plural(lacking.frames, "frame", "frames") + ")";
  }
  text += ": " + Plural(lacking.cells, "cell", "cells") + ", the first at " + Position(PositionOf(lacking.first_cell)) +
          "; " + (lacking.words.size() == 1 ? "word " : "words ");
  // Caps the list so that one frame can't flood the report. With 6 words, four are printed and
  // then "and 2 more"; the singular or plural before the list goes by the full number, not by the
  // words shown.
  constexpr size_t kShown = 4;
  for (size_t i = 0; i < lacking.words.size() && i < kShown; ++i) text += (i ? ", " : "") + Hex4(lacking.words[i]);
  if (lacking.words.size() > kShown) text += " and " + std::to_string(lacking.words.size() - kShown) + " more";
  return text;
}

std::string ReportText(const std::string& level_name, const LevelReport& report) {
  std::string text = "Level " + level_name + " (" + std::to_string(LevelColumns) + " by " +
                     std::to_string(LevelRows) + " cells)\n\nTile words per tile file:\n";
  // The slot indexes tile_files and tile_words alike, so both must stay in the same order.
  for (int32_t slot = 0; slot < TileSetCount; ++slot) {
    const TileFileHeader& file = report.tile_files[slot];
    text += "  " + Padded(file.file_name, 12, false) + Padded(std::to_string(report.tile_words[slot]), 6, true) +
            "  " + FramesText(file) + "\n";
  }
  text += "Empty cells: " + std::to_string(report.empty_cells) + "\n";
  text += "Words from 0x3100 up (drawn like objects): " + std::to_string(report.other_words) + "\n";

  text += "\nObject codes (object number: cells):\n";
  std::string line;
  bool any = false;
  // Walks all 256 object numbers in rising order and skips those without cells, packing the rest
  // into wrapped lines.
  for (int32_t number = 0; number < 256; ++number) {
    if (report.object_counts[number] == 0) continue;
    any = true;
    const std::string item = std::to_string(number) + ": " + std::to_string(report.object_counts[number]);
    // The 3 is the gap between items, and 78 leaves room for the two-space indent in 80 columns. A
    // line of 70 characters still takes an item of 5 (70 + 5 + 3 = 78), but an item of 6 starts a
    // new line.
    if (line.size() + item.size() + 3 > 78) {
      text += "  " + line + "\n";
      line.clear();
    }
    line += (line.empty() ? "" : "   ") + item;
  }
  // The loop writes a line out only when the next item doesn't fit, so the last one is still
  // pending here.
  if (!line.empty()) text += "  " + line + "\n";
  if (!any) text += "  none\n";

  text += "\nLetters (column, row):\n";
  for (int letter = 0; letter < 4; ++letter) {
    text += std::string("  ") + LevelLetters[letter] + "  ";
    if (report.letters[letter].empty()) text += "none";
    // Empty for the first position and a comma from then on, which avoids a trailing comma.
    const char* separator = "";
    for (const CellPosition& at : report.letters[letter]) {
      text += separator + Position(at);
      separator = ", ";
    }
    text += "\n";
  }

  text += "\nFrames the words address and the images lack (drawn as nothing):\n";
  for (const LackingFrame& lacking : report.lacking) text += "  " + LackingText(lacking, report) + "\n";
  if (report.lacking.empty()) text += "  none\n";

  text += "\nLetter check: " + std::string(report.letter_check.message) + "\n";
  return text;
}

nlohmann::ordered_json PositionJson(const CellPosition& at) {
  // The library turns a braced list of pairs that each start with a string into an object, not
  // into an array of arrays.
  return {{"column", at.column}, {"row", at.row}};
}

// Gives the same facts as ReportText for programs to read. The ordered type prints keys in the
// order they are assigned here, so moving an assignment changes the output.
nlohmann::ordered_json ReportJson(const std::string& level_name, const LevelReport& report) {
  nlohmann::ordered_json json;
  json["level"] = level_name;
  json["columns"] = LevelColumns;
  json["rows"] = LevelRows;
  // Starts as an explicit array because a default-made value is null: without this an empty list
  // would print as null instead of []. The other lists below do the same.
  nlohmann::ordered_json files = nlohmann::ordered_json::array();
  for (int32_t slot = 0; slot < TileSetCount; ++slot) {
    const TileFileHeader& file = report.tile_files[slot];
    nlohmann::ordered_json entry;
    entry["file"] = file.file_name;
    entry["slot"] = slot;
    entry["present"] = file.present;
    entry["words"] = report.tile_words[slot];
    // A missing file gets no size keys at all, and its frames are null, so a reader can tell it
    // from a present file with 0 frames.
    if (file.present) {
      entry["count"] = file.count;
      entry["width"] = file.width;
      entry["height"] = file.height;
      entry["frames"] = TileSetFramesOf(file.count, file.width, file.height);
      // Fewer bytes than the header asks for: the missing data is drawn as zeros.
      entry["bytes"] = file.file_size;
      entry["bytes_expected"] = PlanarTileFileSize(file.count, file.width, file.height);
    } else {
      entry["frames"] = nullptr;  // unknown
    }
    files.push_back(entry);
  }
  json["tile_files"] = files;
  json["empty_cells"] = report.empty_cells;
  json["other_words"] = report.other_words;
  nlohmann::ordered_json objects = nlohmann::ordered_json::array();
  for (int32_t number = 0; number < 256; ++number) {
    // The list is sparse: entry 0 is the first object in use, not object 0, so readers must go by
    // the "object" key.
    if (report.object_counts[number] != 0) objects.push_back({{"object", number}, {"cells", report.object_counts[number]}});
  }
  json["objects"] = objects;
  nlohmann::ordered_json letters = nlohmann::ordered_json::object();
  // Each of the four letters gets its key even when the level lacks it; its list is then empty.
  for (int letter = 0; letter < 4; ++letter) {
    nlohmann::ordered_json at = nlohmann::ordered_json::array();
    for (const CellPosition& position : report.letters[letter]) at.push_back(PositionJson(position));
    letters[std::string(1, LevelLetters[letter])] = at;
  }
  json["letters"] = letters;
  nlohmann::ordered_json lacking = nlohmann::ordered_json::array();
  for (const LackingFrame& word : report.lacking) {
    nlohmann::ordered_json entry;
    // The key differs with the image, "object" for the sheet and "frame" for a tile file, so
    // readers should look at "image" first.
    if (word.frame.source == WordFrame::Source::ObjectSheet) {
      entry["image"] = "objects";
      entry["object"] = word.frame.frame;
    } else {
      entry["image"] = report.tile_files[word.frame.slot].file_name;
      entry["frame"] = word.frame.frame;
    }
    entry["frames"] = word.frames;
    entry["cells"] = word.cells;
    entry["first"] = PositionJson(PositionOf(word.first_cell));
    // Holds the full list as plain numbers, where the text report shows at most four in
    // hexadecimal.
    entry["words"] = word.words;
    lacking.push_back(entry);
  }
  json["lacking"] = lacking;
  json["letter_check"] = {{"message", std::string(report.letter_check.message)},
                          {"serious", report.letter_check.serious}};
  return json;
}

void RunInfo(const InfoOptions& o) {
  // Refused before any reading, since standard input has no folder in which to look for tile
  // files.
  if (o.level == kStdio) throw ToolError("stdin", "a level must be a file: its tile files are looked up beside it");
  const LevelGrid words = ReadLevelInput(o.level);
  std::vector<CaseNote> notes;
  // The call gets the address of notes, and the warnings below need both results, so this order
  // matters.
  const std::array<TileFileHeader, TileSetCount> headers = ReadTileFileHeaders(o.level, &notes);
  WarnAboutTileFiles(headers, notes);
  const LevelReport report = MakeLevelReport(words, headers);
  const std::string name = PathFileName(o.level);
  OutputFile out(kStdio);
  // The replace handler puts a substitute character where the level's or a tile file's name is not
  // valid UTF-8; the default handler would throw. The text form writes such a name unchanged.
  out.Write(o.json ? ReportJson(name, report).dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n" : ReportText(name, report));
  out.Commit();
}

}  // namespace

void AddInfoCommands(CLI::App& program, CommandRegistry& registry) {
  // The parser keeps references to these fields and fills them after this function has returned.
  // The copy of the pointer held in the callback keeps them alive until then.
  auto options = std::make_shared<InfoOptions>();
  CLI::App* info = registry.Add(program, "info",
                                "Tell what a level holds: tile words per tile file, object counts, where the "
                                "letters are, words whose frame the images lack, the letter check.",
                                [options] { RunInfo(*options); });
  PathValue(info->add_option("LEVEL", options->level,
                             "level file (exactly 23040 bytes), its tile files beside it (names in any letter case)"),
            kLevelValue)
      ->required();
  info->add_flag("--json", options->json, "print JSON instead of text");
}

}  // namespace fenx::tool
