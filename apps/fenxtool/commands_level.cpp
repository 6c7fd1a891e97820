// fenxtool layers and letters: a level file's words and layers as JSON, and its letter check.
#include <nlohmann/json.hpp>

#include <memory>
#include <string>

#include "commands.h"
#include "level_input.h"
#include "level/layers.h"
#include "level/letters.h"

namespace fenx::tool {
namespace {

// Writes one flat array in the grid's own order, not an array per row; the columns and rows that
// RunLayers adds tell a reader how to divide it.
nlohmann::ordered_json GridJson(const LevelGrid& grid) {
  nlohmann::ordered_json array = nlohmann::ordered_json::array();
  for (uint16_t word : grid) array.push_back(word);
  return array;
}

// Unlike info, this accepts standard input, because only the level's own words are needed and no
// tile file is looked up.
void RunLayers(const std::string& path) {
  const LevelGrid words = ReadLevelInput(path);
  // Both grids start as zeros and are filled by the split; the input words stay as read and are
  // printed too.
  LevelGrid background{};
  LevelGrid objects{};
  SplitLevelLayers(words, background, objects);
  nlohmann::ordered_json json;
  json["columns"] = LevelColumns;
  json["rows"] = LevelRows;
  json["words"] = GridJson(words);
  json["background"] = GridJson(background);
  json["objects"] = GridJson(objects);
  OutputFile out(kStdio);
  // Printed without indentation: with it, each of the 3 times 11520 numbers would take a line of
  // its own.
  out.Write(json.dump() + "\n");
  out.Commit();
}

struct LettersOptions {
  std::string level;
  bool check = false;
};

void RunLetters(const LettersOptions& o) {
  const LetterCheck check = CheckLevelLetters(ReadLevelInput(o.level));
  OutputFile out(kStdio);
  out.Write(std::string(check.message) + "\n");
  out.Commit();
  // The message is already committed here, so it appears whether or not the check fails. Without
  // --check a level that lacks letters leaves the status untouched; with it, a single missing
  // letter bit is enough to fail.
  if (o.check && check.bits != AllLetterBits) SetCommandStatus(kExitCheckFailed);
}

}  // namespace

void AddLevelCommands(CLI::App& program, CommandRegistry& registry) {
  // Shared with the callback because the parser stores the path only after this function has
  // returned; a local string would be gone by then. The letters options below are held the same
  // way.
  auto level = std::make_shared<std::string>();
  CLI::App* layers = registry.Add(
      program, "layers",
      "Print a level's words, background layer and object layer as JSON (11520 words each, in cell "
      "order).",
      [level] { RunLayers(*level); });
  PathValue(layers->add_option("LEVEL", *level, "level file (exactly 23040 bytes), or - for standard input"),
            kLevelValue)
      ->required();

  auto letters_options = std::make_shared<LettersOptions>();
  CLI::App* letters = registry.Add(program, "letters",
                                   "Print the letter check's message: whether the level holds the "
                                   "letters F, E, N and X.",
                                   [letters_options] { RunLetters(*letters_options); });
  PathValue(
      letters->add_option("LEVEL", letters_options->level, "level file (exactly 23040 bytes), or - for standard input"),
      kLevelValue)
      ->required();
  letters->add_flag("--check", letters_options->check,
                    "exit status 0 when the level holds all four letters, 3 when it does not");
}

}  // namespace fenx::tool
