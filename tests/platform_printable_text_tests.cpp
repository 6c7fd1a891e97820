// Text from files in messages: every control character escaped, long names cut, and the rest kept
// byte for byte (a second escape changes nothing).
#include <gtest/gtest.h>

#include <string>

#include "platform/printable_text.h"

namespace fenx {
namespace {

TEST(PrintableTextTest, ControlCharactersAreEscapedAndTheRestKept) {
  const std::pair<std::string, std::string> cases[] = {
      {"BACK0.FT1", "BACK0.FT1"},
      {"a\nfenxtool: forged second line", "a\\nfenxtool: forged second line"},
      {"tab\there\r", "tab\\there\\r"},
      {std::string("nul\0bell\a", 9), "nul\\x00bell\\x07"},
      {"esc\x1b[2Jdel\x7f", "esc\\x1B[2Jdel\\x7F"},
      {"csi \xc2\x9b" "31m", "csi \\u009B31m"},                  // C1 as UTF-8
      {"next line \xc2\x85", "next line \\u0085"},
      {"lone \x9b and \xff\xfe", "lone \\x9B and \\xFF\\xFE"},  // bytes that are no UTF-8
      {"cut \xe2\x82", "cut \\xE2\\x82"},                        // a character cut off
      {"overlong \xc0\xaf", "overlong \\xC0\\xAF"},
      {"separator \xe2\x80\xa8 and \xe2\x80\xae reversed", "separator \\u2028 and \\u202E reversed"},
      {"na\xc3\xafve \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x99\x82", "na\xc3\xafve \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x99\x82"},
      {"C:\\levels\\x\\n.FT1", "C:\\levels\\x\\n.FT1"},  // backslashes are kept
  };
  for (const auto& [text, escaped] : cases) {
    EXPECT_EQ(EscapedText(text), escaped) << escaped;
    EXPECT_EQ(EscapedText(EscapedText(text)), escaped) << escaped;
    EXPECT_EQ(QuotedText(text), "\"" + escaped + "\"");
  }
}

TEST(PrintableTextTest, ALongNameIsCutAtACharacterAndSaysItsLength) {
  const std::string huge(size_t{30} << 20, 'n');
  const std::string quoted = QuotedText(huge);
  EXPECT_EQ(quoted, "\"" + std::string(QuotedTextBytes, 'n') + "...\" (31457280 bytes)");
  // A two-byte character across the cut is left out whole.
  const std::string accents = std::string(QuotedTextBytes - 1, 'a') + "\xc3\xa9\xc3\xa9";
  EXPECT_EQ(QuotedText(accents), "\"" + std::string(QuotedTextBytes - 1, 'a') + "...\" (83 bytes)");
  EXPECT_EQ(QuotedText("abcdef", 6), "\"abcdef\"");
  EXPECT_EQ(QuotedText("abcdefg", 6), "\"abcdef...\" (7 bytes)");
  // What is cut is escaped all the same: at most four characters for each byte kept.
  const std::string controls(1000, '\x01');
  EXPECT_EQ(QuotedText(controls, 3), "\"\\x01\\x01\\x01...\" (1000 bytes)");
}

}  // namespace
}  // namespace fenx
