// fenxtool run as a program: exit codes, messages and outputs of every command, on small files
// made by the tests.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "export/png_write.h"
#include "fenx/version.h"
#include "platform/pixmap.h"
#include "platform/png.h"
#include "platform/png_text.h"
#include "test_support.h"

namespace fenx {
namespace {

using test::Hex;
using test::ToHex;

// Drives the fenxtool program from outside, through its command line, and compares exit status,
// standard output, standard error and the files left on disk with exact expectations. A test
// writes small inputs into the fixture's own folder, runs a command there through a shell, and
// reads the results back as bytes, decoded pictures or parsed JSON. Status is asserted before an
// output is opened where the later checks depend on it. Case tables run one body over many inputs,
// some as parameterised suites and some as loops inside one test. Loops share a single folder, so
// their cases either use different output names or put back what they changed.
constexpr int kOk = 0;
// Status 1 means that the command line was understood but the input or output could not be
// handled; the tests expect the message to name the file concerned.
constexpr int kBadInput = 1;
// Status 2 means that the command line itself is wrong, such as an unknown option or a value
// outside a fixed range. The usage suite checks that such an error does not mention the input
// file.
constexpr int kUsage = 2;

using RunResult = test::CommandRun;

// The iterator pair copies zero bytes too, so the text can be compared with captured binary
// output. Building the string from a char pointer would stop at the first zero byte.
std::string AsText(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// A count of zero or less gives an empty string. The stream cases use it to spell long hex: "41 "
// repeated 256 times is 768 characters, which stand for 256 bytes.
std::string Repeat(const std::string& text, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) all += text;
  return all;
}

// The base of the test suites here. It owns the folder the commands run in and holds the helpers
// that take names relative to that folder, so the same short name serves in a command line, in an
// expected message and in a check.
class FenxtoolTest : public testing::Test {
 protected:
  void SetUp() override {
#ifdef _WIN32
    // Skipping inside SetUp also keeps GoogleTest from running the test body, so no shell
    // redirection or quoted argument is tried on Windows.
    GTEST_SKIP() << "the commands are run through a POSIX shell";
#endif
  }

  // Runs fenxtool with args in the test's folder (so that file names in messages are the short
  // ones given), standard input from the file stdin_name (or empty), standard output to stdout_name.
  RunResult Run(const std::string& args, const std::string& stdin_name = "", const std::string& stdout_name = "") {
    // Each conditional needs its parentheses, because + binds more tightly than ?: and would
    // otherwise join the condition. The text reaches the shell unquoted: blanks separate
    // arguments, and '' in args becomes one empty argument, which the usage cases rely on. With
    // stdin_name "level.ft1", "layers -" becomes "layers - <level.ft1".
    return test::RunFenxtool(dir_.path(), args + (stdin_name.empty() ? "" : " <" + stdin_name) +
                                              (stdout_name.empty() ? "" : " >" + stdout_name));
  }

  void Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    test::WriteFileBytes(dir_.path() / name, bytes);
  }
  std::vector<uint8_t> Read(const std::string& name) { return test::ReadFileBytes(dir_.path() / name); }
  // True for a folder as well as a file. A link counts by what it points to, since
  // std::filesystem::exists follows links.
  bool Exists(const std::string& name) { return std::filesystem::exists(dir_.path() / name); }
  // Every file in the folder, to show that a failure left nothing behind (no temporary files).
  std::vector<std::string> Files(const std::string& folder = ".") {
    // The listing is one level deep and gives bare names, subfolders included, so "made/here" has
    // to be asked for by its own path. An unexpected leftover of whatever name appears in it and
    // makes a comparison of lists fail.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path() / folder)) {
      names.push_back(entry.path().filename().string());
    }
    // Directory iteration has no fixed order. Expected lists are written in byte order, with
    // "bad.pic" before "in.bin".
    std::sort(names.begin(), names.end());
    return names;
  }

  // Goes through the project's own PNG decoder, so a test looks at pixels and not at compressed
  // bytes, which may differ for the same picture. The tests check the returned pointer before they
  // use it, because a file that is no PNG yields none.
  PixmapPtr ReadPicture(const std::string& name) {
    const std::vector<uint8_t> png = Read(name);
    return DecodePng(png.data(), png.size());
  }

  // GoogleTest builds a new fixture object for each test and for each parameter, so each gets its
  // own folder, and a file name used in one test cannot meet the same name from another.
  test::TempDir dir_;
};

// --- usage -------------------------------------------------------------------------------------

struct UsageCase {
  // What follows the program name, passed through the shell. Quotes therefore work as they do at a
  // prompt, and an empty string runs the program without arguments.
  std::string args;
  std::string message;  // a part of the one line on standard error
};

// Printed as its command line in letters, digits and underscores: ctest names each case so.
void PrintTo(const UsageCase& c, std::ostream* out) {
  *out << "args_";
  // The cast is needed because isalnum is undefined for negative values, which a plain char can
  // hold. The case "decode pic in.bin" prints as args_decode_pic_in_bin.
  for (char ch : c.args) *out << (std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_');
}

// WithParamInterface is added beside the fixture because FenxtoolTest already derives from
// testing::Test. TestWithParam would bring in a second copy of that base.
class FenxtoolUsageTest : public FenxtoolTest, public testing::WithParamInterface<UsageCase> {};

// Checks one wrong command line from four sides: the status, a fragment of the message, silence on
// standard output, and a folder that still holds just the input.
TEST_P(FenxtoolUsageTest, ExitsWithStatus2AndWritesNothing) {
  // The input exists, so a case cannot fail merely because the file is absent. Its four bytes are
  // not a usable level either, so a command that went on to read it would complain about in.bin
  // and fail the check on the message below.
  Write("in.bin", Hex("1B 00 00 00"));
  const RunResult r = Run(GetParam().args);
  EXPECT_EQ(r.status, kUsage) << r.err;
  EXPECT_NE(r.err.find(GetParam().message), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("in.bin"), std::string::npos) << "a usage error is no fault of the input: " << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(Files(), std::vector<std::string>{"in.bin"});
}

// Numbers are echoed in decimal whatever base they were typed in: -0x10 is reported as -16,
// 0x10000 as 65536 and 0x100000000 as 4294967296. The last is 2 to the power 32, so a value has to
// be parsed in more than 32 bits before its range is checked, or it would wrap to 0 and pass. A
// number followed by other characters, such as 12abc, is refused whole and not read as 12.
// Fragments that end in a line break also pin the end of the message.
INSTANTIATE_TEST_SUITE_P(
    Cases, FenxtoolUsageTest,
    testing::Values(UsageCase{"", "Usage: fenxtool"},
                    UsageCase{"bogus", "unknown command 'bogus'; the commands are layers, letters, tiles"},
                    UsageCase{"rendr in.bin -o out.png", "unknown command 'rendr'; did you mean 'render'?"},
                    UsageCase{"help rendr", "unknown command 'rendr'; did you mean 'render'?"},
                    UsageCase{"decode planar-tile in.bin", "unknown command 'planar-tile'; did you mean 'planar-tiles'?"},
                    UsageCase{"rle encdoe in.bin out.bin", "unknown command 'encdoe'; did you mean 'encode'?"},
                    UsageCase{"decode", "a command is required: planar-tiles, planar-blocks"},
                    UsageCase{"decode planar-tiles in.bin -o out.png --rows 1", "--width is required"},
                    UsageCase{"decode cga-picture in.bin -o out.png --width 12abc --rows 1", "not a number"},
                    UsageCase{"decode cga-picture in.bin -o out.png --width 012x --rows 1", "not a number"},
                    UsageCase{"decode planar-tiles in.bin -o out.png --width 1 --rows 1 --palette FF0000AA,zz",
                              "--palette"},
                    UsageCase{"decode pic in.bin", "--output is required"},
                    UsageCase{"tiles in.bin", "--output is required"},
                    UsageCase{"archive-image in.bin --entry 0 --base 0 -o out.png", "--stride is required"},
                    UsageCase{"rleb decode in.bin out.bin", "--flag is required"},
                    UsageCase{"rle encode in.bin", "OUT is required (as an argument or with -o)"},
                    UsageCase{"rle encode in.bin out.bin -o other.bin", "OUT excludes --output"},
                    UsageCase{"encode-tiles in.bin", "OUT is required"},
                    UsageCase{"demo", "DIR is required"},
                    UsageCase{"tmx in.bin -o -", "stdout: cannot take a map: a map is a folder of files"},
                    UsageCase{"layers in.bin extra", "extra"},
                    // Values out of an option's range, named by the option.
                    UsageCase{"render in.bin -o out.png --zoom 7", "--zoom: 7 is out of range (1 to 4)"},
                    UsageCase{"render in.bin -o out.png --view -1,0", "--view: COL -1 is out of range (0 to 127)"},
                    UsageCase{"render in.bin in.bin -o out --jobs 0", "--jobs: 0 is out of range (1 to 1024)"},
                    UsageCase{"tiles in.bin -o out.png --count 256", "--count: 256 is out of range (0 to 255)"},
                    UsageCase{"encode-tiles in.bin out.ft1 --tile-height 0",
                              "--tile-height: 0 is out of range (1 to 255)"},
                    UsageCase{"decode planar-tiles in.bin -o out.png --width -2 --rows 1",
                              "--width: -2 is out of range (0 to 2147483647)"},
                    UsageCase{"decode cga-picture in.bin -o out.png --width 0x100000000 --rows 1",
                              "--width: 4294967296 is out of range (0 to 2147483647)"},
                    UsageCase{"decode planar-tiles in.bin -o out.png --width 1 --rows 1 --position -2",
                              "--position: -2 is out of range (-1 to 2147483647)"},
                    UsageCase{"decode planar-blocks in.bin -o out.png --width 1 --rows 1 --plane-size -0x10",
                              "--plane-size: -16 is out of range (-1 to 2147483647)"},
                    UsageCase{"decode cga-picture in.bin -o out.png --width 1 --rows 1 --flags 256",
                              "--flags: 256 is out of range (0 to 255)"},
                    UsageCase{"archive-image in.bin --entry 0 --base 0 --stride -4 -o out.png",
                              "--stride: -4 is out of range (0 to 2147483647)"},
                    UsageCase{"rleb decode in.bin out.bin --flag 256", "--flag: 256 is out of range (0 to 255)"},
                    UsageCase{"rlew expand in.bin out.bin --flag 0x10000", "--flag: 65536 is out of range (0 to 65535)"},
                    // A mistyped option gets the nearest of the command's, as a mistyped command does;
                    // an option's value that starts with "-" is no option.
                    UsageCase{"render in.bin -o out.png --zom 2",
                              "fenxtool: unknown option '--zom'; did you mean '--zoom'? (see fenxtool render --help)\n"},
                    UsageCase{"--versoin",
                              "fenxtool: unknown option '--versoin'; did you mean '--version'? (see fenxtool --help)\n"},
                    UsageCase{"render in.bin -o out.png --view -1,0 --numbrs",
                              "unknown option '--numbrs'; did you mean '--numbers'?"},
                    UsageCase{"decode planar-tiles in.bin -o out.png --width 1 --rows 1 --positon 0",
                              "did you mean '--position'? (see fenxtool decode planar-tiles --help)"},
                    UsageCase{"rle decode in.bin out.bin --pda",
                              "unknown option '--pda' (see fenxtool rle decode --help)"},
                    UsageCase{"render in.bin -o out.png --frobnicate",
                              "fenxtool: unknown option '--frobnicate' (see fenxtool render --help)\n"},
                    // A mistyped command of a group points at the group's own help.
                    UsageCase{"decode planar in.bin", "unknown command 'planar'; the commands are planar-tiles, "
                                                      "planar-blocks, planar-picture, planar-screen, cga-picture, "
                                                      "cga-screen, pic (see fenxtool decode --help)\n"},
                    // fenxtool writes PNG: a picture under another format's name is refused.
                    UsageCase{"render in.bin -o a.jpg", "fenxtool: --output: \"a.jpg\" names a JPEG picture, but fenxtool "
                                                        "writes PNG: name it .png (see fenxtool render --help)\n"},
                    UsageCase{"tiles in.bin -o shots/A.JPEG", "\"shots/A.JPEG\" names a JPEG picture"},
                    UsageCase{"decode pic in.bin -o p.gif", "\"p.gif\" names a GIF picture"},
                    UsageCase{"archive-image in.bin --entry 0 --base 0 --stride 1 -o p.BMP",
                              "\"p.BMP\" names a BMP picture"},
                    UsageCase{"decode cga-screen in.bin --output p.webp", "\"p.webp\" names a WebP picture"},
                    // An empty path names no file: a usage error that names the option or argument.
                    UsageCase{"tmx in.bin -o ''",
                              "fenxtool: --output: an empty value names no file (see fenxtool tmx --help)\n"},
                    UsageCase{"tmx in.bin -o out --objects ''", "--objects: an empty value names no file"},
                    UsageCase{"render in.bin -o out.png --objects ''", "--objects: an empty value names no file"},
                    UsageCase{"render '' -o out.png", "LEVEL: an empty value names no file"},
                    UsageCase{"layers ''", "LEVEL: an empty value names no file"},
                    UsageCase{"import '' -o out.ft1", "MAP: an empty value names no file"},
                    UsageCase{"tiles '' -o out.png", "FILE: an empty value names no file"},
                    UsageCase{"encode-tiles '' out.ft1", "IN: an empty value names no file"},
                    UsageCase{"rle encode in.bin ''", "OUT: an empty value names no file"},
                    UsageCase{"demo ''", "DIR: an empty value names no file"},
                    UsageCase{"demo -o ''", "--output: an empty value names no file"},
                    UsageCase{"tmx in.bin -o out --encoding zip",
                              "--encoding: \"zip\" is none of csv, base64, base64-zlib, base64-gzip, base64-zstd"}));

// --help and the manual page name what each option and argument takes, never CLI11's TEXT; a
// group's commands are named as what they are (decode's KIND).
TEST_F(FenxtoolTest, ValuesAreNamedByWhatTheyTake) {
  // A single page covers the whole program, so one search of it for the placeholder word checks
  // the options of the commands the page describes.
  const RunResult page = Run("--manual-page");
  ASSERT_EQ(page.status, kOk);
  EXPECT_EQ(page.out.find("TEXT"), std::string::npos) << page.out;
  EXPECT_NE(page.out.find(".SS \"fenxtool decode [OPTIONS] KIND\""), std::string::npos);
  // The page is raw troff: \fB, \fI and \fR switch to bold, italic and roman, and \- is an escaped
  // hyphen. Doubling the backslashes for C++ makes this the source text of "--zoom ZOOM=1".
  EXPECT_NE(page.out.find("\\fB\\-\\-zoom\\fR \\fIZOOM\\fR=1"), std::string::npos);
  const struct {
    std::string command;
    // Fragments of the help text to be found in any order. The blank at the end of most of them
    // closes the entry: "--zoom ZOOM=1 " would not match a default of 10.
    std::vector<std::string> parts;
  } cases[] = {
      {"", {"Usage: fenxtool [OPTIONS] COMMAND"}},
      {"decode", {"Usage: fenxtool decode [OPTIONS] KIND"}},
      {"render",
       {"  LEVEL ... REQUIRED ", "-o,--output FILE REQUIRED ", "--zoom ZOOM=1 ", "--objects SHEET ", "--view COL,ROW "}},
      {"tmx", {"  LEVEL REQUIRED ", "-o,--output DIR REQUIRED ", "--objects SHEET ", "--encoding ENCODING "}},
      {"import", {"  MAP REQUIRED ", "-o,--output FILE REQUIRED "}},
      {"encode-tiles", {"  IN PNG REQUIRED ", "  OUT FILE Excludes: --output "}},
      {"demo", {"  DIR Excludes: --output ", "-o,--output DIR Excludes: DIR\n"}},
      {"decode pic", {"  FILE REQUIRED ", "-o,--output FILE REQUIRED "}},
      {"layers", {"  LEVEL REQUIRED "}},
  };
  for (const auto& c : cases) {
    // The empty command leaves " --help", which asks for the help of the program itself.
    const RunResult help = Run(c.command + " --help");
    EXPECT_EQ(help.status, kOk) << c.command;
    EXPECT_EQ(help.out.find("TEXT"), std::string::npos) << c.command << ":\n" << help.out;
    for (const std::string& part : c.parts) {
      EXPECT_NE(help.out.find(part), std::string::npos) << part << "\n" << help.out;
    }
  }
}

// Not a picture format's name, or a folder: the output is let through.
TEST_F(FenxtoolTest, OnlyAnotherPictureFormatsNameIsRefusedForAPng) {
  // A smallest tile file: three header bytes give 1 tile, 1 group of 8 pixels across and 1 row,
  // then one group follows as a mask byte and four plane bytes, 3 + 5 = 8 bytes in all. The mask
  // FF makes the 8 pixels opaque, so the runs below have no mask to report.
  Write("one.ft1", Hex("01 01 01 FF FF 0F 33 55"));
  // Names that differ in more than letter case: on Windows strip.png and strip.PNG are one file.
  for (const std::string output : {"strip.png", "upper.PNG", "strip", "strip.jpg.png", "strip.dat"}) {
    const RunResult r = Run("tiles one.ft1 -o " + output);
    EXPECT_EQ(r.status, kOk) << output << ": " << r.err;
    // The file must stand under exactly the name given. For "strip" and "strip.dat" this shows
    // that no .png was appended.
    EXPECT_TRUE(Exists(output)) << output;
  }
}

// Asks for help in the two ways the program offers and requires the same text from both. A new
// command is covered once its name is added to this list, a subcommand together with its group, as
// in "rle encode".
TEST_F(FenxtoolTest, EveryCommandHasHelp) {
  for (const std::string command :
       {"", "layers", "letters", "tiles", "encode-tiles", "decode", "decode planar-tiles", "decode planar-blocks",
        "decode planar-picture", "decode planar-screen", "decode cga-picture", "decode cga-screen", "decode pic",
        "archive", "archive-image", "rle", "rle encode", "rle decode", "rleb decode", "rlew decode",
        "rlew expand"}) {
    // For the empty name the two forms are " --help" and "help ", so the program's own help has to
    // match as well.
    const RunResult r = Run(command + " --help");
    EXPECT_EQ(r.status, kOk) << command;
    EXPECT_NE(r.out.find("Usage: fenxtool"), std::string::npos) << command << ": " << r.out;
    // "fenxtool help COMMAND" says the same.
    const RunResult help = Run("help " + command);
    EXPECT_EQ(help.status, kOk) << command;
    EXPECT_EQ(help.out, r.out) << command;
  }
}

TEST_F(FenxtoolTest, VersionIsTheProjectsVersion) {
  const RunResult r = Run("--version");
  EXPECT_EQ(r.status, kOk);
  // The whole output is compared, so the line must hold the program name, one blank, the version
  // and a line break with nothing around them, which lets a script split it.
  EXPECT_EQ(r.out, std::string("fenxtool ") + FENX_VERSION + "\n");
  EXPECT_EQ(r.err, "");
}

// Every command that writes a file or folder takes -o; the older positional outputs still work.
TEST_F(FenxtoolTest, EveryCommandThatWritesTakesMinusO) {
  Write("in.bin", Hex("1B"));
  // These six bytes serve three formats, because each starts with a little-endian size of four
  // bytes, here 1. For rle, 80 opens a literal record of one byte and the output is 09. For the
  // flag-escaped commands neither 80 nor the word made of 80 09 equals the flag, so it is plain
  // data.
  Write("packed.rle", Hex("01 00 00 00 80 09"));
  Write("one.ft1", Hex("01 01 01 FF FF 0F 33 55"));
  // The strip is the input of the encode-tiles cases below, so the test stops here if it cannot be
  // made.
  ASSERT_EQ(Run("tiles one.ft1 -o strip.png").status, kOk);
  const struct {
    std::string args;
    std::string output;
  } cases[] = {
      {"tiles one.ft1 -o a.png", "a.png"},
      {"encode-tiles strip.png -o b.ft1", "b.ft1"},
      {"encode-tiles strip.png --output c.ft1", "c.ft1"},
      {"encode-tiles strip.png d.ft1", "d.ft1"},
      {"decode cga-picture in.bin -o e.png --width 1 --rows 1", "e.png"},
      {"rle encode in.bin -o f.rle", "f.rle"},
      {"rle decode packed.rle -o g.bin", "g.bin"},
      {"rle decode packed.rle h.bin", "h.bin"},
      {"rleb decode packed.rle -o i.bin --flag 0xFF", "i.bin"},
      {"rlew decode packed.rle -o j.bin --flag 0xFEFE", "j.bin"},
      {"rlew expand packed.rle -o k.bin --flag 0xFEFE", "k.bin"},
      {"demo -o l", "l/DEMO.FT1"},
      {"demo m", "m/DEMO.FT1"},
  };
  for (const auto& c : cases) {
    // The cases share one folder. Their outputs are named from a to m without repetition, so a
    // file found after a run cannot come from an earlier case.
    const RunResult r = Run(c.args);
    EXPECT_EQ(r.status, kOk) << c.args << ": " << r.err;
    EXPECT_TRUE(Exists(c.output)) << c.args;
  }
  // Going from tile file to strip and back restores the bytes, both with -o and with the
  // positional output. It works without --masked because the mask in one.ft1 is FF already, the
  // value encode-tiles writes by default.
  EXPECT_EQ(Read("b.ft1"), Read("one.ft1"));
  EXPECT_EQ(Read("d.ft1"), Read("one.ft1"));
  EXPECT_EQ(Read("g.bin"), Read("h.bin"));
}

// --- level commands ----------------------------------------------------------------------------

// The level file of words placed as (cell, word), 0 elsewhere.
std::vector<uint8_t> LevelBytes(const std::vector<std::pair<int, uint16_t>>& placed) {
  // A cell counts row by row across 128 columns and 90 rows: cell 200 is row 1, column 72, and the
  // last, 11519, is 89 * 128 + 127. At two bytes a word the file has 11520 * 2 = 23040 bytes, the
  // one size the level commands accept.
  return LevelBytesFromWords(test::LevelWith(placed));
}

TEST_F(FenxtoolTest, LayersPrintsWordsAndBothLayers) {
  // A left-filled object after a tile, a right-filled object before a tile, a letter, a non-object.
  Write("level.ft1", LevelBytes({{200, 0x0123}, {201, 0x3005}, {300, 0x3009}, {301, 0x0456},
                                 {11519, 0x3100}, {5000, 0x3037}}));
  // The second pass feeds the same file through standard input, where "-" takes the place of the
  // name, and must give the same result.
  for (const std::string args : {"layers level.ft1", "layers -"}) {
    const RunResult r = Run(args, args == "layers -" ? "level.ft1" : "");
    ASSERT_EQ(r.status, kOk) << r.err;
    // Compared as raw text, since nlohmann::json sorts keys by name when it parses and would hide
    // a change in the order in which they are printed. An rfind that starts at position 0 succeeds
    // only for a prefix.
    EXPECT_EQ(r.out.rfind("{\"columns\":128,\"rows\":90,\"words\":[", 0), 0u);
    const nlohmann::json json = nlohmann::json::parse(r.out);
    ASSERT_EQ(json["words"].size(), 11520u);
    ASSERT_EQ(json["background"].size(), 11520u);
    ASSERT_EQ(json["objects"].size(), 11520u);
    EXPECT_EQ(json["words"][201], 0x3005);
    EXPECT_EQ(json["words"][11519], 0x3100);
    // An object covers its cell, so the background there is borrowed from a neighbour: cell 201
    // takes 0x0123 from cell 200 on its left, and cell 300 takes 0x0456 from cell 301 on its
    // right.
    EXPECT_EQ(json["background"][201], 0x0123);
    EXPECT_EQ(json["background"][300], 0x0456);
    EXPECT_EQ(json["background"][5000], 0);  // left of it is empty
    // 0x3100 does not count as an object even though it lies above the object words used here. It
    // stays in the background, and its entry in the objects layer is 0.
    EXPECT_EQ(json["background"][11519], 0x3100);
    EXPECT_EQ(json["objects"][201], 0x3005);
    EXPECT_EQ(json["objects"][200], 0);
    EXPECT_EQ(json["objects"][5000], 0x3037);
    EXPECT_EQ(json["objects"][11519], 0);
    EXPECT_EQ(r.err, "");
  }
}

// With --check the exit status answers too: 0 for all four letters, 3 otherwise.
TEST_F(FenxtoolTest, LettersPrintsTheViewersMessage) {
  // Kept apart from 1, so that a script using --check can tell a level that lacks letters from a
  // level that could not be read.
  constexpr int kCheckFailed = 3;
  const struct {
    // The letters are the words 0x3037 to 0x303A, and where they stand plays no part: the complete
    // case has one in the very first cell and one in the very last.
    std::vector<std::pair<int, uint16_t>> words;
    std::string line;
    int checked;
  } cases[] = {
      {{}, "No F-E-N-X letters in this level.\n", kCheckFailed},
      {{{10, 0x3037}, {20, 0x3039}}, "F-E-N-X incomplete!!\n", kCheckFailed},
      {{{0, 0x303A}, {1, 0x3039}, {11519, 0x3038}}, "F-E-N-X incomplete!!\n", kCheckFailed},  // no F
      {{{0, 0x303A}, {1, 0x3039}, {11519, 0x3038}, {700, 0x3037}}, "All four F-E-N-X letters found!\n", kOk},
  };
  for (const auto& c : cases) {
    Write("level.ft1", LevelBytes(c.words));
    const RunResult r = Run("letters level.ft1");
    EXPECT_EQ(r.status, kOk);
    EXPECT_EQ(r.out, c.line);
    const RunResult checked = Run("letters --check level.ft1");
    // A failed check is an answer and not an error: the same line goes to standard output, and
    // standard error stays empty.
    EXPECT_EQ(checked.status, c.checked) << c.line;
    EXPECT_EQ(checked.out, c.line);
    EXPECT_EQ(checked.err, "");
  }
  // A level that cannot be read stays status 1.
  EXPECT_EQ(Run("letters --check missing.ft1").status, kBadInput);
}

TEST_F(FenxtoolTest, ALevelOfAnotherSizeIsRefusedWithItsSize) {
  // An empty file, a tiny one, and the two sizes on either side of 128 * 90 * 2 = 23040. One byte
  // too many is refused just like one too few, so surplus data is not silently dropped.
  for (size_t size : {0, 3, 23039, 23041}) {
    Write("odd.ft1", std::vector<uint8_t>(size, 0));
    for (const std::string command : {"layers", "letters"}) {
      const RunResult r = Run(command + " odd.ft1");
      EXPECT_EQ(r.status, kBadInput);
      EXPECT_EQ(r.err, "fenxtool: odd.ft1: is " + std::to_string(size) +
                           " bytes; a level file is exactly 23040 bytes\n");
      EXPECT_EQ(r.out, "");
    }
  }
}

TEST_F(FenxtoolTest, UnreadableInputsAreNamed) {
  // A folder can be opened on POSIX systems and fails only when it is read, so it gets a case and
  // a message of its own.
  std::filesystem::create_directory(dir_.path() / "folder");
  const struct {
    std::string args;
    std::string err;
  } cases[] = {
      {"letters missing.ft1", "fenxtool: missing.ft1: cannot be opened: No such file or directory\n"},
      {"letters folder", "fenxtool: folder: is a directory\n"},
      {"rle decode missing.rle out.bin", "fenxtool: missing.rle: cannot be opened: No such file or directory\n"},
  };
  for (const auto& c : cases) {
    const RunResult r = Run(c.args);
    EXPECT_EQ(r.status, kBadInput) << c.args;
    EXPECT_EQ(r.err, c.err);
  }
  // The decode case failed while opening its input, and by then no output may have been created.
  EXPECT_FALSE(Exists("out.bin"));
}

// --- tile files --------------------------------------------------------------------------------

// The group F0 FF 0F 33 55 gives colour indices 1 9 5 13 3 11 7 15 and mask 1 1 1 1 0 0 0 0.
TEST_F(FenxtoolTest, TilesDecodesOpaqueOrMasked) {
  Write("one.ft1", Hex("01 01 01 F0 FF 0F 33 55"));
  const RunResult opaque_run = Run("tiles one.ft1 -o opaque.png");
  ASSERT_EQ(opaque_run.status, kOk);
  // The opaque strip cannot show the mask, and says so: encoding it again would lose it.
  EXPECT_EQ(opaque_run.err,
            "fenxtool: one.ft1: note: 4 pixels with mask bit 0 are drawn opaque, and encode-tiles "
            "would give them mask bit 1 (--masked keeps the mask)\n");
  // The same file with its mask honoured. Nothing is lost now, so the note must be gone as well.
  const RunResult masked_run = Run("tiles one.ft1 -o masked.png --masked");
  ASSERT_EQ(masked_run.status, kOk);
  EXPECT_EQ(masked_run.err, "");
  const PixmapPtr opaque = ReadPicture("opaque.png");
  const PixmapPtr masked = ReadPicture("masked.png");
  ASSERT_TRUE(opaque && masked);
  ASSERT_EQ(opaque->Width(), 8);
  ASSERT_EQ(opaque->Height(), 1);
  // Pixel 0 is the top bit of each plane byte: 1 from FF and 0 from 0F, 33 and 55, which is index
  // 1, blue. For pixel 1 the next bit of 55 is set and adds 8, giving index 9, light blue.
  EXPECT_EQ(opaque->ReadPixel(0, 0), 0xFF0000AAu);
  EXPECT_EQ(opaque->ReadPixel(1, 0), 0xFF5555FFu);
  EXPECT_EQ(opaque->ReadPixel(7, 0), 0xFFFFFFFFu);
  EXPECT_EQ(masked->ReadPixel(1, 0), 0xFF5555FFu);
  // Pixel 4 has bits from FF and 0F, 1 + 2 = index 3. The low half of the mask byte F0 is zero, so
  // just the alpha goes and the colour survives for a later encode.
  EXPECT_EQ(masked->ReadPixel(4, 0), 0x0000AAAAu);  // transparent, colour bits kept
  EXPECT_EQ(masked->ReadPixel(7, 0), 0x00FFFFFFu);
}

TEST_F(FenxtoolTest, TilesTakesOverridesAndReinterpretsTheData) {
  // Header: 2 tiles of 1 group by 2 rows; read as 1 tile of 2 groups by 1 row instead.
  Write("two.ft1", Hex("02 01 02  FF 01 00 00 00  FF 02 00 00 00  FF 04 00 00 00  FF 08 00 00 00"));
  ASSERT_EQ(Run("tiles two.ft1 -o header.png").status, kOk);
  // The options replace the header's numbers but the data still starts behind the three header
  // bytes. One tile of two groups by one row takes 2 * 5 = 10 of the 20 data bytes and ignores the
  // rest. The width is given in hex to show that this form is accepted.
  ASSERT_EQ(Run("tiles two.ft1 -o over.png --count 1 --width 0x2 --height 1").status, kOk);
  const PixmapPtr header = ReadPicture("header.png");
  const PixmapPtr over = ReadPicture("over.png");
  ASSERT_TRUE(header && over);
  EXPECT_EQ(header->Width(), 16);  // the two tiles side by side
  EXPECT_EQ(header->Height(), 2);
  EXPECT_EQ(over->Width(), 16);
  EXPECT_EQ(over->Height(), 1);
  // The second group of five bytes is row 1 of the first tile under the header's reading, and the
  // right half of row 0 here. Its plane byte 02 sets the second lowest bit, pixel 6 of the group,
  // which is x = 8 + 6 = 14.
  EXPECT_EQ(over->ReadPixel(7, 0), 0xFF0000AAu);   // first group: plane 0 = 01
  EXPECT_EQ(over->ReadPixel(14, 0), 0xFF0000AAu);  // second group, read from the next 5 bytes: 02
  EXPECT_EQ(over->ReadPixel(15, 0), 0xFF000000u);
}

// A PNG in palette colours, through encode-tiles and back through tiles.
TEST_F(FenxtoolTest, EncodeTilesAndTilesRoundTrip) {
  // The sixteen colours in index order, since bit p of an index comes from plane p. They have to
  // match the tool's palette exactly: encode-tiles refuses any other colour unless --nearest is
  // given.
  const uint32_t palette[16] = {0xFF000000, 0xFF0000AA, 0xFF00AA00, 0xFF00AAAA, 0xFFAA0000, 0xFFAA00AA,
                                0xFFAA5500, 0xFFAAAAAA, 0xFF555555, 0xFF5555FF, 0xFF55FF55, 0xFF55FFFF,
                                0xFFFF5555, 0xFFFF55FF, 0xFFFFFF55, 0xFFFFFFFF};
  PixmapPtr picture = CreatePixmap(16, 6);  // two tiles of 2 groups by 3 rows
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 16; ++x) {
      // 7 and 16 share no factor, so the 16 pixels of a row show each palette index once, and the
      // 3 per row shifts the sequence. The four planes thus all carry changing bits.
      uint32_t argb = palette[(x * 7 + y * 3) % 16];
      if ((x + y) % 5 == 0) argb &= 0x00FFFFFF;  // transparent pixels keep their colour
      picture->WritePixel(x, y, argb);
    }
  }
  Write("in.png", EncodePng(*picture));
  const RunResult encoded = Run("encode-tiles in.png out.ft1 --masked --tile-height 3");
  ASSERT_EQ(encoded.status, kOk) << encoded.err;
  const std::vector<uint8_t> file = Read("out.ft1");
  // Three header bytes, then 2 tiles of 3 rows with 2 groups of 5 bytes each: 3 + 60 = 63.
  ASSERT_EQ(file.size(), 3u + 2 * 3 * 2 * 5);
  EXPECT_EQ(ToHex({file[0], file[1], file[2]}), "02 02 03");

  // One column stacks the tiles as in the source picture. By default the two tiles would stand
  // side by side, 32 by 3, and the comparison pixel by pixel would not apply.
  ASSERT_EQ(Run("tiles out.ft1 -o back.png --masked --columns 1").status, kOk);
  const PixmapPtr back = ReadPicture("back.png");
  ASSERT_TRUE(back);
  ASSERT_EQ(back->Width(), 16);
  ASSERT_EQ(back->Height(), 6);
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 16; ++x) EXPECT_EQ(back->ReadPixel(x, y), picture->ReadPixel(x, y)) << x << "," << y;
  }

  // And the tile file back through encode-tiles gives the same bytes.
  ASSERT_EQ(Run("encode-tiles back.png again.ft1 --masked --tile-height 3").status, kOk);
  EXPECT_EQ(Read("again.ft1"), file);

  // Without --masked every mask bit is 1; without --tile-height the picture is one tile.
  ASSERT_EQ(Run("encode-tiles in.png whole.ft1").status, kOk);
  // The fourth byte is the mask of the first group. Pixel (0, 0) is transparent in the source, so
  // FF shows that its transparency was not carried over. The height byte 06 is the full height of
  // the picture.
  const std::vector<uint8_t> whole = Read("whole.ft1");
  EXPECT_EQ(ToHex({whole[0], whole[1], whole[2], whole[3]}), "01 02 06 FF");
}

TEST_F(FenxtoolTest, EncodeTilesRefusesWhatATileFileCannotHold) {
  // Only one pixel is painted, and the message below counts exactly one. The untouched pixels of a
  // new pixmap therefore have a colour that the palette contains.
  PixmapPtr off_palette = CreatePixmap(8, 2);
  off_palette->WritePixel(3, 1, 0xFF123456);
  Write("colour.png", EncodePng(*off_palette));
  Write("narrow.png", EncodePng(*CreatePixmap(12, 2)));
  Write("tall.png", EncodePng(*CreatePixmap(8, 256)));
  Write("notpng.png", Hex("01 02 03"));
  const struct {
    std::string args;
    std::string message;
  } cases[] = {
      {"encode-tiles colour.png out.ft1",
       "fenxtool: colour.png: 1 pixel has a colour not in the palette: (3, 1) #123456 (--nearest maps"},
      {"encode-tiles narrow.png out.ft1", "fenxtool: narrow.png: the picture is 12 pixels wide, not a multiple of 8"},
      {"encode-tiles tall.png out.ft1", "fenxtool: tall.png: the tile height 256 is above 255"},
      {"encode-tiles tall.png out.ft1 --tile-height 3", "fenxtool: tall.png: the picture's height 256 is not"},
      {"encode-tiles notpng.png out.ft1", "fenxtool: notpng.png: is not a readable PNG"},
  };
  for (const auto& c : cases) {
    const RunResult r = Run(c.args);
    EXPECT_EQ(r.status, kBadInput) << c.args;
    // Only the start of the message is fixed here; several entries stop in the middle of a
    // sentence. The file name and the cause have to match.
    EXPECT_EQ(r.err.rfind(c.message, 0), 0u) << r.err;
    EXPECT_FALSE(Exists("out.ft1"));
  }
  // The same picture passes once it is split into two tiles of 128 rows, so the refusal was about
  // the height of a single tile, which must fit in one header byte.
  EXPECT_EQ(Run("encode-tiles tall.png out.ft1 --tile-height 0x80").status, kOk);
}

// A tile file of count tiles of groups by height with varied planes; every mask byte FF, or varied
// too when masked.
std::vector<uint8_t> VariedTileFile(int count, int groups, int height, bool masked) {
  // The seed comes from the dimensions, so equal arguments give equal bytes and a test can build
  // its expected file again. The C++ standard fixes the sequence of mt19937, which makes the data
  // the same on each platform.
  std::mt19937 random(static_cast<unsigned>(count * 1000 + groups * 100 + height));
  std::vector<uint8_t> data;
  for (int i = 0; i < count * groups * height; ++i) {
    data.push_back(masked ? static_cast<uint8_t>(random()) : 0xFF);
    for (int p = 0; p < 4; ++p) data.push_back(static_cast<uint8_t>(random()));
  }
  // Count, groups and height are each stored in one byte and have to be at most 255. A larger
  // value would be cut in the header while the data above was still made for the full number.
  return test::TileFileBytes(static_cast<uint8_t>(count), static_cast<uint8_t>(groups), static_cast<uint8_t>(height), data);
}

// The same picture with its PNG text entries gone, as many image editors save it.
std::vector<uint8_t> WithoutText(const std::vector<uint8_t>& png) {
  const PixmapPtr picture = DecodePng(png.data(), png.size());
  // Decoding keeps just the pixels, so writing them again drops the text entries. A picture that
  // cannot be decoded becomes an empty file, which encode-tiles then rejects as unreadable, so the
  // test fails there and not on a null pointer.
  return picture ? EncodePng(*picture) : std::vector<uint8_t>{};
}

// tiles records the tile height and --masked in its PNG, and encode-tiles takes them from there.
TEST_F(FenxtoolTest, TilesToEncodeTilesGivesTheSameFileWithoutRepeatingOptions) {
  const struct {
    std::string tiles;  // options of tiles
    std::vector<uint8_t> file;
  } cases[] = {
      {"", VariedTileFile(3, 2, 8, false)},          // tiles of 16 by 8: the height is the record's
      {"--masked", VariedTileFile(2, 1, 16, true)},  // a mask with holes: masked is the record's
      {"--masked", VariedTileFile(1, 3, 5, true)},
  };
  for (const auto& c : cases) {
    Write("in.ft1", c.file);
    ASSERT_EQ(Run("tiles in.ft1 -o strip.png " + c.tiles).status, kOk);
    const RunResult r = Run("encode-tiles strip.png out.ft1");
    ASSERT_EQ(r.status, kOk) << r.err;
    // An empty standard error matters as much as the bytes: it shows that the layout came from the
    // record, since reading a picture without one can produce a note.
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(ToHex(Read("out.ft1")), ToHex(c.file)) << c.tiles;
  }

  // Options given win over the record: here a height of 24 (one tile) and no mask.
  Write("in.ft1", VariedTileFile(3, 2, 8, true));
  ASSERT_EQ(Run("tiles in.ft1 -o strip.png --masked --columns 1").status, kOk);
  const RunResult over = Run("encode-tiles strip.png out.ft1 --tile-height 24 --no-masked");
  ASSERT_EQ(over.status, kOk) << over.err;
  const std::vector<uint8_t> file = Read("out.ft1");
  // One tile, two groups, height 0x18 = 24, and a first mask byte of FF although the source file
  // had a varied mask. The height is that of the stacked strip, 3 tiles * 8 rows.
  EXPECT_EQ(ToHex({file[0], file[1], file[2], file[3]}), "01 02 18 FF");
  // Without the mask the transparent pixels cannot stay so, and that is said.
  EXPECT_NE(over.err.find("fenxtool: strip.png: warning: "), std::string::npos) << over.err;
  EXPECT_NE(over.err.find(" transparent; without --masked every pixel of the tile file is opaque, so the "
                          "transparency is dropped\n"),
            std::string::npos)
      << over.err;
}

// A record that is no tile height is quoted in one line, cut and with its controls escaped.
TEST_F(FenxtoolTest, ARecordedTileHeightThatIsNoneIsQuotedCutAndEscaped) {
  Write("in.ft1", VariedTileFile(2, 2, 16, false));
  ASSERT_EQ(Run("tiles in.ft1 -o strip.png").status, kOk);
  // The hex escape ends at "[", which is no hex digit. The readable part is 36 bytes long: 2 for
  // "16", 1 for the line break, 29 for the text up to its last blank and 4 from the escape byte
  // on. With the filler the record has 100036 bytes, the number the message reports.
  const std::string forged = "16\nfenxtool: forged second line \x1b[2J" + std::string(100000, 'x');
  Write("edited.png", WithPngText(WithoutText(Read("strip.png")), {{"fenx:tile-height", forged}}));
  const RunResult r = Run("encode-tiles edited.png out.ft1");
  ASSERT_EQ(r.status, kOk) << r.err.substr(0, 1000);
  // Cuts the output after its first line break. If the record's own line break were printed raw,
  // the first line would end right after 16 and the comparison would fail. The quote keeps 80
  // bytes of the record, so 80 - 36 = 44 filler characters follow.
  EXPECT_EQ(r.err.substr(0, r.err.find('\n') + 1),
            "fenxtool: edited.png: warning: the recorded tile height \"16\\nfenxtool: forged second line \\x1B[2J" +
                std::string(80 - 36, 'x') + "...\" (100036 bytes) is not 1 to 255; it is not used\n");
}

TEST_F(FenxtoolTest, AStripWithoutItsRecordIsReadAsTilesOf16By16WithANote) {
  const std::vector<uint8_t> tiles16 = VariedTileFile(2, 2, 16, false);
  Write("in.ft1", tiles16);
  ASSERT_EQ(Run("tiles in.ft1 -o strip.png").status, kOk);
  // The pixels stay the same and only the text entries go, so any difference in the result comes
  // from the lost record.
  Write("edited.png", WithoutText(Read("strip.png")));
  const RunResult r = Run("encode-tiles edited.png out.ft1");
  ASSERT_EQ(r.status, kOk) << r.err;
  EXPECT_EQ(r.err, "fenxtool: edited.png: note: no tile layout recorded in the picture: read as tiles of 16 by 16 "
                   "pixels, 2 across, row by row (--columns and --tile-height to choose)\n");
  EXPECT_EQ(ToHex(Read("out.ft1")), ToHex(tiles16));

  // A width or height that 16 does not divide is one tile, as before, without a note.
  const std::vector<uint8_t> tiles8 = VariedTileFile(3, 2, 8, false);
  Write("in.ft1", tiles8);
  ASSERT_EQ(Run("tiles in.ft1 -o strip.png").status, kOk);
  Write("edited.png", WithoutText(Read("strip.png")));
  const RunResult one = Run("encode-tiles edited.png out.ft1");
  ASSERT_EQ(one.status, kOk) << one.err;
  EXPECT_EQ(one.err, "");
  // Three tiles of 16 by 8 side by side make a picture of 48 by 8. Since 16 does not divide 8, it
  // becomes one tile of 6 groups by 8 rows, the same pixels cut differently.
  EXPECT_EQ(ToHex({Read("out.ft1")[0], Read("out.ft1")[1], Read("out.ft1")[2]}), "01 06 08");
}

// tiles lays the tiles out in columns, 8 by default, the cells past the last one showing the "no
// tile" pattern; encode-tiles takes the layout from the PNG's record, or without a record reads a
// PNG of 16-pixel cells row by row and leaves out the "no tile" cells at its end.
TEST_F(FenxtoolTest, TilesLaysOutASheetThatEncodeTilesReadsBack) {
  // 34 tiles leave spare cells in most layouts: 8 columns need 5 rows, so 40 cells with 6 spare,
  // and 5 columns need 7 rows with 1 spare. The sheet sizes below follow from this, such as 8 * 16
  // = 128 by 5 * 16 = 80.
  const std::vector<uint8_t> game = VariedTileFile(34, 2, 16, false);  // a BACK0 of the game's shape
  const struct {
    std::string tiles;  // options of tiles
    int width, height;  // of the sheet
    std::string edit;   // "strip": the record removed; "" as written
    std::string err;    // what encode-tiles says
  } cases[] = {
      {"", 128, 80, "", ""},
      {"--columns 5", 80, 112, "", ""},
      {"--columns 1", 16, 544, "", ""},
      {"--columns 255", 34 * 16, 16, "", ""},  // no more columns than tiles
      {"", 128, 80, "strip",
       "fenxtool: edited.png: note: no tile layout recorded in the picture: read as tiles of 16 by 16 pixels, 8 "
       "across, row by row (--columns and --tile-height to choose)\n"
       "fenxtool: edited.png: note: the last 6 cells show the \"no tile\" pattern: left out\n"},
  };
  Write("in.ft1", game);
  for (const auto& c : cases) {
    ASSERT_EQ(Run("tiles in.ft1 -o sheet.png " + c.tiles).status, kOk) << c.tiles;
    const PixmapPtr sheet = ReadPicture("sheet.png");
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->Width(), c.width) << c.tiles;
    EXPECT_EQ(sheet->Height(), c.height) << c.tiles;
    Write("edited.png", c.edit == "strip" ? WithoutText(Read("sheet.png")) : Read("sheet.png"));
    const RunResult r = Run("encode-tiles edited.png out.ft1");
    ASSERT_EQ(r.status, kOk) << r.err;
    EXPECT_EQ(r.err, c.err) << c.tiles;
    // The spare cells must not turn into tiles. Otherwise the count byte and the length of the
    // file would differ from the original.
    EXPECT_EQ(Read("out.ft1"), game) << c.tiles;
  }

  // Tile 9 of 8 across is the second row's second cell; the last row's cells past tile 33 show the
  // pattern: grey checks crossed by a red X.
  ASSERT_EQ(Run("tiles in.ft1 -o sheet.png --columns 1").status, kOk);
  // This sheet is loaded before the next command writes over the same file. In one column tile n
  // starts at y = 16 * n, which makes the strip a simple reference for finding a tile in the wider
  // sheet.
  const PixmapPtr strip = ReadPicture("sheet.png");
  ASSERT_EQ(Run("tiles in.ft1 -o sheet.png").status, kOk);
  const PixmapPtr sheet = ReadPicture("sheet.png");
  ASSERT_TRUE(strip && sheet);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) ASSERT_EQ(sheet->ReadPixel(16 + x, 16 + y), strip->ReadPixel(x, 9 * 16 + y));
  }
  // Column 2 of row 4 is cell 4 * 8 + 2 = 34, the first one past the last tile, number 33.
  EXPECT_EQ(sheet->ReadPixel(2 * 16 + 0, 4 * 16 + 0), 0xFFFF5555u);  // the X's corner
  EXPECT_EQ(sheet->ReadPixel(2 * 16 + 1, 4 * 16 + 0), 0xFF555555u);
  EXPECT_EQ(sheet->ReadPixel(2 * 16 + 5, 4 * 16 + 0), 0xFFAAAAAAu);

  // Tiles of another shape: 3 tiles of 24 by 5, masked, side by side.
  const std::vector<uint8_t> odd = VariedTileFile(3, 3, 5, true);
  Write("odd.ft1", odd);
  ASSERT_EQ(Run("tiles odd.ft1 -o odd.png --masked --columns 2").status, kOk);
  const PixmapPtr odd_sheet = ReadPicture("odd.png");
  ASSERT_TRUE(odd_sheet);
  // Two columns of 24 pixels are 48 wide, and three tiles need two rows of 5, which leaves the
  // fourth cell spare. The round trip below must drop that cell without a message, as the record
  // gives the number of tiles.
  EXPECT_EQ(odd_sheet->Width(), 48);
  EXPECT_EQ(odd_sheet->Height(), 10);
  const RunResult odd_back = Run("encode-tiles odd.png odd-back.ft1");
  ASSERT_EQ(odd_back.status, kOk) << odd_back.err;
  EXPECT_EQ(odd_back.err, "");
  EXPECT_EQ(Read("odd-back.ft1"), odd);
}

TEST_F(FenxtoolTest, EncodeTilesTakesTheSheetsOptionsAndSaysWhatItLeavesOut) {
  Write("in.ft1", VariedTileFile(10, 2, 16, false));
  ASSERT_EQ(Run("tiles in.ft1 -o sheet.png --columns 4").status, kOk);  // 4 by 3 cells, 2 past the tiles
  const PixmapPtr sheet = ReadPicture("sheet.png");
  ASSERT_TRUE(sheet);

  // Drawn on past the recorded tiles: left out, with a warning; the file is the 10 tiles.
  PixmapPtr drawn = CreatePixmap(sheet->Width(), sheet->Height());
  for (int y = 0; y < sheet->Height(); ++y) {
    for (int x = 0; x < sheet->Width(); ++x) drawn->WritePixel(x, y, sheet->ReadPixel(x, y));
  }
  // Column 3 of row 2 is cell 11, the last of the 12. Cell 10, the other spare one, keeps its
  // pattern, so exactly one cell counts as drawn on.
  drawn->WritePixel(3 * 16 + 2, 2 * 16 + 7, 0xFF000000);
  // Encoding the pixels anew loses the text entries, so they are copied over from the original
  // sheet. Without them the picture would be read as one that has no record, which is the next
  // case.
  Write("drawn.png", WithPngText(EncodePng(*drawn), ReadPngText(Read("sheet.png").data(), Read("sheet.png").size())));
  const RunResult past = Run("encode-tiles drawn.png out.ft1");
  ASSERT_EQ(past.status, kOk) << past.err;
  EXPECT_EQ(past.err, "fenxtool: drawn.png: warning: 1 cell past the 10 tiles the picture records is drawn on; left "
                      "out (a tile file holds the tiles the picture records)\n");
  EXPECT_EQ(Read("out.ft1"), Read("in.ft1"));

  // Without the record, that cell is a tile; --columns and --tile-height choose another reading.
  Write("bare.png", WithoutText(Read("drawn.png")));
  const RunResult bare = Run("encode-tiles bare.png out.ft1");
  ASSERT_EQ(bare.status, kOk) << bare.err;
  // Twelve tiles (0C) of 16 by 16. Pattern cells are left out only at the end of the sheet, and
  // cell 11 is drawn on, so cell 10 before it is kept too and becomes a tile showing the pattern.
  EXPECT_EQ(ToHex({Read("out.ft1")[0], Read("out.ft1")[1], Read("out.ft1")[2]}), "0C 02 10");
  // The picture is 64 by 48. Two columns give tiles 32 pixels wide, 4 groups, and a height of 8
  // gives 6 rows, so 12 tiles again but of another shape.
  ASSERT_EQ(Run("encode-tiles bare.png out.ft1 --columns 2 --tile-height 8").status, kOk);
  EXPECT_EQ(ToHex({Read("out.ft1")[0], Read("out.ft1")[1], Read("out.ft1")[2]}), "0C 04 08");
  ASSERT_EQ(Run("encode-tiles bare.png out.ft1 --columns 1").status, kOk);  // tiles of 64 by 16
  EXPECT_EQ(ToHex({Read("out.ft1")[0], Read("out.ft1")[1], Read("out.ft1")[2]}), "03 08 10");

  // An off-palette pixel is named where it is in the sheet, not in the strip the tiles become.
  drawn->WritePixel(1 * 16 + 4, 2 * 16 + 3, 0xFF123456);  // tile 9
  Write("off.png", WithPngText(EncodePng(*drawn), ReadPngText(Read("sheet.png").data(), Read("sheet.png").size())));

  // 32 pixels divide evenly into 4 columns of 8, so the width is fine and the refusal below
  // concerns the missing tile height alone.
  PixmapPtr blank = CreatePixmap(32, 12);
  for (int y = 0; y < 12; ++y) {
    for (int x = 0; x < 32; ++x) blank->WritePixel(x, y, 0xFF555555);
  }
  Write("grey.png", EncodePng(*blank));
  const struct {
    std::string args;
    std::string message;
  } refused[] = {
      {"encode-tiles off.png x.ft1", "fenxtool: off.png: 1 pixel has a colour not in the palette: (20, 35) #123456"},
      {"encode-tiles sheet.png x.ft1 --columns 3",
       "fenxtool: sheet.png: the picture is 64 pixels wide: 3 columns of tiles need a width that is a multiple of 24"},
      {"encode-tiles grey.png x.ft1 --columns 4",
       "fenxtool: grey.png: --columns needs a tile height: the picture records none and its height 12 is no multiple "
       "of 16 (--tile-height to choose)"},
      {"encode-tiles drawn.png x.ft1 --tile-height 5",
       "fenxtool: drawn.png: the picture's height 48 is not a multiple of the tile height 5 (--tile-height to choose)"},
  };
  for (const auto& c : refused) {
    const RunResult r = Run(c.args);
    EXPECT_EQ(r.status, kBadInput) << c.args;
    // The text may stand anywhere in standard error, so another line in front of it does not break
    // the case.
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_FALSE(Exists("x.ft1"));
  }
}

TEST_F(FenxtoolTest, EncodeTilesNamesOffPaletteColoursOrMapsThemToTheNearest) {
  PixmapPtr picture = CreatePixmap(8, 2);
  for (int x = 0; x < 8; ++x) picture->WritePixel(x, 0, 0xFF000000);
  for (int x = 0; x < 8; ++x) picture->WritePixel(x, 1, 0xFFFFFFFF);
  // Six pixels off the palette: near blue (index 1), halfway between black and blue (a tie: black),
  // near light red (12, with its alpha kept), and three near white.
  picture->WritePixel(1, 0, 0xFF0000A0);
  // Blue 0x55 is 85 away from black and 85 away from 0xAA, an exact tie. The result expected below
  // is black, so this pixel pins which of two equally near colours wins.
  picture->WritePixel(2, 0, 0xFF000055);
  picture->WritePixel(5, 0, 0x80F05050);
  for (int x : {0, 4, 7}) picture->WritePixel(x, 1, 0xFFFAFAFA);
  Write("in.png", EncodePng(*picture));

  // A refusal counts six pixels but lists the first four, row by row, and sums up the rest. The
  // list goes by pixel and not by colour: the three pixels of FAFAFA are one named entry and the
  // two that remain.
  const RunResult refused = Run("encode-tiles in.png out.ft1 --masked");
  EXPECT_EQ(refused.status, kBadInput);
  EXPECT_EQ(refused.err, "fenxtool: in.png: 6 pixels have colours not in the palette: (1, 0) #0000A0, "
                         "(2, 0) #000055, (5, 0) #F05050, (0, 1) #FAFAFA and 2 more (--nearest maps them to the "
                         "nearest palette colour)\n");
  EXPECT_FALSE(Exists("out.ft1"));

  const RunResult mapped = Run("encode-tiles in.png out.ft1 --masked --nearest");
  ASSERT_EQ(mapped.status, kOk) << mapped.err;
  // The replacement succeeds but is still announced, with the same count that the refusal gave.
  EXPECT_EQ(mapped.err, "fenxtool: in.png: note: --nearest gave 6 pixels the nearest palette colour\n");
  ASSERT_EQ(Run("tiles out.ft1 -o back.png --masked --columns 1").status, kOk);
  const PixmapPtr back = ReadPicture("back.png");
  ASSERT_TRUE(back);
  EXPECT_EQ(back->ReadPixel(1, 0), 0xFF0000AAu);
  EXPECT_EQ(back->ReadPixel(2, 0), 0xFF000000u);
  EXPECT_EQ(back->ReadPixel(5, 0), 0xFFFF5555u);  // alpha 0x80 is opaque by the mask rule
  EXPECT_EQ(back->ReadPixel(4, 1), 0xFFFFFFFFu);
  EXPECT_EQ(back->ReadPixel(3, 0), 0xFF000000u);  // in the palette: unchanged
}

// The eight tile files of a level, each one tile of 16 by 16 (163 bytes), with BACK2 cut to 100 bytes.
void WriteShortLevelSet(const std::filesystem::path& dir) {
  std::filesystem::create_directories(dir);
  test::WriteFileBytes(dir / "L.FT1", LevelBytes({{0, 0x0001}, {1, 0x0C01}}));  // BACK0 and BACK2, frame 0
  for (const char* name : {"BACK0", "BACK1", "BACK2", "BACK3", "SOLID0", "SOLID1", "SOLID2", "SOLID3"}) {
    std::vector<uint8_t> bytes = VariedTileFile(1, 2, 16, false);
    // Cutting from the end leaves the header in place. The file still promises one tile of 16 by
    // 16, which is how the expected 163 bytes are known, but holds only 97 of its 160 data bytes.
    if (std::string(name) == "BACK2") bytes.resize(100);
    test::WriteFileBytes(dir / (std::string(name) + ".FT1"), bytes);
  }
}

TEST_F(FenxtoolTest, ShortTileDataIsAWarningNamingTheFileAndWhatIsPresent) {
  WriteShortLevelSet(dir_.path() / "set");
  const std::string warning = "fenxtool: set/BACK2.FT1: warning: 100 of 163 bytes present; the rest drawn as zeros\n";
  for (const std::string args : {"tiles set/BACK2.FT1 -o t.png", "info set/L.FT1", "info --json set/L.FT1",
                                 "render set/L.FT1 -o r.png --objects none", "render set -o rd/ --objects none",
                                 "tmx set/L.FT1 -o tm --objects none"}) {
    const RunResult r = Run(args);
    EXPECT_EQ(r.status, kOk) << args << ": " << r.err;
    const size_t at = r.err.find(warning);
    EXPECT_NE(at, std::string::npos) << args << ": " << r.err;
    // A second search that starts just behind the first match has to fail. A command may look at
    // the file more than once, yet must warn a single time.
    EXPECT_EQ(r.err.find(warning, at + 1), std::string::npos) << "once: " << r.err;
    EXPECT_EQ(r.err.find("BACK0"), std::string::npos) << "only the short file: " << r.err;
  }

  // Entry 2 is the third tile file, after BACK0 and BACK1. The JSON gives the present and the
  // expected size separately, so a consumer can spot a short file without parsing the warning.
  const nlohmann::json json = nlohmann::json::parse(Run("info --json set/L.FT1").out);
  EXPECT_EQ(json["tile_files"][2]["file"], "BACK2.FT1");
  EXPECT_EQ(json["tile_files"][2]["bytes"], 100);
  EXPECT_EQ(json["tile_files"][2]["bytes_expected"], 163);
  EXPECT_EQ(json["tile_files"][2]["frames"], 1);  // the tile is there, drawn as zeros where data is missing
  EXPECT_EQ(json["tile_files"][0]["bytes"], 163);
  EXPECT_EQ(json["tile_files"][0]["bytes_expected"], 163);
  EXPECT_NE(Run("info set/L.FT1").out.find("BACK2.FT1        1  1 frame; 100 of 163 bytes present, the rest drawn as zeros"),
            std::string::npos);

  // Read with more tiles than the file holds, a whole file is short too.
  const RunResult more = Run("tiles set/BACK0.FT1 -o t.png --count 2");
  EXPECT_EQ(more.status, kOk);
  EXPECT_EQ(more.err, "fenxtool: set/BACK0.FT1: warning: 163 of 323 bytes present; the rest drawn as zeros\n");
  const RunResult whole = Run("tiles set/BACK0.FT1 -o t.png");
  EXPECT_EQ(whole.err, "");
}

// --- the demo set -------------------------------------------------------------------------------

TEST_F(FenxtoolTest, DemoSaysWhatItWrote) {
  const char s = test::FenxtoolSeparator();
  const RunResult r = Run("demo made/here");
  EXPECT_EQ(r.status, kOk) << r.err;
  // Starting from a std::string makes + s append a character. Added to a bare literal, the char
  // would move the pointer instead. The separator is taken from a helper because the message is
  // expected to use the one of the tool's own platform.
  EXPECT_EQ(r.out, std::string("wrote made") + s + "here" + s +
                       "DEMO.FT1 and its 8 tile files (BACK0.FT1 to SOLID3.FT1) beside it\n");
  EXPECT_EQ(r.err, "");
  // Eight tile files and the level. The folder did not exist before, and neither did its parent,
  // so both were made by the command.
  EXPECT_EQ(Files("made/here").size(), 9u);
}

TEST_F(FenxtoolTest, DemoReplacesNoFileOfOtherContentWithoutForce) {
  // An untouched copy of the set, kept as the reference for what --force must restore in the other
  // folder.
  ASSERT_EQ(Run("demo fresh").status, kOk);
  ASSERT_EQ(Run("demo game").status, kOk);
  EXPECT_EQ(Run("demo game").status, kOk) << "files of the same content are no overwrite";

  // Two of the nine files are changed, and the message has to list exactly these two, the level
  // first. The files that still match are not mentioned.
  Write("game/BACK0.FT1", Hex("01 02 03"));
  Write("game/DEMO.FT1", Hex("AA"));
  const std::vector<std::string> before = Files("game");
  const RunResult refused = Run("demo game");
  EXPECT_EQ(refused.status, kBadInput);
  EXPECT_EQ(refused.err, "fenxtool: game: writing the demo level set would overwrite DEMO.FT1, BACK0.FT1; nothing "
                         "was written (--force replaces them)\n");
  // The refusal has to come before the first write. Replacing files one at a time until a conflict
  // turned up would leave a set that is half old and half new.
  EXPECT_EQ(Read("game/BACK0.FT1"), Hex("01 02 03"));
  EXPECT_EQ(Read("game/DEMO.FT1"), Hex("AA"));
  EXPECT_EQ(Files("game"), before) << "no temporary files left";

  const RunResult forced = Run("demo game --force");
  EXPECT_EQ(forced.status, kOk) << forced.err;
  EXPECT_EQ(Read("game/BACK0.FT1"), Read("fresh/BACK0.FT1"));
  EXPECT_EQ(Read("game/DEMO.FT1"), Read("fresh/DEMO.FT1"));
}

// --- writes into a level set ---------------------------------------------------------------------

// A level is never written under a tile file's name (in any letter case and with any extension,
// whether or not the file is there), nor a tile file over a file of a level's size, without
// --force: exit 1, the file named, nothing written. With --force the write is done.
TEST_F(FenxtoolTest, WritesThatWouldHitTheWrongFileOfALevelSetAreRefusedWithoutForce) {
  // Three steps prepare the inputs: a level set to write into, a map that import can turn back
  // into a level, and a picture that encode-tiles can turn back into a tile file. The cases mean
  // nothing if one of them fails, hence the assertions.
  ASSERT_EQ(Run("demo game").status, kOk);
  ASSERT_EQ(Run("tmx game/DEMO.FT1 -o map --objects none").status, kOk);
  ASSERT_EQ(Run("tiles game/BACK0.FT1 -o back0.png").status, kOk);
  const std::string import = "import map/DEMO_FT1.tmx ";
  const std::string overwrite = "; nothing was written (--force replaces it)\n";
  const std::string named = "), which the viewer loads as tiles; nothing was written (--force writes it)\n";
  const struct {
    std::string args;
    std::string target;  // the file the write would hit
    std::string err;
  } cases[] = {
      {import + "-o game/BACK3.FT1", "game/BACK3.FT1",
       "fenxtool: game/BACK3.FT1: writing a level there would overwrite the tile file BACK3.FT1" + overwrite},
      {import + "-o game/solid2.ft2", "game/solid2.ft2",
       "fenxtool: game/solid2.ft2: writing a level there would give it a tile file's name (solid2.ft2" + named},
      {import + "-o other/Back0.FT3", "other/Back0.FT3",
       "fenxtool: other/Back0.FT3: writing a level there would give it a tile file's name (Back0.FT3" + named},
      {"encode-tiles back0.png -o game/DEMO.FT1", "game/DEMO.FT1",
       "fenxtool: game/DEMO.FT1: writing the tile file would overwrite a file of 23040 bytes, a level's size" +
           overwrite},
      {"encode-tiles back0.png game/DEMO.FT1", "game/DEMO.FT1",
       "fenxtool: game/DEMO.FT1: writing the tile file would overwrite a file of 23040 bytes, a level's size" +
           overwrite},
  };
  std::filesystem::create_directory(dir_.path() / "other");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    const bool existed = Exists(c.target);
    // An absent target counts as an empty list of bytes. The check after the forced run, that the
    // content has changed, then works for new files as well as for replaced ones.
    const std::vector<uint8_t> before = existed ? Read(c.target) : std::vector<uint8_t>{};
    // Listed anew for each case, because a forced run can leave a new file in the folder, as the
    // one for solid2.ft2 does.
    const std::vector<std::string> files = Files("game");
    const RunResult refused = Run(c.args);
    EXPECT_EQ(refused.status, kBadInput);
    EXPECT_EQ(refused.err, c.err);
    EXPECT_EQ(Exists(c.target), existed);
    if (existed) EXPECT_EQ(Read(c.target), before);
    EXPECT_EQ(Files("game"), files) << "nothing written, no temporary file left";

    // The same command with --force must succeed, which shows that the name or size of the target
    // was the sole obstacle.
    const RunResult forced = Run(c.args + " --force");
    EXPECT_EQ(forced.status, kOk) << forced.err;
    ASSERT_TRUE(Exists(c.target));
    EXPECT_NE(Read(c.target), before);
    // Two cases in a row aim at game/DEMO.FT1 and depend on its size of 23040 bytes. Without this
    // step the second would meet the tile file left by the first and would not be refused.
    if (existed) test::WriteFileBytes(dir_.path() / c.target, before);  // the set as it was, for the next
  }

  // Names and sizes that are none of those are written as before: a level beside its tile files and
  // to standard output, a tile file over a tile file.
  const std::string others[] = {import + "-o game/BACK4.FT1", import + "-o game/BACK0.FT1.bak", import + "-o -",
                                "encode-tiles back0.png -o game/BACK0.FT1"};
  // Near misses that must pass: BACK4 is not among the eight tile names, .bak after the extension
  // makes it another name, "-" is no file at all, and a tile file may replace one of its own kind.
  for (const std::string& args : others) {
    SCOPED_TRACE(args);
    const RunResult r = Run(args, "", "stdout.bin");
    EXPECT_EQ(r.status, kOk) << r.err;
    EXPECT_EQ(r.err.find("nothing was written"), std::string::npos) << r.err;
  }
}

// A link whose own name is a level's does not hide the tile file it points to.
TEST_F(FenxtoolTest, ALevelIsNotWrittenThroughALinkToATileFileWithoutForce) {
  ASSERT_EQ(Run("demo game").status, kOk);
  ASSERT_EQ(Run("tmx game/DEMO.FT1 -o map --objects none").status, kOk);
  // The target is relative, so it is resolved from the folder that holds the link, game, and not
  // from the folder the test runs in.
  std::filesystem::create_symlink("BACK1.FT1", dir_.path() / "game" / "LINK.FT1");
  const std::vector<uint8_t> before = Read("game/BACK1.FT1");
  const RunResult refused = Run("import map/DEMO_FT1.tmx -o game/LINK.FT1");
  EXPECT_EQ(refused.status, kBadInput);
  EXPECT_EQ(refused.err, "fenxtool: game/LINK.FT1: writing a level there would overwrite the tile file BACK1.FT1; "
                         "nothing was written (--force replaces it)\n");
  EXPECT_EQ(Read("game/BACK1.FT1"), before);
  EXPECT_EQ(Run("import map/DEMO_FT1.tmx -o game/LINK.FT1 --force").status, kOk);
  EXPECT_TRUE(std::filesystem::is_symlink(dir_.path() / "game" / "LINK.FT1"));
  // The forced write went to the file behind the link and left the link itself in place. Equality
  // with DEMO.FT1 also shows that a level exported by tmx and imported again keeps its bytes.
  EXPECT_EQ(Read("game/BACK1.FT1"), Read("game/DEMO.FT1"));
}

// --- decoders ----------------------------------------------------------------------------------

struct DecodeCase {
  // Becomes the suffix of the test's name, so it has to be unique in the suite and made of letters
  // and digits, as GoogleTest requires.
  std::string name;
  std::string args;  // after "decode", before "in.bin -o out.png"
  std::vector<uint8_t> input;
  int width;
  int height;
  // A sample and not the whole picture: the few positions that tell a right decoding from a likely
  // wrong one, such as both sides of a mask edge.
  std::vector<std::pair<std::pair<int, int>, uint32_t>> pixels;  // (x, y) -> ARGB
};

// GoogleTest would otherwise print the raw bytes of the struct for a failed case, which says
// nothing about which one it was.
void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }

class FenxtoolDecodeTest : public FenxtoolTest, public testing::WithParamInterface<DecodeCase> {};

// Success also means an empty standard error, so a case whose input is too short cannot pass
// through its sampled pixels alone.
TEST_P(FenxtoolDecodeTest, WritesThePicture) {
  const DecodeCase& c = GetParam();
  Write("in.bin", c.input);
  const RunResult r = Run("decode " + c.args + " in.bin -o out.png");
  ASSERT_EQ(r.status, kOk) << r.err;
  EXPECT_EQ(r.err, "");
  const PixmapPtr picture = ReadPicture("out.png");
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->Width(), c.width);
  EXPECT_EQ(picture->Height(), c.height);
  for (const auto& [at, argb] : c.pixels) {
    EXPECT_EQ(picture->ReadPixel(at.first, at.second), argb) << at.first << "," << at.second;
  }
}

// Copies the parts in the order given, so a case can mix hex text with long filler. Empty parts
// add nothing.
std::vector<uint8_t> Concat(std::initializer_list<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// In the small planar-screen case the planes lie 193 bytes apart, one byte of picture and 192 of
// filler, and the filler EE would show up as wrong colours if the gap were misjudged. At the
// default 320 by 200 a plane has 8000 bytes, so the input needs 3 * 8192 + 8000 = 32576. The
// run-length case packs the same layout: 7F is a run of 127 + 3 = 130 and 3B one of 59 + 3 = 62,
// together 192.
INSTANTIATE_TEST_SUITE_P(
    Cases, FenxtoolDecodeTest,
    testing::Values(
        DecodeCase{"PlanarTilesWithMask", "planar-tiles --width 1 --rows 1 --flags 1", Hex("F0 FF 0F 33 55"), 8, 1,
                   {{{0, 0}, 0xFF0000AA}, {{3, 0}, 0xFFFF55FF}, {{4, 0}, 0x0000AAAA}}},
        DecodeCase{"PlanarTilesAtAPositionInHex", "planar-tiles --width 1 --rows 1 --flags 5 --position 0x2",
                   Hex("00 00 00 FF 0F 33 55"), 8, 1, {{{4, 0}, 0xFF00AAAA}, {{7, 0}, 0xFFFFFFFF}}},
        DecodeCase{"PlanarTilesWithAPalette",
                   "planar-tiles --width 1 --rows 1 --palette 0x11223344,FF5566AA", Hex("80 00 00 00"), 8, 1,
                   {{{0, 0}, 0xFF5566AA}, {{1, 0}, 0x11223344}}},
        DecodeCase{"PlanarBlocksDerivedPlaneSize", "planar-blocks --width 1 --rows 1 --flags 1",
                   Hex("C0 80 00 40 00 00"), 8, 1,  // 6 bytes / 5: blocks 1 byte apart
                   {{{0, 0}, 0xFF0000AA}, {{1, 0}, 0xFFAA0000}, {{2, 0}, 0x00000000}}},
        DecodeCase{"PlanarBlocksExplicitPlaneSize", "planar-blocks --width 1 --rows 1 --start 1 --plane-size 2",
                   Hex("EE 80 EE 80 EE 80 EE 80"), 8, 1, {{{0, 0}, 0xFFFFFFFF}, {{1, 0}, 0xFF000000}}},
        DecodeCase{"PlanarPicture", "planar-picture --width 1 --rows 2", Hex("80 00  00 80  00 00  00 00"), 8, 2,
                   {{{0, 0}, 0xFF0000AA}, {{0, 1}, 0xFF00AA00}}},
        DecodeCase{"PlanarScreen", "planar-screen --width 1 --rows 1",
                   Concat({Hex("80"), std::vector<uint8_t>(192, 0xEE), Hex("80"), std::vector<uint8_t>(192, 0xEE),
                           Hex("00"), std::vector<uint8_t>(192, 0xEE), Hex("80")}),
                   8, 1, {{{0, 0}, 0xFF55FFFF}, {{1, 0}, 0xFF000000}}},  // index 1 + 2 + 8
        DecodeCase{"PlanarScreenRunLength", "planar-screen --width 1 --rows 1 --rle",
                   // 580 decoded bytes: 80, 192 x EE, 80, 192 x EE, 00, 192 x EE, 80 (runs of 130 and 62).
                   Hex("44 02 00 00  80 80  7F EE  3B EE  80 80  7F EE  3B EE  80 00  7F EE  3B EE  80 80"), 8, 1,
                   {{{0, 0}, 0xFF55FFFF}, {{7, 0}, 0xFF000000}}},
        DecodeCase{"PlanarScreenDefaultSize", "planar-screen", std::vector<uint8_t>(32576, 0xFF), 320, 200,
                   {{{319, 199}, 0xFFFFFFFF}}},
        DecodeCase{"CgaPicture", "cga-picture --width 1 --rows 1", Hex("1B"), 4, 1,
                   {{{0, 0}, 0xFF000000}, {{1, 0}, 0xFF55FFFF}, {{2, 0}, 0xFFFF55FF}, {{3, 0}, 0xFFFFFFFF}}},
        DecodeCase{"CgaPictureWithMask", "cga-picture --width 1 --rows 1 --flags 1", Hex("3C FF"), 4, 1,
                   {{{0, 0}, 0x00FFFFFF}, {{1, 0}, 0xFFFFFFFF}, {{3, 0}, 0x00FFFFFF}}},
        DecodeCase{"CgaScreen", "cga-screen --width 1 --rows 2",
                   Concat({Hex("40"), std::vector<uint8_t>(192, 0xAA), Hex("03")}), 4, 2,
                   {{{0, 0}, 0xFF55FFFF}, {{1, 0}, 0xFF000000}, {{3, 1}, 0xFFFFFFFF}, {{0, 1}, 0xFF000000}}},
        DecodeCase{"Pic", "pic", Hex("50 49 43 00  01 00 01 00  80 80 80 01"), 8, 1,
                   {{{0, 0}, 0xFFAAAAAA}, {{7, 0}, 0xFF555555}}}),
    [](const testing::TestParamInfo<DecodeCase>& info) { return info.param.name; });

TEST_F(FenxtoolTest, BadDecodeValuesAreErrorsAndLeaveNoOutput) {
  Write("in.bin", Hex("1B 2C 3D 4E"));
  // Right except for its fourth byte, a blank where a PIC file has zero, so this shows that all
  // four bytes of the signature are compared.
  Write("bad.pic", Hex("50 49 43 20 01 00 01 00"));
  const struct {
    std::string args;
    std::string err;
  } cases[] = {
      {"decode cga-picture in.bin -o out.png --width 0 --rows 5",
       "fenxtool: in.bin: the decoded picture has no pixels (0 by 5)\n"},
      {"decode planar-screen in.bin -o out.png --rows 0",
       "fenxtool: in.bin: the decoded picture has no pixels (320 by 0)\n"},
      {"decode cga-picture in.bin -o out.png --width 1 --rows 1 --position 9",
       "fenxtool: in.bin: cannot be decoded: a position lies beyond the end of the data\n"},
      {"decode planar-blocks in.bin -o out.png --width 1 --rows 1 --start 100",
       "fenxtool: in.bin: cannot be decoded: a block lies beyond the end of the data, or past 32-bit positions\n"},
      {"decode planar-picture in.bin -o out.png --width 0x10000 --rows 0x10000",
       "fenxtool: in.bin: a picture of 524288 by 65536 pixels is too large\n"},
      {"decode pic bad.pic -o out.png", "fenxtool: bad.pic: is not a PIC file: it does not start with \"PIC\" and a "
                                        "zero byte\n"},
  };
  for (const auto& c : cases) {
    const RunResult r = Run(c.args);
    EXPECT_EQ(r.status, kBadInput) << c.args;
    EXPECT_EQ(r.err, c.err) << c.args;
    EXPECT_FALSE(Exists("out.png")) << c.args;
  }
  // Checked once after the loop: none of the failed runs may have added a file, whether the output
  // or a temporary one.
  EXPECT_EQ(Files(), (std::vector<std::string>{"bad.pic", "in.bin"}));
}

TEST_F(FenxtoolTest, DecodeReadsStandardInputAndWritesStandardOutput) {
  Write("in.bin", Hex("1B"));
  // The first "-" is the input and the one after -o the output, so no file name is involved and
  // the picture arrives in the captured text. A std::string holds its zero bytes, and the cast
  // only changes the type the decoder reads them as.
  const RunResult r = Run("decode cga-picture - -o - --width 1 --rows 1", "in.bin");
  ASSERT_EQ(r.status, kOk) << r.err;
  const PixmapPtr picture = DecodePng(reinterpret_cast<const uint8_t*>(r.out.data()), r.out.size());
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->ReadPixel(3, 0), 0xFFFFFFFFu);
}

// --- archives ----------------------------------------------------------------------------------

// Header with distinct start fields, 2 image entries and 1 sprite entry, then picture data.
std::vector<uint8_t> ArchiveBytes() {
  // The header takes 48 bytes, the two image entries 16 each and the sprite entry 32, so the
  // picture data begins at 48 + 32 + 32 = 112. A stored start is counted in units of 16 bytes: 2
  // prints as 32, 0x1000 as 65536 and FFFF as 1048560. The fields differ from one another, so two
  // swapped ones would show.
  return Concat({
      Hex("00 00  00 10 00 00  02 00 00 00  03 00 00 00  04 00 00 00  05 00 00 00  06 00 00 00"
          "07 00 00 00  08 00 00 00  09 00 00 00  FF FF  01 00  02 00  02 00  01 00"),
      Hex("02 00 10 00 64 00 00 00") , {'T', 'I', 'T', 'L', 'E', 0, 0, 0},
      Hex("01 00 01 00 00 00 00 00  E9 FF 01 22 5C 61 62 63"),
      Hex("03 00 04 00 05 00 00 00  06 00 00 00  FE FF FF FF FF FF FF FF"), {'S', 'P', 'R', 0x80, 0, 0, 0, 0, 0, 0, 0, 0},
      Hex("80 00 00 00 00 00 00 00  00 00 00 00 00 00 00 00  80 00 00 00 00 00 00 00  00"),  // data at 112
  });
}

TEST_F(FenxtoolTest, ArchivePrintsTheStructureAsJson) {
  Write("game.pic", ArchiveBytes());
  const RunResult r = Run("archive game.pic");
  ASSERT_EQ(r.status, kOk) << r.err;
  // Compared as text to fix the order of keys and the escaping. Names keep their full stored
  // length, zero bytes included, and bytes from 80 up are written as escapes, so the output is
  // plain ASCII whatever the name holds.
  EXPECT_EQ(r.out,
            "{\"FontStart\":65536,\"TileStart\":32,\"ImageStart\":48,\"SpriteStart\":64,\"ImageEntriesStart\":80,"
            "\"SpriteEntriesStart\":96,\"BluePlaneStart\":112,\"GreenPlaneStart\":128,\"RedPlaneStart\":144,"
            "\"IntensityPlaneStart\":1048560,\"FontCount\":1,\"TileCount\":2,\"ImageCount\":2,\"SpriteCount\":1,"
            "\"Images\":[{\"Width\":2,\"Height\":16,\"Offset\":100,\"Name\":\"TITLE\\u0000\\u0000\\u0000\"},"
            "{\"Width\":1,\"Height\":1,\"Offset\":0,\"Name\":\"\\u00e9\\u00ff\\u0001\\\"\\\\abc\"}],"
            "\"Sprites\":[{\"Width\":3,\"Height\":4,\"Offset\":5,\"MaskOffset\":6,\"HitBox\":-2,"
            "\"Name\":\"SPR\\u0080\\u0000\\u0000\\u0000\\u0000\\u0000\\u0000\\u0000\\u0000\"}]}\n");
  // The names decode to one code point per byte.
  const nlohmann::json json = nlohmann::json::parse(r.out);
  // After parsing, byte E9 is the code point U+00E9, stored as C3 A9 in UTF-8, and FF becomes C3
  // BF. The quote and the backslash come back as themselves.
  EXPECT_EQ(json["Images"][1]["Name"].get<std::string>(), "\xC3\xA9\xC3\xBF\x01\"\\abc");
}

TEST_F(FenxtoolTest, ArchiveImageDecodesAnEntry) {
  Write("game.pic", ArchiveBytes());
  // Entry 1: 1 by 1 at offset 0. EGA planes at 112, 120, 128, 136: bytes 80, 00, 80, 00 -> colour 5.
  ASSERT_EQ(Run("archive-image game.pic --entry 1 --base 112 --stride 8 -o ega.png").status, kOk);
  const PixmapPtr ega = ReadPicture("ega.png");
  ASSERT_TRUE(ega);
  EXPECT_EQ(ega->Width(), 8);
  // The planes are --stride bytes apart, so with base 112 and stride 8 the first and third hold
  // 80. The top bits give 1 + 4 = index 5, and the remaining pixels are black.
  EXPECT_EQ(ega->ReadPixel(0, 0), 0xFFAA00AAu);
  EXPECT_EQ(ega->ReadPixel(1, 0), 0xFF000000u);
  // CGA: the byte 80 at 112 gives light magenta, then black.
  ASSERT_EQ(Run("archive-image game.pic --entry 1 --base 112 --cga -o cga.png").status, kOk);
  const PixmapPtr cga = ReadPicture("cga.png");
  ASSERT_TRUE(cga);
  // CGA packs four pixels of two bits into a byte, so the entry of width 1 is 4 pixels wide here
  // and 8 in the EGA reading. No stride is given, as there are no planes to step between.
  EXPECT_EQ(cga->Width(), 4);
  EXPECT_EQ(cga->ReadPixel(0, 0), 0xFFFF55FFu);

  // An entry number that does not exist ends with status 1 and not 2, even when it is negative:
  // how many entries there are is known only once the file has been read.
  const struct {
    std::string args;
    std::string err;
  } failures[] = {
      {"archive-image game.pic --entry 2 --base 0 --stride 0 -o out.png",
       "fenxtool: game.pic: --entry 2 is beyond its 2 image entries (they count from 0)\n"},
      {"archive-image game.pic --entry -1 --base 0 --stride 0 -o out.png",
       "fenxtool: game.pic: --entry -1 is beyond its 2 image entries (they count from 0)\n"},
      {"archive-image game.pic --entry 0 --base 5000 --stride 0 -o out.png",
       "fenxtool: game.pic: cannot be decoded: the image lies beyond the end of the data, or past 32-bit "
       "positions\n"},
  };
  for (const auto& c : failures) {
    const RunResult r = Run(c.args);
    EXPECT_EQ(r.status, kBadInput) << c.args;
    EXPECT_EQ(r.err, c.err);
    EXPECT_FALSE(Exists("out.png"));
  }
}

// --- run-length files --------------------------------------------------------------------------

struct StreamCase {
  std::string name;
  std::string command;  // IN is in.bin, OUT is out.bin
  std::string input;    // hex
  std::string output;   // hex
  // A case with a warning still ends with status 0. The text covers the beginning of the line, and
  // the body checks separately that there is just one.
  std::string warning;  // the start of standard error, or "" for none
};

void PrintTo(const StreamCase& c, std::ostream* os) { *os << c.name; }

class FenxtoolStreamTest : public FenxtoolTest, public testing::WithParamInterface<StreamCase> {};

TEST_P(FenxtoolStreamTest, WritesTheBytes) {
  const StreamCase& c = GetParam();
  Write("in.bin", Hex(c.input));
  const RunResult r = Run(c.command);
  ASSERT_EQ(r.status, kOk) << r.err;
  // The expected text goes through Hex and back to give both sides the same spacing. Hex on both
  // sides also makes a failure readable.
  EXPECT_EQ(ToHex(Read("out.bin")), ToHex(Hex(c.output)));
  if (c.warning.empty()) {
    EXPECT_EQ(r.err, "");
  } else {
    EXPECT_EQ(r.err.rfind(c.warning, 0), 0u) << r.err;
    // The first line break has to be the last character, which means one complete line and no
    // more.
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
  }
}

const char* const kShort = "fenxtool: in.bin: warning: the compressed data ends before the size in its header";

// In rle a byte from 80 up opens a literal record of its low seven bits plus 1, and a smaller one
// a run of its value plus 3: 81 01 02 copies two bytes, and 02 03 gives five times 03. In the flag
// formats FF 05 07 is five times 07, and a count of 0 stands for 256 in rleb. The decoders cut a
// run at the header's size, whereas rlew expand finishes it, so a size of 6 yields 8 bytes in
// RlewExpand.
INSTANTIATE_TEST_SUITE_P(
    Cases, FenxtoolStreamTest,
    testing::Values(
        StreamCase{"RleEncode", "rle encode in.bin out.bin", "01 02 03 03 03 03 03 04",
                   "08 00 00 00 81 01 02 02 03 80 04", ""},
        StreamCase{"RleEncodeNothing", "rle encode in.bin out.bin", "", "00 00 00 00", ""},
        StreamCase{"RleDecode", "rle decode in.bin out.bin", "08 00 00 00 81 01 02 02 03 80 04",
                   "01 02 03 03 03 03 03 04", ""},
        StreamCase{"RleDecodeStopsAtTheHeadersSize", "rle decode in.bin out.bin", "03 00 00 00 83 41 42 43 44",
                   "41 42 43", ""},
        StreamCase{"RleDecodeCutRecord", "rle decode in.bin out.bin", "06 00 00 00 84 41", "41 00 00 00 00",
                   std::string(kShort) + ": the output has 5 of its 6 bytes"},
        StreamCase{"RleDecodeHeaderLargerThanData", "rle decode in.bin out.bin", "10 00 00 00 01 07",
                   "07 07 07 07", std::string(kShort) + ": the output has 4 of its 16 bytes"},
        StreamCase{"RlebDecode", "rleb decode in.bin out.bin --flag 0xFF", "08 00 00 00 01 FF 05 07 02 FF 01 FF",
                   "01 07 07 07 07 07 02 FF", ""},
        StreamCase{"RlebDecodeCountZero", "rleb decode in.bin out.bin --flag 255", "00 01 00 00 FF 00 41",
                   Repeat("41 ", 256), ""},
        StreamCase{"RlebDecodeShortDataPadded", "rleb decode in.bin out.bin --flag 0xFF --pad", "06 00 00 00 41 42",
                   "41 42 00 00 00 00", std::string(kShort) + " (6 bytes): the missing data decoded as zeros"},
        StreamCase{"RlewDecodeOddSize", "rlew decode in.bin out.bin --flag 0xFEFE",
                   "05 00 00 00 34 12 FE FE 03 00 CD AB", "34 12 CD AB CD", ""},
        StreamCase{"RlewExpand", "rlew expand in.bin out.bin --flag 0xFEFE", "06 00 00 00 34 12 FE FE 03 00 CD AB",
                   "34 12 CD AB CD AB CD AB", ""},
        // Data that holds the whole size, however close to its end: no refusal.
        StreamCase{"RlebDecodeRunCutBySize", "rleb decode in.bin out.bin --flag 0xFF", "04 00 00 00 FF 05 41",
                   "41 41 41 41", ""},
        StreamCase{"RlewDecodeCountZeroCutBySize", "rlew decode in.bin out.bin --flag 0xFEFE",
                   "04 00 00 00 FE FE 00 00 CD AB", "CD AB CD AB", ""},
        StreamCase{"RlewDecodeDataBeyondTheSize", "rlew decode in.bin out.bin --flag 0xFEFE", "02 00 00 00 34 12 FE",
                   "34 12", ""},
        StreamCase{"RlewExpandCountZero", "rlew expand in.bin out.bin --flag 65278",
                   "04 00 00 00 FE FE 00 00 CD AB 34 12 78 56", "34 12 78 56", ""},
        StreamCase{"RlewExpandShortDataPadded", "rlew expand in.bin out.bin --flag 0xFEFE --pad", "08 00 00 00 34 12",
                   "34 12 00 00 00 00 00 00", std::string(kShort) + " (8 bytes): the missing words were written"},
        StreamCase{"RlewExpandShortDataFlagZeroPadded", "rlew expand in.bin out.bin --flag 0 --pad",
                   "08 00 00 00 34 12",
                   "34 12", std::string(kShort) + ": the output has 2 of its 8 bytes"}),
    [](const testing::TestParamInfo<StreamCase>& info) { return info.param.name; });

// The flag-escaped commands, whose format goes on with zeros past the data (2 GiB from 5 bytes),
// refuse data that ends before its header's size unless --pad is given: nothing is written, and an
// output that stood there stays as it was.
TEST_F(FenxtoolTest, FlagEscapedDataEndingBeforeItsSizeWritesNothing) {
  struct Case {
    const char* command;  // IN is in.bin, OUT out.bin
    const char* input;
    const char* message;  // after "fenxtool: in.bin: the compressed data ends after "
  };
  // The counts show how far the data reaches. After 41 42 43 44, the bytes FF 03 open a run
  // without its value, so 4 bytes stand. For rlew a single byte 41 is no whole word and counts as
  // 0. The header 05 00 is short as well, yet its two bytes are still read as 5. The size FF FF FF
  // 7F is 2147483647, the largest a signed 32-bit number holds.
  const Case cases[] = {
      {"rleb decode in.bin out.bin --flag 0xFF", "FF FF FF 7F 41",
       "1 of the 2147483647 bytes in its header; --pad writes the rest as zeros"},
      {"rleb decode in.bin out.bin --flag 0xFF", "06 00 00 00 41 42", "2 of the 6 bytes"},
      {"rleb decode in.bin out.bin --flag 0xFF", "05 00 00 00 41 42 43 44 FF 03", "4 of the 5 bytes"},  // no value
      {"rleb decode in.bin out.bin --flag 0xFF", "05 00", "0 of the 5 bytes"},  // a header cut short
      {"rlew decode in.bin out.bin --flag 0xFEFE", "FF FF FF 7F 41", "0 of the 2147483647 bytes"},
      {"rlew decode in.bin out.bin --flag 0xFEFE", "06 00 00 00 34 12 FE FE 03 00 CD", "2 of the 6 bytes"},
      {"rlew expand in.bin out.bin --flag 0xFEFE", "08 00 00 00 34 12",
       "2 of the 8 bytes in its header; --pad writes the rest as zeros"},
      // A run count of 0 is 65536 words to the stream but nothing to the expander.
      {"rlew expand in.bin out.bin --flag 0xFEFE", "04 00 00 00 FE FE 00 00 CD AB", "0 of the 4 bytes"},
      {"rlew expand in.bin out.bin --flag 0", "08 00 00 00 34 12",
       "2 of the 8 bytes in its header; --pad writes what there is"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " on " + c.input);
    Write("in.bin", Hex(c.input));
    // Written again for each case, so the check that it still holds AA applies to this run alone.
    Write("out.bin", Hex("AA"));
    const RunResult r = Run(c.command);
    EXPECT_EQ(r.status, kBadInput);
    const std::string start = "fenxtool: in.bin: the compressed data ends after ";
    EXPECT_EQ(r.err.rfind(start + c.message, 0), 0u) << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
    EXPECT_EQ(ToHex(Read("out.bin")), "AA");
    EXPECT_EQ(Files(), (std::vector<std::string>{"in.bin", "out.bin"}));
  }
}

TEST_F(FenxtoolTest, RleRoundTripThroughPipes) {
  std::mt19937 random(7);
  std::vector<uint8_t> data;
  // The lengths sit on both sides of the format's limits: a run needs at least 3 bytes and holds
  // at most 130, a literal record at most 128, and 258 takes more than one run. The remainder of 7
  // puts 0 to 6 varied bytes between them, so runs and literals alternate.
  for (int run : {1, 2, 3, 127, 128, 129, 130, 131, 258, 5}) {
    data.insert(data.end(), static_cast<size_t>(run), static_cast<uint8_t>(random()));
    for (int i = 0; i < run % 7; ++i) data.push_back(static_cast<uint8_t>(random()));
  }
  Write("data.bin", data);
  ASSERT_EQ(Run("rle encode - packed.rle", "data.bin").status, kOk);
  // Guards against an encoder that stores everything as literals. That would survive the round
  // trip but come out longer than its input.
  EXPECT_LT(Read("packed.rle").size(), data.size());
  const RunResult r = Run("rle decode packed.rle -");
  ASSERT_EQ(r.status, kOk) << r.err;
  // The data has arbitrary bytes, zeros among them, so this also shows that neither pipe changes
  // or cuts binary content.
  EXPECT_EQ(r.out, AsText(data));
}

// --- outputs -----------------------------------------------------------------------------------

TEST_F(FenxtoolTest, AFailedCommandLeavesAnExistingOutputAlone) {
  Write("in.bin", Hex("1B"));
  // Two bytes that are no picture, so the old content cannot be mistaken for a new output, and the
  // later decoding proves that the file was replaced.
  Write("out.png", Hex("AA BB"));
  const RunResult r = Run("decode cga-picture in.bin -o out.png --width 1 --rows 1 --position 7");
  EXPECT_EQ(r.status, kBadInput);
  EXPECT_EQ(Read("out.png"), Hex("AA BB"));
  EXPECT_EQ(Files(), (std::vector<std::string>{"in.bin", "out.png"}));
  // The same command that succeeds replaces it.
  EXPECT_EQ(Run("decode cga-picture in.bin -o out.png --width 1 --rows 1").status, kOk);
  EXPECT_TRUE(ReadPicture("out.png"));
  // The list of names is the same after success as after failure, so a temporary file used on the
  // way must be gone in both cases.
  EXPECT_EQ(Files(), (std::vector<std::string>{"in.bin", "out.png"}));
}

TEST_F(FenxtoolTest, AnOutputThroughALinkReplacesTheFileAndKeepsTheLink) {
  Write("in.bin", Hex("01 00 00 00 80 09"));
  Write("real.bin", Hex("AA"));
  // Relative to the link's own folder, so it points to the real.bin beside it.
  std::filesystem::create_symlink("real.bin", dir_.path() / "link.bin");
  ASSERT_EQ(Run("rle decode in.bin link.bin").status, kOk);
  // Renaming a finished file over link.bin would turn the link into a regular file and leave
  // real.bin with its old byte. The write has to go to the file behind the link.
  EXPECT_TRUE(std::filesystem::is_symlink(dir_.path() / "link.bin"));
  EXPECT_EQ(Read("real.bin"), Hex("09"));
}

TEST_F(FenxtoolTest, AnUnwritableOutputIsAnErrorAndLeavesNothing) {
  // A valid stream that decodes to 8 bytes, so the failures below can come only from the output
  // side.
  Write("in.bin", Hex("08 00 00 00 81 01 02 02 03 80 04"));
  std::filesystem::create_directory(dir_.path() / "folder");
  const struct {
    std::string args;
    std::string err;
  } cases[] = {
      {"rle decode in.bin missing/out.bin", "fenxtool: missing/out.bin: cannot be written: No such file or directory\n"},
      {"rle decode in.bin folder", "fenxtool: folder: is a directory\n"},
      {"decode cga-picture in.bin -o missing/out.png --width 1 --rows 1",
       "fenxtool: missing/out.png: cannot be written: No such file or directory\n"},
  };
  for (const auto& c : cases) {
    const RunResult r = Run(c.args);
    EXPECT_EQ(r.status, kBadInput) << c.args;
    EXPECT_EQ(r.err, c.err);
  }
  // The folder named "missing" must not have been created either, unlike demo, which makes the
  // folders it needs.
  EXPECT_EQ(Files(), (std::vector<std::string>{"folder", "in.bin"}));
  EXPECT_TRUE(std::filesystem::is_empty(dir_.path() / "folder"));

  // Linux offers this device, on which each write fails for lack of space; where it does not exist
  // the part is left out.
  if (std::filesystem::exists("/dev/full")) {
    // A device is written in place (never replaced), and a full one is reported.
    const RunResult full = Run("rle decode in.bin /dev/full");
    EXPECT_EQ(full.status, kBadInput);
    EXPECT_EQ(full.err, "fenxtool: /dev/full: cannot be written: No space left on device\n");
    // If the tool had renamed a temporary file over the device, the path would now be a regular
    // file.
    EXPECT_FALSE(std::filesystem::is_regular_file("/dev/full"));
    Write("level.ft1", LevelBytes({}));
    // The command itself succeeds and prints one short line. The failure to deliver that line must
    // still turn the status into 1, or a script would take lost output for a good result.
    const RunResult stdout_full = Run("letters level.ft1", "", "/dev/full");
    EXPECT_EQ(stdout_full.status, kBadInput);
    EXPECT_EQ(stdout_full.err, "fenxtool: stdout: cannot be written: No space left on device\n");
  }
}

}  // namespace
}  // namespace fenx
