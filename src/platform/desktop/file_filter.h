// The open-file dialog's filter text, "description:EXT1,EXT2,...", parsed once for every dialog
// implementation, and the test that decides which file names the filter lists.
#pragma once

#include <string>
#include <vector>

namespace fenx {

struct TFileFilter {
  std::string description;
  std::vector<std::string> extensions;  // without dots, as written; empty: every file
};

// The description is the text before the last colon, the extensions the comma-separated words
// after it (spaces around them and a leading "*." or "." dropped, empty words skipped). A text
// without a colon is a list of extensions only, and names itself. A "*" extension lists every file.
TFileFilter ParseFileFilter(const std::string& text);

// True when the name ends in a dot and one of the extensions, in any mix of upper and lower
// case letters; true for every name when the filter has no extensions or a "*".
bool FilterMatches(const TFileFilter& filter, const std::string& file_name);

}  // namespace fenx
