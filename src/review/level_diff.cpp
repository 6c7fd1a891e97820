// The diff of two levels' words and its text.
#include "review/level_diff.h"

#include <charconv>
#include <tuple>
#include <unordered_map>

#include "level/letters.h"
#include "level/tile_word.h"
#include "review/review_files.h"

namespace fenx {

namespace {

// Compares two levels cell by cell and turns the result into text or JSON. DiffLevels gathers the
// differing words and, from changed and unchanged cells alike, where each letter stands on both
// sides. The letter functions then compare those sorted cell lists to tell what was added, removed
// or moved. The longer texts are built by appending to one string, with a WordTexts that lives for
// one call and keeps the reading of each word. LevelCellsText uses the same pieces for a single
// level without a diff.
constexpr const char* kArrow = "\xE2\x86\x92";  // →

// A negative index means that the word is no letter. Cells are appended in the order of the calls,
// so the caller has to go through them in ascending order for Missing to work on the lists.
void NoteLetter(std::array<std::vector<int32_t>, 4>& letters, int32_t cell, uint16_t word) {
  const int32_t letter = LetterIndexOf(word);
  if (letter >= 0) letters[letter].push_back(cell);
}

// A letter that stands in several cells is named once: cells for F and N give "F N".
std::string LetterSet(const std::array<std::vector<int32_t>, 4>& letters) {
  std::string text;
  for (int letter = 0; letter < 4; ++letter) {
    if (letters[letter].empty()) continue;
    if (!text.empty()) text += ' ';
    text += LevelLetters[letter];
  }
  return text.empty() ? "none" : text;
}

// The JSON form: no spaces, and an empty string where LetterSet says "none".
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
  // Never moves back, since both lists ascend, so one pass over each is enough. For a = {3, 7, 9}
  // and b = {7}, 3 is kept, 7 is matched, and 9 is kept because b has run out.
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

// The pieces of a cell's line appended in place: a level diff of every cell prints 11520 lines, and
// the reading of the few distinct words a level holds is made once each.
void AppendNumber(std::string& out, int32_t value) {
  // The longest int32_t, -2147483648, takes 11 characters, so the conversion always fits. to_chars
  // writes no terminating zero, hence the append by range.
  char digits[12];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out.append(digits, end);
}

// Cells are numbered row by row: cell 3 * LevelColumns + 12 gives "(12, 3)".
void AppendCell(std::string& out, int32_t cell) {
  out += '(';
  AppendNumber(out, cell % LevelColumns);
  out += ", ";
  AppendNumber(out, cell / LevelColumns);
  out += ')';
}

void AppendHex(std::string& out, uint16_t word) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  // One digit for each four bits, highest first: 0x3037 gives 3, 0, 3, 7. The array has no
  // terminating zero, so its size is the length of the text.
  const char text[6] = {'0', 'x', kDigits[word >> 12], kDigits[(word >> 8) & 15], kDigits[(word >> 4) & 15], kDigits[word & 15]};
  out.append(text, sizeof text);
}

// Keeps the text of each word it has been asked for. The references it hands out stay valid while
// more words are added, because an unordered_map does not move its elements when it grows, but
// they end with the object.
class WordTexts {
 public:
  const std::string& Of(uint16_t word) {
    const auto [entry, fresh] = texts_.try_emplace(word);
    if (fresh) entry->second = WordText(word);
    return entry->second;
  }

 private:
  std::unordered_map<uint16_t, std::string> texts_;
};

void AppendChange(std::string& out, const CellChange& change, WordTexts& texts) {
  AppendCell(out, change.cell);
  out += ": ";
  AppendHex(out, change.old_word);
  out += ' ';
  out += texts.Of(change.old_word);
  out += ' ';
  out += kArrow;
  out += ' ';
  AppendHex(out, change.new_word);
  out += ' ';
  out += texts.Of(change.new_word);
}

}  // namespace

LevelDiff DiffLevels(const LevelGrid& old_words, const LevelGrid& new_words) {
  LevelDiff diff;
  for (int32_t cell = 0; cell < LevelCells; ++cell) {
    const uint16_t a = old_words[cell];
    const uint16_t b = new_words[cell];
    if (a != b) diff.cells.push_back({cell, a, b});
    // Outside the test for a difference, because LettersText lists the full set of letters and not
    // just the changed ones.
    NoteLetter(diff.old_letters, cell, a);
    NoteLetter(diff.new_letters, cell, b);
  }
  return diff;
}

// Makes a fresh WordTexts for one line. Loops over many changes should call AppendChange with a
// shared one, as LevelDiffText does.
std::string CellChangeText(const CellChange& change) {
  std::string text;
  WordTexts texts;
  AppendChange(text, change, texts);
  return text;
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
    // Cells common to both sides have already dropped out. A letter at cells 5 and 9 that now
    // stands at 5 and 12 has therefore moved from 9 to 12. With two removed and one added there is
    // no telling which one moved, so both lists are written out.
    if (removed.size() == 1 && added.size() == 1) {
      changes.push_back(name + " moved from " + CellText(removed[0]) + " to " + CellText(added[0]));
      continue;
    }
    if (!removed.empty()) changes.push_back(name + " removed at " + CellList(removed));
    if (!added.empty()) changes.push_back(name + " added at " + CellList(added));
  }
  // Other cells may still have changed; this speaks of the letters alone.
  if (changes.empty()) return text + " (unchanged)";
  text += std::string(" ") + kArrow + " " + LetterSet(diff.new_letters) + " (";
  for (size_t i = 0; i < changes.size(); ++i) text += (i ? "; " : "") + changes[i];
  return text + ")";
}

std::string LevelDiffText(const LevelDiff& diff) {
  std::string text;
  // An estimate that saves regrowing the string; longer lines are still correct.
  text.reserve(diff.cells.size() * 64 + 128);
  WordTexts texts;
  for (const CellChange& change : diff.cells) {
    AppendChange(text, change, texts);
    text += '\n';
  }
  return text + CellCountText(diff) + "\n" + LettersText(diff) + "\n";
}

// Without with_cells the "cells" key is left out altogether, while the count stays.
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
    // The same search with the sides swapped: what old has and new lacks is removed, the reverse
    // is added. The tuples hold pointers so that the entries land in the arrays above. A moved
    // letter shows up in both lists; only the text calls it a move.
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

// Writes unchanging positions: cell n is always line n + 1, empty cells included, so the texts of
// two levels line up when compared by line.
std::string LevelCellsText(const LevelGrid& words) {
  std::string text;
  text.reserve(static_cast<size_t>(LevelCells) * 24);
  WordTexts texts;
  for (int32_t cell = 0; cell < LevelCells; ++cell) {
    AppendCell(text, cell);
    text += ' ';
    AppendHex(text, words[cell]);
    text += ' ';
    text += texts.Of(words[cell]);
    text += '\n';
  }
  return text;
}

}  // namespace fenx
