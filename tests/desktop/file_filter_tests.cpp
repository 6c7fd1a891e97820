// The open-file dialog's filter text: parsing it and matching names against it.
#include <gtest/gtest.h>

#include "platform/desktop/file_filter.h"

namespace fenx {
namespace {

// Covers the two steps from filter text to a file list: ParseFileFilter splits the text into
// description and extensions, and FilterMatches decides whether a name is listed. The matching
// tests build their filters by parsing, so they depend on the first step too.
struct ParseCase {
  const char* text;
  const char* description;
  std::vector<std::string> extensions;
};

TEST(FileFilter, ParsesDescriptionAndExtensions) {
  // Extensions lose the spaces, star and dot around them, as " *.bmp " becomes bmp, and empty
  // pieces between commas are dropped. A lone star is kept.
  const ParseCase cases[] = {
      {"Fenx Data Files (*.FT1, FT2, FT3):FT1,FT2,FT3", "Fenx Data Files (*.FT1, FT2, FT3)", {"FT1", "FT2", "FT3"}},
      {"Pictures: PNG:png, *.bmp ,.gif", "Pictures: PNG", {"png", "bmp", "gif"}},  // the last colon counts
      {"Any:", "Any", {}},
      {"Levels:FT1,,FT2,", "Levels", {"FT1", "FT2"}},
      {"png,bmp", "png,bmp", {"png", "bmp"}},  // no colon: extensions only
      {"", "", {}},
      {"All files:*", "All files", {"*"}},
  };
  for (const ParseCase& c : cases) {
    const TFileFilter filter = ParseFileFilter(c.text);
    EXPECT_EQ(filter.description, c.description) << c.text;
    EXPECT_EQ(filter.extensions, c.extensions) << c.text;
  }
}

struct MatchCase {
  const char* name;
  bool listed;
};

TEST(FileFilter, MatchesTheLevelExtensionsInAnyCase) {
  const TFileFilter filter = ParseFileFilter("Fenx Data Files (*.FT1, FT2, FT3):FT1,FT2,FT3");
  const MatchCase cases[] = {
      {"LEVEL01.FT1", true}, {"level01.ft1", true}, {"Level.Ft2", true}, {"a.fT3", true},
      {"archive.tar.FT3", true}, {"x.FT4", false},  {"LEVEL01.FT1.bak", false}, {"FT1", false},
      {"LEVELFT1", false},   {"objects.png", false}, {"", false},
  };
  // What follows the last dot decides: archive.tar.FT3 is listed, LEVEL01.FT1.bak is not, and FT1
  // without a dot has no extension.
  for (const MatchCase& c : cases) EXPECT_EQ(FilterMatches(filter, c.name), c.listed) << c.name;
}

TEST(FileFilter, WithoutExtensionsOrWithAStarEveryFileIsListed) {
  EXPECT_TRUE(FilterMatches(ParseFileFilter("Anything:"), "README"));
  EXPECT_TRUE(FilterMatches(ParseFileFilter("All:*"), "README"));
  EXPECT_TRUE(FilterMatches(ParseFileFilter(""), "x.FT1"));
}

}  // namespace
}  // namespace fenx
