// The OS file layer with names beyond ASCII (UTF-8 in the system, UTF-16 on Windows), and moving
// a finished file over an existing one.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/path.h"
#include "platform/stream.h"
#include "test_support.h"

namespace fenx {
namespace {

using test::Hex;

// A path as the system's UTF-8 text, whatever the C++ library's own encoding for narrow strings.
std::string Utf8(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

// Latin, Greek and Japanese letters: no single ANSI code page holds them all.
const std::filesystem::path kFolder = std::filesystem::path(u8"Zwölf Äpfel") / u8"Ελληνικά 日本";
const std::filesystem::path kFile = u8"Ébène.FT1";

TEST(FilesTest, NamesBeyondAsciiAreFilesAndFolders) {
  test::TempDir dir;
  const std::filesystem::path folder = dir.path() / kFolder;
  std::filesystem::create_directories(folder);
  const std::string file = Utf8(folder / kFile);

  StreamPtr out = OpenWriteStream(file);
  ASSERT_TRUE(out);
  out->WriteShort(0x3037);
  out->WriteShort(0x1234);
  out->Close();

  EXPECT_EQ(GetFileType(Utf8(folder)), FileType::Directory);
  EXPECT_EQ(GetFileType(file), FileType::File);
  EXPECT_EQ(PathFileName(file), Utf8(kFile));
  StreamPtr in = OpenReadStream(file);
  ASSERT_TRUE(in);
  EXPECT_EQ(in->Size(), 4);
  EXPECT_EQ(in->ReadShort(), 0x3037);
  EXPECT_EQ(in->ReadShort(), 0x1234);
  // The file really has that name: the C++ library finds it under it.
  EXPECT_EQ(test::ReadFileBytes(folder / kFile), Hex("37 30 34 12"));
}

TEST(FilesTest, ReplaceFileMovesOverAnExistingFile) {
  test::TempDir dir;
  const std::filesystem::path folder = dir.path() / kFolder;
  std::filesystem::create_directories(folder);
  test::WriteFileBytes(folder / u8"neu.tmp", Hex("01 02 03"));
  test::WriteFileBytes(folder / kFile, Hex("AA BB"));

  ASSERT_TRUE(ReplaceFile(Utf8(folder / u8"neu.tmp"), Utf8(folder / kFile)));
  EXPECT_EQ(test::ReadFileBytes(folder / kFile), Hex("01 02 03"));
  EXPECT_FALSE(std::filesystem::exists(folder / u8"neu.tmp"));

  EXPECT_FALSE(ReplaceFile(Utf8(folder / u8"neu.tmp"), Utf8(folder / kFile)));  // nothing to move
  EXPECT_EQ(test::ReadFileBytes(folder / kFile), Hex("01 02 03"));
  EXPECT_TRUE(RemoveFile(Utf8(folder / kFile)));
  EXPECT_EQ(GetFileType(Utf8(folder / kFile)), FileType::None);
  EXPECT_FALSE(RemoveFile(Utf8(folder / kFile)));
}

TEST(FilesTest, TextThatIsNotUtf8NamesNothing) {
  test::TempDir dir;
  const std::string bad = Utf8(dir.path()) + "/\xFF\xFE.FT1";
  EXPECT_EQ(GetFileType(bad), FileType::None);
  EXPECT_FALSE(OpenReadStream(bad));
}

// The game's files come from case-blind file systems: a name is found in any letter case.
TEST(FilesTest, FindFileAnyCaseTakesTheExactNameElseOneInOtherLetterCase) {
  test::TempDir dir;
  const std::filesystem::path folder = dir.path() / kFolder;
  std::filesystem::create_directories(folder);
  test::WriteFileBytes(folder / "back0.ft1", Hex("01"));
  test::WriteFileBytes(folder / "Objects.PNG", Hex("02"));
  std::filesystem::create_directory(folder / "back2.ft1");  // a folder is no file
  const std::string base = Utf8(folder);

  struct Case {
    const char* name;
    std::vector<uint8_t> content;  // empty: nothing is found
  };
  const Case cases[] = {
      {"BACK0.FT1", Hex("01")}, {"back0.ft1", Hex("01")}, {"objects.png", Hex("02")},
      {"BACK2.FT1", {}},        {"BACK3.FT1", {}},        {"back0.ft", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> others = {"stale"};
    const std::string path = FindFileAnyCase(base, c.name, &others);
    EXPECT_TRUE(others.empty());
    if (c.content.empty()) {
      EXPECT_EQ(path, JoinPath(base, c.name));  // the name as asked, which opens nothing
      EXPECT_FALSE(OpenReadStream(path));
      continue;
    }
    EXPECT_EQ(PathDirectory(path), base);
    StreamPtr in = OpenReadStream(path);
    ASSERT_TRUE(in);
    EXPECT_EQ(in->ReadByte(), c.content[0]);
  }

  // A bare name is looked for in the current directory, and comes back bare.
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(folder);
  const std::string bare = FindFileAnyCase("", "OBJECTS.png");
  std::filesystem::current_path(before);
  EXPECT_EQ(PathDirectory(bare), "");
  EXPECT_EQ(GetFileType(Utf8(folder / bare)), FileType::File);
}

#ifndef _WIN32
// Only where names are case-sensitive can one folder hold several of them.
TEST(FilesTest, FindFileAnyCaseTakesTheExactNameOrTheFirstInByteOrderAndNamesTheOthers) {
  test::TempDir dir;
  for (const char* name : {"bAck1.fT1", "back1.ft1", "Back1.FT1", "BACK1.ft1", "SOLID0.FT1", "solid0.ft1"}) {
    test::WriteFileBytes(dir.path() / name, Hex("00"));
  }
  const std::string base = dir.path().string();
  std::vector<std::string> others;
  EXPECT_EQ(FindFileAnyCase(base, "BACK1.FT1", &others), base + "/BACK1.ft1");
  EXPECT_EQ(others, (std::vector<std::string>{"Back1.FT1", "bAck1.fT1", "back1.ft1"}));
  EXPECT_EQ(FindFileAnyCase(base, "SOLID0.FT1", &others), base + "/SOLID0.FT1");
  EXPECT_TRUE(others.empty());
  // Letters beyond ASCII keep their case: no folding of UTF-8 bytes.
  const std::string upper = "\xC3\x89" "B\xC3\x88" "NE";  // "ÉBÈNE" in UTF-8
  const std::string lower = "\xC3\xA9" "b\xC3\xA8" "ne";  // "ébène"
  test::WriteFileBytes(dir.path() / (upper + ".FT1"), Hex("00"));
  EXPECT_EQ(FindFileAnyCase(base, lower + ".ft1"), base + "/" + lower + ".ft1");
  EXPECT_EQ(FindFileAnyCase(base, upper + ".ft1"), base + "/" + upper + ".FT1");
}
#endif

TEST(FilesTest, ResolvePathJoinsOnlyARelativePath) {
  struct Case {
    const char* directory;
    const char* path;
    const char* resolved;
  };
#ifdef _WIN32
  const Case cases[] = {
      {"C:\\start", "levels\\L.FT1", "C:\\start\\levels\\L.FT1"},
      {"C:\\start", "D:\\levels\\L.FT1", "D:\\levels\\L.FT1"},
      {"C:\\start", "\\levels\\L.FT1", "C:\\levels\\L.FT1"},  // the root of the start's drive
      {"", "L.FT1", "L.FT1"},
  };
#else
  const Case cases[] = {
      {"/start", "levels/L.FT1", "/start/levels/L.FT1"},
      {"/start/", "L.FT1", "/start/L.FT1"},
      {"/start", "/levels/L.FT1", "/levels/L.FT1"},
      {"/start", "C:\\levels\\L.FT1", "/start/C:\\levels\\L.FT1"},  // a backslash is a letter here
      {"", "L.FT1", "L.FT1"},
  };
#endif
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.directory) + " + " + c.path);
    EXPECT_EQ(ResolvePath(c.directory, c.path), c.resolved);
  }
}

}  // namespace
}  // namespace fenx
