// fenxtool render's batch work, run as a program on level sets made by the test: several levels and
// folders into one output folder, the same pictures as single renders, the output names, failures
// that leave the other levels alone, the progress on standard error, and the worker processes'
// protocol.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "test_support.h"
#include "viewer_fixture.h"

namespace fenx {
namespace {

namespace fs = std::filesystem;

class RenderBatchTest : public testing::Test {
 protected:
  void SetUp() override {
#ifdef _WIN32
    GTEST_SKIP() << "the commands are run through a POSIX shell";
#endif
    test::WriteFileBytes(dir_.path() / "sheet.png", EncodePng(*test::ObjectSheetPixmap()));
  }

  // A level set in folder (relative to the test's folder): the eight tile files for the extension
  // and one level whose cells depend on seed, so that no two levels of a test look alike.
  void WriteTiles(const std::string& folder, const std::string& extension) {
    fs::create_directories(dir_.path() / folder);
    for (int slot = 0; slot < TileSetCount; ++slot) {
      test::WriteFileBytes(dir_.path() / folder / TileFileName(slot, extension), test::SlotTileFile(slot, 3));
    }
  }
  void WriteLevel(const std::string& path, int seed) {
    LevelGrid words{};
    for (int i = 0; i < LevelCells; i += 7 + seed) {
      const int slot = (i / 7 + seed) % TileSetCount;
      words[i] = TileWord(slot, (i + seed) % 3, 1);
    }
    words[test::CellIndex(seed % LevelRows, 3)] = ObjectCode(seed % 96);                      // an object
    words[test::CellIndex(2, 5 + seed)] = 0x3037;                                             // the letter F
    test::WriteLevelFile(dir_.path() / path, words);
  }

  using Result = test::CommandRun;
  // Runs fenxtool render ARGS in the test's folder; standard error is a file, not a terminal.
  Result Run(const std::string& args) { return test::RunFenxtool(dir_.path(), "render " + args); }
  Result Shell(const std::string& command_in_folder) { return test::RunInFolder(dir_.path(), command_in_folder); }
  std::vector<uint8_t> Bytes(const std::string& name) { return test::ReadFileBytes(dir_.path() / name); }
  bool Exists(const std::string& name) { return fs::exists(dir_.path() / name); }
  // The file names in a folder, sorted.
  std::vector<std::string> Listing(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_.path() / folder)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  static std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  test::TempDir dir_;
};

TEST_F(RenderBatchTest, EveryLevelGivesThePictureOfItsSingleRender) {
  WriteTiles("a", "FT1");
  WriteTiles("b", "FT2");
  const std::vector<std::string> levels = {"a/ONE.FT1", "a/TWO.FT1", "b/THREE.FT2", "a/FOUR.FT1", "b/FIVE.FT2"};
  for (size_t i = 0; i < levels.size(); ++i) WriteLevel(levels[i], static_cast<int>(i));
  std::string arguments;
  for (const std::string& level : levels) arguments += " " + level;

  // The options of a single render apply to every level; the sheet "none" draws numbers in the
  // default font on every worker at once.
  const std::vector<std::string> option_sets = {
      "--objects sheet.png",
      "--objects sheet.png --zoom 3",
      "--objects none --view 2,1 --zoom 2",
      "--objects sheet.png --numbers --jobs 2",
  };
  for (const std::string& options : option_sets) {
    SCOPED_TRACE(options);
    fs::remove_all(dir_.path() / "out");
    const Result batch = Run(arguments + " -o out " + options);
    ASSERT_EQ(batch.status, 0) << batch.err;
    EXPECT_EQ(batch.out, "");
    EXPECT_EQ(Listing("out"), (std::vector<std::string>{"FIVE_FT2.png", "FOUR_FT1.png", "ONE_FT1.png",
                                                        "THREE_FT2.png", "TWO_FT1.png"}));
    for (const std::string& level : levels) {
      SCOPED_TRACE(level);
      const Result single = Run(level + " -o single.png " + options);
      ASSERT_EQ(single.status, 0) << single.err;
      const fs::path path(level);
      const std::string picture = path.stem().string() + "_" + path.extension().string().substr(1);
      const std::vector<uint8_t> expected = Bytes("single.png");
      ASSERT_GT(expected.size(), 100u);
      EXPECT_TRUE(Bytes("out/" + picture + ".png") == expected);
    }
  }
}

TEST_F(RenderBatchTest, AFolderGivesItsLevelsAndSkipsItsTileFilesAndOtherFiles) {
  WriteTiles("set", "FT1");
  WriteTiles("set", "ft3");
  WriteLevel("set/UPPER.FT1", 1);
  WriteLevel("set/lower.ft3", 2);
  WriteLevel("set/LEVEL.DAT", 3);  // a level's size, but no level's name: not taken from a folder
  test::WriteFileBytes(dir_.path() / "set" / "README.TXT", {'h', 'i'});
  fs::create_directories(dir_.path() / "set" / "inner.FT1");  // a folder, not a level

  const Result r = Run("set -o made/deeper --objects sheet.png");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Listing("made/deeper"), (std::vector<std::string>{"UPPER_FT1.png", "lower_ft3.png"}));
  ASSERT_EQ(Run("set/lower.ft3 -o lower.png --objects sheet.png").status, 0);
  EXPECT_TRUE(Bytes("made/deeper/lower_ft3.png") == Bytes("lower.png"));

  // Named on the command line, any file is a level, whatever its name.
  WriteTiles("set", "DAT");
  const Result named = Run("set/LEVEL.DAT set/UPPER.FT1 -o named --objects sheet.png");
  ASSERT_EQ(named.status, 0) << named.err;
  EXPECT_EQ(Listing("named"), (std::vector<std::string>{"LEVEL_DAT.png", "UPPER_FT1.png"}));

  // A folder without levels is reported; the other arguments are still rendered.
  fs::create_directories(dir_.path() / "empty");
  const Result none = Run("empty set/UPPER.FT1 -o some --objects sheet.png");
  EXPECT_EQ(none.status, 1);
  EXPECT_NE(none.err.find("fenxtool: empty: holds no level files"), std::string::npos) << none.err;
  EXPECT_EQ(Listing("some"), (std::vector<std::string>{"UPPER_FT1.png"}));
}

TEST_F(RenderBatchTest, AFailedLevelIsReportedWithItsReasonAndTheOthersAreWritten) {
  WriteTiles("", "FT1");
  WriteLevel("GOOD1.FT1", 1);
  WriteLevel("GOOD2.FT1", 2);
  WriteLevel("NOTILES.FT2", 3);  // no BACK0.FT2 beside it
  test::WriteFileBytes(dir_.path() / "BAD.FT1", std::vector<uint8_t>(100, 0));

  const Result r = Run("GOOD1.FT1 BAD.FT1 MISSING.FT1 NOTILES.FT2 GOOD2.FT1 -o out --objects sheet.png");
  EXPECT_EQ(r.status, 1);
  const std::string expected_lines[] = {
      "fenxtool: BAD.FT1: is 100 bytes; a level file is exactly 23040 bytes",
      "fenxtool: NOTILES.FT2: Error loading BACK0.FT2",
      "fenxtool: MISSING.FT1: cannot be opened",
      "fenxtool: 3 of 5 levels failed",
  };
  for (const std::string& line : expected_lines) {
    EXPECT_NE(r.err.find(line), std::string::npos) << line << "\n" << r.err;
  }
  EXPECT_EQ(Listing("out"), (std::vector<std::string>{"GOOD1_FT1.png", "GOOD2_FT1.png"}));

  // A level of the folder that fails does not stop the others either.
  const Result folder = Run(". -o folder_out --objects sheet.png");
  EXPECT_EQ(folder.status, 1);
  EXPECT_NE(folder.err.find("BAD.FT1: is 100 bytes"), std::string::npos) << folder.err;
  EXPECT_EQ(Listing("folder_out"), (std::vector<std::string>{"GOOD1_FT1.png", "GOOD2_FT1.png"}));
}

TEST_F(RenderBatchTest, ProgressIsOnePlainLinePerLevelWhenNotATerminal) {
  WriteTiles("", "FT1");
  const std::set<std::string> names = {"L1.FT1", "L2.FT1", "L3.FT1", "L4.FT1"};
  int seed = 0;
  for (const std::string& name : names) WriteLevel(name, seed++);
  test::WriteFileBytes(dir_.path() / "BAD.FT1", std::vector<uint8_t>(7, 0));

  const Result r = Run("L1.FT1 L2.FT1 BAD.FT1 L3.FT1 L4.FT1 -o out --objects sheet.png --jobs 3");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err.find('\r'), std::string::npos) << "no bar when standard error is a file";
  // One line per level, counted 1 to 5 in the order they finished, and the summary.
  std::set<std::string> rendered;
  std::vector<std::string> counts;
  const std::vector<std::string> lines = Lines(r.err);
  ASSERT_EQ(lines.size(), 6u) << r.err;
  for (const std::string& line : lines) {
    if (line.rfind("rendered ", 0) != 0) continue;
    const size_t colon = line.find(": ");
    const size_t arrow = line.find(" -> ");
    ASSERT_NE(arrow, std::string::npos) << line;
    counts.push_back(line.substr(9, colon - 9));
    const std::string level = line.substr(colon + 2, arrow - colon - 2);
    EXPECT_EQ(line.substr(arrow + 4),
              "out" + std::string(1, test::FenxtoolSeparator()) + level.substr(0, 2) + "_FT1.png");
    rendered.insert(level);
  }
  EXPECT_EQ(rendered, names);
  // Counted up under one lock: each line's count is above the one before, of 5.
  int last = 0;
  for (const std::string& count : counts) {
    ASSERT_EQ(count.substr(count.find('/')), "/5") << count;
    const int done = std::stoi(count.substr(0, count.find('/')));
    EXPECT_GT(done, last);
    last = done;
  }
  EXPECT_NE(r.err.find("fenxtool: BAD.FT1: is 7 bytes; a level file is exactly 23040 bytes\n"), std::string::npos);
  EXPECT_EQ(lines.back(), "fenxtool: 1 of 5 levels failed");
}

// A level given with '/' and an output folder given with the other separator: the line writes both
// paths in the system's separators (on Linux a '\\' is a letter of a name, and stays).
TEST_F(RenderBatchTest, AProgressLineWritesItsPathsInTheSystemsSeparators) {
  const char s = test::FenxtoolSeparator();
  WriteTiles("set", "FT1");
  WriteLevel("set/L1.FT1", 1);
  const std::string out = s == '\\' ? "'pics\\'" : "pics/";
  const Result r = Run("set/L1.FT1 -o " + out + " --objects sheet.png");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string sep(1, s);
  EXPECT_EQ(r.err, "rendered 1/1: set" + sep + "L1.FT1 -> pics" + sep + "L1_FT1.png\n");
  EXPECT_TRUE(Exists("pics/L1_FT1.png"));
}

// In batch work -o names a folder: one named like a picture of another format is no picture.
TEST_F(RenderBatchTest, AFolderNamedLikeAPictureIsAFolder) {
  WriteTiles("", "FT1");
  WriteLevel("L1.FT1", 1);
  WriteLevel("L2.FT1", 2);
  ASSERT_EQ(Run("L1.FT1 -o shots.jpg/ --objects sheet.png").status, 0);
  fs::create_directories(dir_.path() / "made.gif");
  const Result r = Run("L1.FT1 L2.FT1 -o made.gif --objects sheet.png");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Listing("shots.jpg"), (std::vector<std::string>{"L1_FT1.png"}));
  EXPECT_EQ(Listing("made.gif"), (std::vector<std::string>{"L1_FT1.png", "L2_FT1.png"}));
}

TEST_F(RenderBatchTest, ProgressIsOneRedrawnBarOnATerminal) {
  if (Shell("command -v script >/dev/null").status != 0) GTEST_SKIP() << "no script(1) to give a terminal";
  WriteTiles("", "FT1");
  WriteLevel("L1.FT1", 1);
  WriteLevel("L2.FT1", 2);
  test::WriteFileBytes(dir_.path() / "BAD.FT1", std::vector<uint8_t>(9, 0));
  // script(1) runs the command on a terminal and copies what it wrote to the file.
  const Result r = Shell("script -qec \"'" FENX_BIN_DIR
                         "/fenxtool' render L1.FT1 BAD.FT1 L2.FT1 -o out --objects sheet.png --jobs 1\" /dev/null");
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  EXPECT_EQ(r.out.find("rendered "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\r[######.............."), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("] 1/3 L1.FT1"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\r[####################] 3/3 L2.FT1"), std::string::npos) << r.out;
  // The failure is a line of its own, the bar wiped before it.
  EXPECT_NE(r.out.find("\rfenxtool: BAD.FT1: is 9 bytes; a level file is exactly 23040 bytes"), std::string::npos)
      << r.out;
  EXPECT_EQ(Listing("out"), (std::vector<std::string>{"L1_FT1.png", "L2_FT1.png"}));
}

TEST_F(RenderBatchTest, OutputNamesKeepTheWholeFileNameWithDotsAsUnderscores) {
  WriteTiles("ep1", "FT1");
  WriteTiles("ep2", "FT2");
  WriteTiles("other", "FT1");
  WriteLevel("ep1/MAP.FT1", 1);
  WriteLevel("ep2/MAP.FT2", 2);
  WriteLevel("ep1/my.level.v2.FT1", 3);
  WriteLevel("other/MAP.FT1", 4);
  WriteLevel("other/map.ft1", 5);

  // Episodes never collide: the extension is part of the name.
  const Result r = Run("ep1 ep2 -o out --objects sheet.png");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Listing("out"), (std::vector<std::string>{"MAP_FT1.png", "MAP_FT2.png", "my_level_v2_FT1.png"}));

  // Two levels of the same picture name (in any letter case) are not both written: the later fails.
  const Result clash = Run("ep1/MAP.FT1 other/MAP.FT1 other/map.ft1 -o clash --objects sheet.png");
  EXPECT_EQ(clash.status, 1);
  EXPECT_NE(clash.err.find("fenxtool: other/MAP.FT1: its picture MAP_FT1.png would overwrite that of ep1/MAP.FT1"),
            std::string::npos)
      << clash.err;
  EXPECT_NE(clash.err.find("fenxtool: other/map.ft1: its picture map_ft1.png would overwrite that of ep1/MAP.FT1"),
            std::string::npos)
      << clash.err;
  EXPECT_EQ(Listing("clash"), (std::vector<std::string>{"MAP_FT1.png"}));
  ASSERT_EQ(Run("ep1/MAP.FT1 -o map.png --objects sheet.png").status, 0);
  EXPECT_TRUE(Bytes("clash/MAP_FT1.png") == Bytes("map.png"));
}

TEST_F(RenderBatchTest, AWorkerProcessAnswersEveryLevelItIsSentOnALineOfItsOwn) {
  WriteTiles("", "FT1");
  WriteLevel("L1.FT1", 1);
  WriteLevel("my level.FT1", 2);
  test::WriteFileBytes(dir_.path() / "BAD.FT1", std::vector<uint8_t>(9, 0));
  const std::string tasks[] = {"L1.FT1", "one.png", "BAD.FT1", "bad.png", "my level.FT1", "two.png"};
  std::vector<uint8_t> input;
  for (const std::string& text : tasks) {
    input.insert(input.end(), text.begin(), text.end());
    input.push_back(0);
  }
  test::WriteFileBytes(dir_.path() / "tasks", input);

  const Result r = Shell("'" FENX_BIN_DIR "/fenxtool' render-worker --zoom 2 --objects sheet.png <tasks");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "ok\nfailed BAD.FT1: is 9 bytes; a level file is exactly 23040 bytes\nok\n");
  EXPECT_EQ(r.err, "");
  EXPECT_FALSE(Exists("bad.png"));
  for (const auto& [level, picture] : {std::pair{"L1.FT1", "one.png"}, std::pair{"'my level.FT1'", "two.png"}}) {
    ASSERT_EQ(Run(std::string(level) + " -o single.png --zoom 2 --objects sheet.png").status, 0);
    EXPECT_TRUE(Bytes(picture) == Bytes("single.png")) << picture;
  }
}

// The worker processes start through the program that FENX_EMULATOR names (how a build for another
// CPU runs its copies under qemu-user): it is given the executable's path and the arguments, and the
// pictures are those of a run without it. An emulator that cannot be started leaves the work to the
// first process.
TEST_F(RenderBatchTest, WorkersStartThroughTheEmulatorThatFenxEmulatorNames) {
  WriteTiles("", "FT1");
  std::string levels;
  for (int i = 0; i < 6; ++i) {
    WriteLevel("L" + std::to_string(i) + ".FT1", i);
    levels += " L" + std::to_string(i) + ".FT1";
  }
  const std::string options = levels + " --objects sheet.png --jobs 3 -o ";
  ASSERT_EQ(Run(options + "plain").status, 0);
  const std::vector<std::string> pictures = Listing("plain");
  ASSERT_EQ(pictures.size(), 6u);

  // A recording emulator: the path it is given, then that program started (through this test's own
  // emulator when the test runs under one).
  const char* outer = std::getenv("FENX_EMULATOR");
  const std::string script = std::string("#!/bin/sh\nprintf '%s\\n' \"$1\" >> started.txt\nexec ") +
                             (outer ? "'" + std::string(outer) + "' " : "") + "\"$@\"\n";
  test::WriteFileBytes(dir_.path() / "emulator", std::vector<uint8_t>(script.begin(), script.end()));
  fs::permissions(dir_.path() / "emulator", fs::perms::owner_all);
  const Result emulated = Shell("FENX_EMULATOR=./emulator '" FENX_BIN_DIR "/fenxtool' render" + options + "emulated");
  ASSERT_EQ(emulated.status, 0) << emulated.err;
  const std::vector<uint8_t> log = Exists("started.txt") ? Bytes("started.txt") : std::vector<uint8_t>{};
  const std::vector<std::string> started = Lines(std::string(log.begin(), log.end()));
  EXPECT_FALSE(started.empty());
  EXPECT_LE(started.size(), 2u);
  for (const std::string& path : started) EXPECT_EQ(fs::path(path).filename(), "fenxtool") << path;
  for (const std::string& picture : pictures) {
    EXPECT_TRUE(Bytes("emulated/" + picture) == Bytes("plain/" + picture)) << picture;
  }

  // Under qemu-user a copy's failed start shows only as its end, which fails its level: the fallback
  // is this system's, checked where the test runs natively.
  if (outer) return;
  const Result missing = Shell("FENX_EMULATOR=./no-such-emulator '" FENX_BIN_DIR "/fenxtool' render" + options + "missing");
  ASSERT_EQ(missing.status, 0) << missing.err;
  for (const std::string& picture : pictures) {
    EXPECT_TRUE(Bytes("missing/" + picture) == Bytes("plain/" + picture)) << picture;
  }
}

TEST_F(RenderBatchTest, OutputIsAFolderExactlyWhenBatchWorkIsAsked) {
  WriteTiles("", "FT1");
  WriteLevel("L.FT1", 1);
  WriteLevel("M.FT1", 2);
  ASSERT_EQ(Run("L.FT1 -o single.png --objects sheet.png").status, 0);
  const std::vector<uint8_t> single = Bytes("single.png");

  struct Case {
    std::string args;
    std::string picture;  // what is written
  };
  fs::create_directories(dir_.path() / "existing");
  const Case cases[] = {
      {"L.FT1 -o existing", "existing/L_FT1.png"},        // one level, an existing folder
      {"L.FT1 -o slash/", "slash/L_FT1.png"},             // one level, a folder to make
      {"L.FT1 -o plain", "plain"},                        // one level, a new name: a PNG file
      {"L.FT1 -o existing/named.png", "existing/named.png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const Result r = Run(c.args + " --objects sheet.png");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(Bytes(c.picture) == single);
  }

  struct Refusal {
    std::string args;
    int status;
    std::string message;
  };
  test::WriteFileBytes(dir_.path() / "afile", {1});
  const Refusal refusals[] = {
      {"L.FT1 M.FT1 -o -", 2, "-o names a folder"},
      {"L.FT1 M.FT1 -o afile", 1, "afile: is not a directory"},
      {"L.FT1 M.FT1 -o out --jobs 0x401", 2, "--jobs: 1025 is out of range (1 to 1024)"},
      {"L.FT1 M.FT1 -o out --jobs 0", 2, "--jobs: 0 is out of range (1 to 1024)"},
      {"L.FT1 M.FT1 -o out --zoom 5", 2, "--zoom: 5 is out of range (1 to 4)"},
      {"L.FT1 M.FT1 -o out --view 1", 2, "COL,ROW"},
      {"L.FT1 M.FT1 -o out --objects nothing.png", 1, "nothing.png: not found"},
      {"L.FT1 M.FT1 -o out --objects afile", 1, "afile: is no object sheet"},
  };
  for (const Refusal& c : refusals) {
    SCOPED_TRACE(c.args);
    const Result r = Run(c.args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_FALSE(Exists("out"));
    EXPECT_EQ(r.out, "");
  }
}

}  // namespace
}  // namespace fenx
