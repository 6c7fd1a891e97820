// The diff of two levels' words and its text.
#include "review/level_diff.h"

#include <tuple>

#include "level/letters.h"
#include "level/tile_word.h"
#include "review/review_files.h"

namespace fenx {

namespace {

constexpr const char* kArrow = "\xE2\x86\x92";  // →

void NoteLetter(std::array<std::vector<int32_t>, 4>& letters, int32_t cell, uint16_t word) {
  const int32_t letter = LetterIndexOf(word);
  if (letter >= 0) letters[letter].push_back(cell);
}

std::string LetterSet(const std::array<std::vector<int32_t>, 4>& letters) {
  std::string text;
  for (int letter = 0; letter < 4; ++letter) {
    if (letters[letter].empty()) continue;
    if (!text.empty()) text += ' ';
    text += LevelLetters[letter];
  }
  return text.empty() ? "none" : text;
}

std::string LetterString(const std::array<std::vector<int32_t>, 4>& letters) {
  std::string text;
  for (int letter = 0; letter < 4; ++letter) {
    if (!letters[letter].empty()) text += LevelLetters[letter];
  }
  return text;
}

// The cells of a that b lacks (both in cell order).
std::vector<int32_t> Missing(const std::vector<int32_t>& a, const std::vector<int32_t>& b) {
  std::vector<int32_t> out;
  size_t j = 0;
  for (int32_t cell : a) {
    while (j < b.size() && b[j] < cell) ++j;
    if (j == b.size() || b[j] != cell) out.push_back(cell);
  }
  return out;
}

std::string CellList(const std::vector<int32_t>& cells) {
  std::string text;
  for (size_t i = 0; i < cells.size(); ++i) text += (i ? ", " : "") + CellText(cells[i]);
  return text;
}

}  // namespace

LevelDiff DiffLevels(const LevelGrid& old_words, const LevelGrid& new_words) {
  LevelDiff diff;
  for (int32_t cell = 0; cell < LevelCells; ++cell) {
    const uint16_t a = old_words[cell];
    const uint16_t b = new_words[cell];
    if (a != b) diff.cells.push_back({cell, a, b});
    NoteLetter(diff.old_letters, cell, a);
    NoteLetter(diff.new_letters, cell, b);
  }
  return diff;
}

std::string CellChangeText(const CellChange& change) {
  return CellText(change.cell) + ": " + WordHex(change.old_word) + " " + WordText(change.old_word) + " " + kArrow +
         " " + WordHex(change.new_word) + " " + WordText(change.new_word);
}

std::string CellCountText(const LevelDiff& diff) {
  const size_t n = diff.cells.size();
  if (n == 0) return "no cells changed";
  return std::to_string(n) + (n == 1 ? " cell changed" : " cells changed");
}

std::string LettersText(const LevelDiff& diff) {
  std::string text = "letters: " + LetterSet(diff.old_letters);
  std::vector<std::string> changes;
  for (int letter = 0; letter < 4; ++letter) {
    const std::vector<int32_t> removed = Missing(diff.old_letters[letter], diff.new_letters[letter]);
    const std::vector<int32_t> added = Missing(diff.new_letters[letter], diff.old_letters[letter]);
    const std::string name(1, LevelLetters[letter]);
    if (removed.size() == 1 && added.size() == 1) {
      changes.push_back(name + " moved from " + CellText(removed[0]) + " to " + CellText(added[0]));
      continue;
    }
    if (!removed.empty()) changes.push_back(name + " removed at " + CellList(removed));
    if (!added.empty()) changes.push_back(name + " added at " + CellList(added));
  }
  if (changes.empty()) return text + " (unchanged)";
  text += std::string(" ") + kArrow + " " + LetterSet(diff.new_letters) + " (";
  for (size_t i = 0; i < changes.size(); ++i) text += (i ? "; " : "") + changes[i];
  return text + ")";
}

std::string LevelDiffText(const LevelDiff& diff) {
  std::string text;
  text.reserve(diff.cells.size() * 64 + 128);
  for (const CellChange& change : diff.cells) text += CellChangeText(change) + "\n";
  return text + CellCountText(diff) + "\n" + LettersText(diff) + "\n";
}

nlohmann::ordered_json LevelDiffJson(const LevelDiff& diff, bool with_cells) {
  nlohmann::ordered_json json;
  json["cells_changed"] = diff.cells.size();
  if (with_cells) {
    nlohmann::ordered_json cells = nlohmann::ordered_json::array();
    for (const CellChange& change : diff.cells) {
      cells.push_back({{"column", change.cell % LevelColumns},
                       {"row", change.cell / LevelColumns},
                       {"old", change.old_word},
                       {"new", change.new_word},
                       {"old_text", WordText(change.old_word)},
                       {"new_text", WordText(change.new_word)}});
    }
    json["cells"] = cells;
  }
  nlohmann::ordered_json letters;
  letters["old"] = LetterString(diff.old_letters);
  letters["new"] = LetterString(diff.new_letters);
  nlohmann::ordered_json removed = nlohmann::ordered_json::array();
  nlohmann::ordered_json added = nlohmann::ordered_json::array();
  for (int letter = 0; letter < 4; ++letter) {
    for (const auto& [from, to, list] : {std::tuple{&diff.old_letters, &diff.new_letters, &removed},
                                         std::tuple{&diff.new_letters, &diff.old_letters, &added}}) {
      for (int32_t cell : Missing((*from)[letter], (*to)[letter])) {
        list->push_back({{"letter", std::string(1, LevelLetters[letter])},
                         {"column", cell % LevelColumns},
                         {"row", cell / LevelColumns}});
      }
    }
  }
  letters["removed"] = removed;
  letters["added"] = added;
  letters["text"] = LettersText(diff);
  json["letters"] = letters;
  return json;
}

std::string LevelCellsText(const LevelGrid& words) {
  std::string text;
  text.reserve(static_cast<size_t>(LevelCells) * 24);
  for (int32_t cell = 0; cell < LevelCells; ++cell) {
    text += CellText(cell);
    text += ' ';
    text += WordHex(words[cell]);
    text += ' ';
    text += WordText(words[cell]);
    text += '\n';
  }
  return text;
}

}  // namespace fenx
