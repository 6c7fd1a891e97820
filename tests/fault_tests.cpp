// Faults of the file system and damaged files: a file that vanishes or is swapped for a directory
// or a FIFO between the type check and the open, a directory where a file is expected, level paths
// with empty or unusual extensions, an object sheet that is a truncated or corrupt PNG, and
// fenxtool outputs that cannot be written (nothing half-written may stand under the final name).
//
// What can be tested as root: root reads and writes files whatever their mode bits, so "becomes
// unreadable" and "unwritable folder" are made here of what stops root too: a path that is gone or
// has become something else, /proc (where no file can be created), a parent that is a file, and a
// file-size limit (ulimit -f) that makes a write fail part way. The mode-bit case runs only when
// the tests do not run as root. FIFOs, mode bits and the shell runs are POSIX only; on Windows the
// rest runs.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <set>
#include <string>
#include <vector>

#include "export/png_write.h"
#include "planar/planar_tiles.h"
#include "platform/files.h"
#include "platform/graphics.h"
#include "platform/png.h"
#include "platform/stream.h"
#include "rle/rle_stream.h"
#include "test_support.h"
#include "viewer/tile_sets.h"
#include "viewer/view_state.h"

namespace fenx::test {
namespace {

namespace fs = std::filesystem;

// The eight tile files of a level set with that extension, in that folder: two 16 by 16 tiles each.
void WriteTileSet(const fs::path& folder, const std::string& extension) {
  fs::create_directories(folder);
  for (int slot = 0; slot < TileSetCount; ++slot) {
    WriteFileBytes(folder / TileFileName(slot, extension), TileFileBytes(2, 2, 16));
  }
}

// The object sheet: 256 by 96 pixels, 96 cells.
std::vector<uint8_t> SheetPng() {
  PixmapPtr sheet = CreatePixmap(256, 96);
  for (int y = 0; y < 96; ++y)
    for (int x = 0; x < 256; ++x) sheet->WritePixel(x, y, 0xFF000000u | static_cast<uint32_t>(x * 97 + y));
  return EncodePng(*sheet);
}

#ifndef _WIN32
// Runs OpenNativeFile for reading on another thread. A FIFO without a writer would block an open
// for reading: if the call has not come back after a while, a writer is opened to set it free and
// the test fails instead of hanging.
std::FILE* OpenWithoutHanging(const std::string& path) {
  auto opening = std::async(std::launch::async, [path] { return OpenNativeFile(path, false); });
  if (opening.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
    const int writer = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
    ADD_FAILURE() << path << ": opening for reading blocked";
    std::FILE* file = opening.get();
    if (writer >= 0) ::close(writer);
    return file;
  }
  return opening.get();
}
#endif

// --- a path that changes between the type check and the open -------------------------------------

class FileSwapTest : public ::testing::Test {
 protected:
  std::string MakeFile(const std::string& name) {
    const std::string path = dir / name;
    WriteFileBytes(path, TileFileBytes(1, 2, 16));
    EXPECT_EQ(GetFileType(path), FileType::File);  // what the type check saw
    return path;
  }
  TempDir dir;
};

TEST_F(FileSwapTest, PathThatVanishedAfterTheCheckOpensToNull) {
  const std::string path = MakeFile("BACK0.FT1");
  fs::remove(path);
  EXPECT_EQ(OpenNativeFile(path, false), nullptr);
  EXPECT_EQ(OpenReadStream(path), nullptr);
  uint8_t count = 7, width = 8, height = 9;
  EXPECT_EQ(LoadPlanarTiles(path, count, width, height, true), nullptr);
  EXPECT_EQ(count, 7);  // left alone, as when the file cannot be opened
  EXPECT_EQ(width, 8);
  EXPECT_EQ(height, 9);
}

TEST_F(FileSwapTest, PathSwappedForADirectoryOpensToNull) {
  const std::string path = MakeFile("BACK0.FT1");
  fs::remove(path);
  fs::create_directory(path);
  std::FILE* file = OpenNativeFile(path, false);
  EXPECT_EQ(file, nullptr);
  if (file) std::fclose(file);
  EXPECT_EQ(OpenReadStream(path), nullptr);
  EXPECT_EQ(ReadRLEStream(path), nullptr);
}

#ifndef _WIN32
// FIFOs, mode bits and root are POSIX matters; on Windows a directory or a pipe cannot be opened
// as a file at all.
TEST_F(FileSwapTest, PathSwappedForAFifoOpensToNullWithoutBlocking) {
  const std::string path = MakeFile("BACK0.FT1");
  fs::remove(path);
  ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
  std::FILE* file = OpenWithoutHanging(path);
  EXPECT_EQ(file, nullptr);
  if (file) std::fclose(file);
}

TEST_F(FileSwapTest, FileWhoseModeForbidsReadingOpensToNull) {
  if (::geteuid() == 0) {
    GTEST_SKIP() << "root reads a file whatever its mode bits; the vanished and swapped paths stand for it";
  }
  const std::string path = MakeFile("BACK0.FT1");
  fs::permissions(path, fs::perms::none);
  EXPECT_EQ(OpenReadStream(path), nullptr);
  fs::permissions(path, fs::perms::owner_all);
}
#endif

// --- a directory or a FIFO where a file is expected -------------------------------------------------

TEST(FileExpectedTest, TileFileThatIsNoFileEndsWithItsMessage) {
  struct Case {
    const char* name;
    int slot;
    bool fifo;  // else a directory
  };
  std::vector<Case> cases = {{"a directory as BACK1", 1, false}};
#ifndef _WIN32
  cases.push_back({"a FIFO as SOLID2", 6, true});
#endif
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    WriteTileSet(dir.path(), "FT1");
    const fs::path odd = dir.path() / TileFileName(c.slot, "FT1");
    fs::remove(odd);
    if (!c.fifo) {
      fs::create_directory(odd);
    } else {
#ifndef _WIN32
      ASSERT_EQ(::mkfifo(odd.c_str(), 0644), 0);
#endif
    }
    std::array<ImagePtr, TileSetCount> slots;
    auto loading = std::async(std::launch::async, [&] { return LoadTileSetImages(dir / "LEVEL.FT1", slots); });
    ASSERT_EQ(loading.wait_for(std::chrono::seconds(10)), std::future_status::ready) << "loading blocked";
    EXPECT_EQ(loading.get(), "Error loading " + TileFileName(c.slot, "FT1"));
  }
}

TEST(FileExpectedTest, ObjectSheetThatIsNoFileIsAbsent) {
  TempDir dir;
  fs::create_directory(dir.path() / "objects.png");
  EXPECT_EQ(LoadObjectSheetImage(dir / "objects.png"), nullptr);
#ifndef _WIN32
  ASSERT_EQ(::mkfifo((dir.path() / "fifo.png").c_str(), 0644), 0);
  EXPECT_EQ(LoadObjectSheetImage(dir / "fifo.png"), nullptr);
#endif
  std::string error;
  EXPECT_EQ(ReadPng(dir / "objects.png", &error), nullptr);
  EXPECT_FALSE(error.empty());
}

// --- level paths with empty or unusual extensions -------------------------------------------------

TEST(LevelPathTest, TileFilesAreLookedUpWithTheLevelsOwnExtension) {
  struct Case {
    const char* level;   // relative to the test's folder
    const char* folder;  // where the tile files are looked up
    const char* extension;
  };
  const Case cases[] = {
      {"LEVEL.FT1", "", "FT1"},
      {"level.ft2", "", "ft2"},
      {"LEVEL.", "", ""},                      // a bare dot: BACK0. and so on
      {"LEVEL", "", ""},                       // no dot at all: the same names
      {"set.v2/LEVEL", "set.v2", ""},          // a dot in the folder is no extension
      {"LEVEL.FT1.BAK", "", "BAK"},            // only the last dot counts
      {"My Level.f t", "", "f t"},             // spaces are kept
      {".FT3", "", "FT3"},                     // a name that is all extension
      {"sub\\LEVEL.FT2", "sub", "FT2"},        // a backslash separates folders too
  };
  std::vector<Case> all(std::begin(cases), std::end(cases));
#ifndef _WIN32
  all.push_back({"niveau.\xC3\x89T1", "", "\xC3\x89T1"});  // UTF-8 kept byte for byte
#endif
  for (const Case& c : all) {
    SCOPED_TRACE(c.level);
    TempDir dir;
    WriteTileSet(dir.path() / c.folder, c.extension);
    const std::string level = dir.path().string() + "/" + c.level;
    std::array<ImagePtr, TileSetCount> slots;
    EXPECT_EQ(LoadTileSetImages(level, slots), "");
    for (const ImagePtr& image : slots) EXPECT_NE(image, nullptr);
    fs::remove(dir.path() / c.folder / TileFileName(7, c.extension));
    EXPECT_EQ(LoadTileSetImages(level, slots), "Error loading " + TileFileName(7, c.extension));
  }
}

// --- an object sheet that is a truncated or corrupt PNG --------------------------------------------

TEST(ObjectSheetFaultTest, TruncatedOrCorruptSheetsAreAbsent) {
  const std::vector<uint8_t> good = SheetPng();
  TempDir dir;
  WriteFileBytes(dir / "good.png", good);
  ASSERT_NE(LoadObjectSheetImage(dir / "good.png"), nullptr);

  auto cut = [&](size_t n) { return std::vector<uint8_t>(good.begin(), good.begin() + n); };
  auto flipped = [&](size_t at) {
    std::vector<uint8_t> bytes = good;
    bytes[at] ^= 0x5A;
    return bytes;
  };
  PixmapPtr small = CreatePixmap(16, 16);
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  const Case cases[] = {
      {"empty", {}},
      {"the signature alone", cut(8)},
      {"cut inside IHDR", cut(20)},
      {"cut after IHDR", cut(33)},
      {"cut inside the image data", cut(good.size() / 2)},
      {"without its IEND", cut(good.size() - 12)},
      {"IHDR's CRC wrong", flipped(29)},
      {"the width changed under its CRC", flipped(18)},
      {"compressed data damaged", flipped(45)},
      {"not a PNG", std::vector<uint8_t>{'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0}},
      {"a PNG of fewer than 96 cells", EncodePng(*small)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFileBytes(dir / "objects.png", c.bytes);
    EXPECT_EQ(LoadObjectSheetImage(dir / "objects.png"), nullptr);
  }
}

// --- fenxtool: outputs that cannot be written ---------------------------------------------------------
// Run through a POSIX shell, with /proc, FIFOs and ulimit.
#ifndef _WIN32

using ToolRun = CommandRun;

class ToolOutputFaultTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A run-length file that decodes to 1 MiB: the output is written in many pieces.
    std::shared_ptr<TRLEStream> out = WriteRLEStream(std::string(dir / "big.rle"));
    ASSERT_NE(out, nullptr);
    std::vector<uint8_t> bytes(1 << 20);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 2654435761u >> 13);
    out->WriteBytes(bytes);
    ASSERT_EQ(out->Close(), 0);
  }

  // fenxtool in the test's folder; prefix is shell run first (a limit, a trap).
  ToolRun Run(const std::string& args, const std::string& prefix = "") {
    return RunInFolder(dir.path(), prefix + " " + FenxtoolCommand(args) + " >/dev/null");
  }

  std::set<std::string> Names(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
  }

  TempDir dir;
};

TEST_F(ToolOutputFaultTest, OutputsWhereNoFileCanBeMadeAreReported) {
  WriteFileBytes(dir / "afile", {1, 2, 3});
  fs::create_directory(dir / "adir");
  const char* outputs[] = {
      "/proc/self/out.bin",  // no file can be created there, not even by root
      "missing/out.bin",     // the folder does not exist
      "afile/out.bin",       // the folder is a file
      "adir",                // the output is a folder
  };
  const std::set<std::string> before = Names(dir.path());
  for (const char* output : outputs) {
    SCOPED_TRACE(output);
    const ToolRun run = Run(std::string("rle decode big.rle ") + output);
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find(output), std::string::npos) << run.err;
    EXPECT_EQ(Names(dir.path()), before);
    EXPECT_TRUE(fs::is_empty(dir.path() / "adir"));
  }
}

// The commands that write their output in many pieces, each of 1 MiB from big.rle.
const char* const kPieceByPieceCommands[] = {"rle decode big.rle old.bin", "rle decode big.rle new.bin",
                                             "rlew expand --flag 0xFEFE big.rle new.bin", "rle encode big.rle new.bin",
                                             "rleb decode --pad --flag 0xFE big.rle -o new.bin"};

TEST_F(ToolOutputFaultTest, WriteThatFailsPartWayLeavesNothingUnderTheFinalName) {
  // A file-size limit of 64 KiB with its signal ignored makes the 1 MiB output's write fail part
  // way, as a full disk would.
  WriteFileBytes(dir / "old.bin", {'o', 'l', 'd'});
  const std::set<std::string> before = Names(dir.path());
  for (const char* command : kPieceByPieceCommands) {
    SCOPED_TRACE(command);
    const ToolRun run = Run(command, "trap '' XFSZ; ulimit -f 64;");
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find(".bin: cannot be written"), std::string::npos) << run.err;
    EXPECT_EQ(Names(dir.path()), before);  // no new file, no temporary file left
    EXPECT_EQ(ReadFileBytes(dir / "old.bin"), (std::vector<uint8_t>{'o', 'l', 'd'}));
  }
  // The same commands without the limit succeed, so the limit was the cause.
  EXPECT_EQ(Run("rle decode big.rle new.bin").status, 0);
  EXPECT_EQ(fs::file_size(dir / "new.bin"), size_t{1} << 20);
}

TEST_F(ToolOutputFaultTest, AFileSizeLimitInAnOrdinaryShellFailsTheWriteAndLeavesNothing) {
  // The shell leaves SIGXFSZ at its default, as a user's shell does: fenxtool does not end part
  // way but reports the failed write.
  WriteFileBytes(dir / "old.bin", {'o', 'l', 'd'});
  const std::set<std::string> before = Names(dir.path());
  for (const char* command : kPieceByPieceCommands) {
    SCOPED_TRACE(command);
    const ToolRun run = Run(command, "ulimit -f 64;");
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find(".bin: cannot be written"), std::string::npos) << run.err;
    EXPECT_EQ(Names(dir.path()), before);
    EXPECT_EQ(ReadFileBytes(dir / "old.bin"), (std::vector<uint8_t>{'o', 'l', 'd'}));
  }
  EXPECT_NE(Run("rle decode big.rle new.bin", "ulimit -f 64;").err.find("new.bin: cannot be written: File too large"),
            std::string::npos);
}

TEST_F(ToolOutputFaultTest, ASignalDuringTheWriteLeavesNoFile) {
  // 2 GiB of zeros take fenxtool many seconds to write: the signal comes part way.
  WriteFileBytes(dir / "zeros.rleb", {0xFF, 0xFF, 0xFF, 0x7F});
  WriteFileBytes(dir / "old.bin", {'o', 'l', 'd'});
  const std::set<std::string> before = Names(dir.path());
  for (const char* signal_name : {"TERM", "INT", "HUP", "KILL"}) {
    for (const char* output : {"old.bin", "new.bin"}) {
      SCOPED_TRACE(std::string(signal_name) + " " + output);
      // Every signal at its default, as in a terminal: a script's background command ignores SIGINT.
      const CommandRun run = RunInFolder(
          dir.path(), std::string("env --default-signal '" FENX_BIN_DIR "/fenxtool' rleb decode --pad --flag 0xFE zeros.rleb -o ") +
                          output + " 2>/dev/null & pid=$!; sleep 0.5; kill -" + signal_name +
                          " $pid; wait $pid; echo $?");
      EXPECT_NE(run.out, "0\n") << "the write ended before the signal";
      EXPECT_EQ(Names(dir.path()), before);
      EXPECT_EQ(ReadFileBytes(dir / "old.bin"), (std::vector<uint8_t>{'o', 'l', 'd'}));
    }
  }
}

TEST_F(ToolOutputFaultTest, OutputNamesUpToTheLimitAreWritten) {
  for (const size_t length : {233, 240, 255}) {
    SCOPED_TRACE(length);
    const std::string name = std::string(length - 4, 'n') + ".bin";
    EXPECT_EQ(Run("rle decode big.rle " + name).status, 0);  // a new file
    const ToolRun again = Run("rle decode big.rle " + name);  // replacing it
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(fs::file_size(dir / name), size_t{1} << 20);
    fs::remove(dir / name);
  }
  const ToolRun longer = Run("rle decode big.rle " + std::string(252, 'n') + ".bin");
  EXPECT_EQ(longer.status, 1);
  EXPECT_NE(longer.err.find("cannot be written: File name too long"), std::string::npos) << longer.err;
  EXPECT_EQ(Names(dir.path()), std::set<std::string>{"big.rle"});
}

TEST_F(ToolOutputFaultTest, AReplacedOutputKeepsItsMode) {
  for (const char* mode : {"600", "640", "755"}) {
    SCOPED_TRACE(mode);
    WriteFileBytes(dir / "private.bin", {'o', 'l', 'd'});
    const ToolRun run = Run("rle decode big.rle private.bin", std::string("chmod ") + mode + " private.bin;");
    EXPECT_EQ(run.status, 0) << run.err;
    const CommandRun stat = RunInFolder(dir.path(), "stat -c %a private.bin");
    EXPECT_EQ(stat.out, std::string(mode) + "\n");
    EXPECT_EQ(fs::file_size(dir / "private.bin"), size_t{1} << 20);
  }
  // A new output has the mode the umask gives.
  EXPECT_EQ(Run("rle decode big.rle new.bin", "umask 027;").status, 0);
  EXPECT_EQ(RunInFolder(dir.path(), "stat -c %a new.bin").out, "640\n");
}

TEST_F(ToolOutputFaultTest, InputsThatAreNoFilesAreReportedWithoutBlocking) {
  fs::create_directory(dir / "folder");
  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0644), 0);
  const ToolRun folder = Run("tiles folder -o out.png", "timeout 20");
  EXPECT_EQ(folder.status, 1);
  EXPECT_NE(folder.err.find("folder: is a directory"), std::string::npos) << folder.err;
  const ToolRun pipe = Run("tiles pipe -o out.png", "timeout 20");
  EXPECT_EQ(pipe.status, 1);
  EXPECT_NE(pipe.err.find("pipe: is not a regular file"), std::string::npos) << pipe.err;
  EXPECT_FALSE(fs::exists(dir.path() / "out.png"));
}
#endif

}  // namespace
}  // namespace fenx::test
