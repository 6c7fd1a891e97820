// The OS file layer with names beyond ASCII (UTF-8 in the system, UTF-16 on Windows), and moving
// a finished file over an existing one.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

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

}  // namespace
}  // namespace fenx
