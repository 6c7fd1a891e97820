// Parsing the open-file dialog's filter text and matching file names against it.
#include "platform/desktop/file_filter.h"

#include <cstddef>

namespace fenx {
namespace {

std::string Trim(const std::string& text) {
  const size_t begin = text.find_first_not_of(" \t");
  // Blank text has to leave here: substr throws when its start is npos.
  if (begin == std::string::npos) return "";
  const size_t end = text.find_last_not_of(" \t");
  return text.substr(begin, end - begin + 1);
}

// Only A to Z change, whatever the locale, so the bytes of non-ASCII UTF-8 letters must match
// exactly.
char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EndsWithIgnoringCase(const std::string& text, const std::string& suffix) {
  // Without this test the unsigned subtraction below would wrap for a name shorter than the
  // suffix.
  if (suffix.size() > text.size()) return false;
  const size_t offset = text.size() - suffix.size();
  for (size_t i = 0; i < suffix.size(); ++i)
    if (AsciiLower(text[offset + i]) != AsciiLower(suffix[i])) return false;
  return true;
}

}  // namespace

TFileFilter ParseFileFilter(const std::string& text) {
  TFileFilter filter;
  // The last colon splits, so "Maps: old:lvl" gives the description "Maps: old" and the list
  // "lvl".
  const size_t colon = text.rfind(':');
  const std::string list = colon == std::string::npos ? text : text.substr(colon + 1);
  filter.description = Trim(colon == std::string::npos ? text : text.substr(0, colon));
  size_t start = 0;
  while (start <= list.size()) {
    size_t comma = list.find(',', start);
    if (comma == std::string::npos) comma = list.size();
    std::string word = Trim(list.substr(start, comma - start));
    // "*.lvl" and ".lvl" both become "lvl", while a bare "*" stays whole for FilterMatches to
    // recognise.
    if (word.rfind("*.", 0) == 0)
      word.erase(0, 2);
    else if (word.rfind('.', 0) == 0)
      word.erase(0, 1);
    if (!word.empty()) filter.extensions.push_back(word);
    start = comma + 1;
  }
  return filter;
}

bool FilterMatches(const TFileFilter& filter, const std::string& file_name) {
  if (filter.extensions.empty()) return true;
  for (const std::string& extension : filter.extensions) {
    if (extension == "*") return true;
    // The added dot makes "lvl" accept "a.LVL" but not "alvl".
    if (EndsWithIgnoringCase(file_name, "." + extension)) return true;
  }
  return false;
}

}  // namespace fenx
