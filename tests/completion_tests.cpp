// The bash completions of fenxtool (written by fenxtool --bash-completion from its command table)
// and of fenxview, driven as bash drives them: COMP_WORDS and COMP_CWORD set, the function called,
// COMPREPLY read; in a folder of the demo level set, a sheet, a map and a subfolder.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "test_support.h"

namespace fenx {
namespace {

namespace fs = std::filesystem;

struct CompletionCase {
  std::string line;      // the words typed; the last (after the last space) is the one completed
  std::string expected;  // the words offered, in any order; kCommands stands for fenxtool's commands
};

// fenxtool's commands as its --help lists them, for the cases that offer them all.
const char* const kCommands = "COMMANDS";

void PrintTo(const CompletionCase& c, std::ostream* out) { *out << '"' << c.line << '"'; }

std::vector<std::string> SortedWords(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  std::sort(words.begin(), words.end());
  return words;
}

std::string Quoted(const std::string& word) { return "'" + word + "'"; }

class CompletionTest : public testing::TestWithParam<CompletionCase> {
 protected:
  void SetUp() override {
#ifdef _WIN32
    GTEST_SKIP() << "bash completion is for POSIX shells";
#endif
    if (test::RunInFolder(dir_.path(), "command -v bash >/dev/null").status != 0) GTEST_SKIP() << "no bash";
    // The completions as installed, side by side under the names of their programs.
    fs::create_directories(dir_.path() / "completions");
    const test::CommandRun script = test::RunFenxtool(dir_.path(), "--bash-completion >completions/fenxtool");
    ASSERT_EQ(script.status, 0) << script.err;
    const fs::path viewer = fs::path(FENX_DOC_DIR) / "fenxview.bash";
    if (fs::exists(viewer)) fs::copy_file(viewer, dir_.path() / "completions" / "fenxview");
    fs::create_directories(dir_.path() / "files" / "sub");
    ASSERT_EQ(test::RunFenxtool(dir_.path(), "demo files").status, 0);
    test::WriteFileBytes(dir_.path() / "files" / "sheet.png", {0x89, 'P', 'N', 'G'});
    test::WriteFileBytes(dir_.path() / "files" / "map.tmx", {'<'});
    const std::string probe =
        "# probe.sh PROGRAM WORD...: the words a completion offers for the last word.\n"
        "program=$1; shift\n"
        "source \"../completions/$program\"\n"
        "COMP_WORDS=(\"$program\" \"$@\"); COMP_CWORD=$#\n"
        "\"_$program\"\n"
        "printf '%s\\n' \"${COMPREPLY[@]}\"\n";
    test::WriteFileBytes(dir_.path() / "probe.sh", std::vector<uint8_t>(probe.begin(), probe.end()));
  }

  // The words offered for the line's last word.
  test::CommandRun Complete(const std::string& line) {
    std::string words;
    size_t begin = 0;
    for (size_t end; (end = line.find(' ', begin)) != std::string::npos; begin = end + 1) {
      words += " " + Quoted(line.substr(begin, end - begin));
    }
    words += " " + Quoted(line.substr(begin));
    // From the folder of the files (RunInFolder's own capture files stay in the one above).
    return test::RunInFolder(dir_.path(), "cd files && bash ../probe.sh" + words);
  }

  test::TempDir dir_;
};

TEST_P(CompletionTest, OffersWhatTheWordTakes) {
  const CompletionCase& c = GetParam();
  if (c.line.rfind("fenxview", 0) == 0 && !fs::exists(dir_.path() / "completions" / "fenxview")) {
    GTEST_SKIP() << "no fenxview in this build";
  }
  std::string expected = c.expected;
  if (expected == kCommands) {
    const test::CommandRun help = test::RunFenxtool(dir_.path(), "--help");
    std::istringstream lines(help.out.substr(help.out.find("Subcommands:")));
    expected.clear();
    for (std::string line; std::getline(lines, line);) {
      if (line.rfind("  ", 0) == 0 && line.size() > 2 && line[2] != ' ') {
        expected += " " + line.substr(2, line.find(' ', 2) - 2);
      }
    }
    ASSERT_NE(SortedWords(expected).size(), 0u) << help.out;
  }
  const test::CommandRun r = Complete(c.line);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(SortedWords(r.out), SortedWords(expected)) << c.line;
}

const char* const kKinds = "planar-tiles planar-blocks planar-picture planar-screen cga-picture cga-screen pic";
const char* const kAllFiles =
    "DEMO.FT1 BACK0.FT1 BACK1.FT1 BACK2.FT1 BACK3.FT1 SOLID0.FT1 SOLID1.FT1 SOLID2.FT1 SOLID3.FT1 sheet.png map.tmx "
    "sub";

INSTANTIATE_TEST_SUITE_P(
    Lines, CompletionTest,
    testing::Values(
        // Commands where a command may follow, after help too.
        CompletionCase{"fenxtool ", kCommands}, CompletionCase{"fenxtool re", "render"},
        CompletionCase{"fenxtool help ", kCommands}, CompletionCase{"fenxtool help de", "decode demo"},
        CompletionCase{"fenxtool help decode ", kKinds}, CompletionCase{"fenxtool help rle ", "encode decode"},
        CompletionCase{"fenxtool decode ", kKinds}, CompletionCase{"fenxtool decode cga", "cga-picture cga-screen"},
        CompletionCase{"fenxtool rle ", "encode decode"},
        // Options after "-".
        CompletionCase{"fenxtool render --zo", "--zoom"},
        CompletionCase{"fenxtool decode planar-tiles --pal", "--palette"},
        CompletionCase{"fenxtool --ver", "--version"},
        // The values an option allows.
        CompletionCase{"fenxtool render DEMO.FT1 --zoom ", "1 2 3 4"},
        CompletionCase{"fenxtool tmx DEMO.FT1 --encoding ", "csv base64 base64-zlib base64-gzip base64-zstd"},
        CompletionCase{"fenxtool tmx DEMO.FT1 --encoding base64-z", "base64-zlib base64-zstd"},
        CompletionCase{"fenxtool render --view ", ""}, CompletionCase{"fenxtool tiles BACK0.FT1 --count ", ""},
        // Levels before tile files: the tile files only when no level fits the word.
        CompletionCase{"fenxtool render ", "DEMO.FT1 sub"}, CompletionCase{"fenxtool render DEMO.FT1 ", "DEMO.FT1 sub"},
        CompletionCase{"fenxtool render --zoom 2 ", "DEMO.FT1 sub"},
        CompletionCase{"fenxtool render BA", "BACK0.FT1 BACK1.FT1 BACK2.FT1 BACK3.FT1"},
        CompletionCase{"fenxtool layers ", "DEMO.FT1 sub"}, CompletionCase{"fenxtool info ", "DEMO.FT1 sub"},
        CompletionCase{"fenxtool tmx ", "DEMO.FT1 sub"},
        // The object sheet: none, or a PNG.
        CompletionCase{"fenxtool render DEMO.FT1 --objects ", "none sheet.png sub"},
        CompletionCase{"fenxtool tmx DEMO.FT1 --objects n", "none"},
        // Folders, maps, PNG files, any file.
        CompletionCase{"fenxtool tmx DEMO.FT1 -o ", "sub"}, CompletionCase{"fenxtool demo ", "sub"},
        CompletionCase{"fenxtool import ", "map.tmx sub"}, CompletionCase{"fenxtool encode-tiles ", "sheet.png sub"},
        CompletionCase{"fenxtool render -o DEM", "DEMO.FT1"}, CompletionCase{"fenxtool tiles BACK0", "BACK0.FT1"},
        CompletionCase{"fenxtool rle encode DEMO.FT1 ", kAllFiles},
        // fenxview: one level, or its options.
        CompletionCase{"fenxview ", "DEMO.FT1 sub"},
        CompletionCase{"fenxview SO", "SOLID0.FT1 SOLID1.FT1 SOLID2.FT1 SOLID3.FT1"},
        CompletionCase{"fenxview --", "--help --version"}, CompletionCase{"fenxview DEMO.FT1 ", ""}));

}  // namespace
}  // namespace fenx
