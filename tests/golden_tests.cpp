// The demo level's pictures and its Tiled export against hashes checked in under tests/data/golden/,
// so that a change of art, renderer or export shows as a reviewed change of those files:
//   renders.txt  fenxtool render's pictures (whole map at zooms 1 to 4, a --view, --numbers), hashed
//                over their decoded pixels, so that an encoder change alone does not move them
//   tmx.txt      fenxtool tmx's files: the map's bytes, and each tileset image's decoded pixels
//   demo.txt     fenxtool demo's level and tile files, by their bytes
// They hold on every CPU: a build for another one (./dev cross) runs the same tests against them.
// After an intended change, re-record both files with one command (then review the diff):
//   FENX_RECORD_GOLDEN=1 build/bin/fenx_tests --gtest_filter='GoldenTest.*'
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "platform/png.h"
#include "test_support.h"

namespace fenx {
namespace {

const std::filesystem::path kGoldenDir = std::filesystem::path(FENX_TEST_DATA_DIR) / "golden";

// FNV-1a, 64 bits: stable across machines and builds, and enough to tell any change.
uint64_t Fnv1a(const uint8_t* data, size_t size, uint64_t hash = 0xcbf29ce484222325ull) {
  for (size_t i = 0; i < size; ++i) hash = (hash ^ data[i]) * 0x100000001b3ull;
  return hash;
}

std::string HexOf(uint64_t hash) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  return text;
}

// "WIDTHxHEIGHT HASH" of a PNG's decoded pixels (RGBA, row by row), or a line saying it did not
// decode.
std::string PixelLine(const std::filesystem::path& png) {
  std::string error;
  const std::vector<uint8_t> bytes = test::ReadFileBytes(png);
  PixmapPtr pixels = DecodePng(bytes.data(), bytes.size(), &error);
  if (!pixels) return "does not decode: " + error;
  const size_t size = static_cast<size_t>(pixels->Pitch()) * pixels->Height();
  return std::to_string(pixels->Width()) + "x" + std::to_string(pixels->Height()) + " pixels " +
         HexOf(Fnv1a(pixels->Pixels(), size));
}

// fenxtool in the test's folder; its exit status, what it wrote shown when it failed.
int RunFenxtool(const std::filesystem::path& folder, const std::string& arguments) {
  const test::CommandRun run = test::RunFenxtool(folder, arguments);
  if (run.status != 0) ADD_FAILURE() << "fenxtool " << arguments << ":\n" << run.out << run.err;
  return run.status;
}

// The lines of a golden file, comments and blank lines left out.
std::vector<std::string> GoldenLines(const std::string& name) {
  const std::vector<uint8_t> bytes = test::ReadFileBytes(kGoldenDir / name);
  std::istringstream text(std::string(bytes.begin(), bytes.end()));
  std::vector<std::string> lines;
  for (std::string line; std::getline(text, line);)
    if (!line.empty() && line[0] != '#') lines.push_back(line);
  return lines;
}

// Compares the lines made now with the golden file's, or writes them there when re-recording.
void ExpectGolden(const std::string& name, const std::string& header, const std::vector<std::string>& lines) {
  if (std::getenv("FENX_RECORD_GOLDEN")) {
    std::string text = header;
    for (const std::string& line : lines) text += line + "\n";
    std::filesystem::create_directories(kGoldenDir);
    test::WriteFileBytes(kGoldenDir / name, std::vector<uint8_t>(text.begin(), text.end()));
    return;
  }
  ASSERT_TRUE(std::filesystem::exists(kGoldenDir / name)) << kGoldenDir / name << " is missing";
  const std::vector<std::string> golden = GoldenLines(name);
  for (size_t i = 0; i < std::max(golden.size(), lines.size()); ++i) {
    const std::string made_now = i < lines.size() ? lines[i] : "(none)";
    const std::string checked_in = i < golden.size() ? golden[i] : "(none)";
    EXPECT_EQ(made_now, checked_in) << "line " << i + 1 << " of tests/data/golden/" << name
        << " (after an intended change: FENX_RECORD_GOLDEN=1 fenx_tests --gtest_filter='GoldenTest.*')";
  }
}

class GoldenTest : public testing::Test {
 protected:
  void SetUp() override {
#ifdef _WIN32
    GTEST_SKIP() << "the commands are run through a POSIX shell";
#endif
    ASSERT_EQ(RunFenxtool(dir_.path(), "demo '" + dir_.path().string() + "'"), 0);
  }
  std::string Level() const { return "'" + (dir_.path() / "DEMO.FT1").string() + "'"; }

  test::TempDir dir_;
};

TEST_F(GoldenTest, DemoRendersKeepTheirPixels) {
  const char* const cases[] = {
      "--zoom 1", "--zoom 2", "--zoom 3", "--zoom 4", "--view 37,52 --zoom 3", "--numbers --zoom 2",
  };
  std::vector<std::string> lines;
  for (const char* options : cases) {
    const std::filesystem::path out = dir_.path() / "render.png";
    ASSERT_EQ(RunFenxtool(dir_.path(), "render " + Level() + " " + options + " -o '" + out.string() + "'"), 0) << options;
    lines.push_back(std::string(options) + ": " + PixelLine(out));
  }
  ExpectGolden("renders.txt",
               "# fenxtool render of the demo level (objects.png beside fenxtool): options, then the size and\n"
               "# FNV-1a hash of the decoded RGBA pixels. Written by golden_tests.cpp; re-record with\n"
               "#   FENX_RECORD_GOLDEN=1 build/bin/fenx_tests --gtest_filter='GoldenTest.*'\n",
               lines);
}

TEST_F(GoldenTest, DemoTmxExportKeepsItsBytes) {
  const std::filesystem::path out = dir_.path() / "map";
  ASSERT_EQ(RunFenxtool(dir_.path(), "tmx " + Level() + " -o '" + out.string() + "'"), 0);
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(out)) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  std::vector<std::string> lines;
  for (const std::filesystem::path& file : files) {
    const std::string name = file.filename().string();
    if (file.extension() == ".png") {
      lines.push_back(name + ": " + PixelLine(file));
    } else {
      const std::vector<uint8_t> bytes = test::ReadFileBytes(file);
      lines.push_back(name + ": " + std::to_string(bytes.size()) + " bytes " + HexOf(Fnv1a(bytes.data(), bytes.size())));
    }
  }
  ExpectGolden("tmx.txt",
               "# fenxtool tmx of the demo level: each file it writes, the map by its bytes, the tileset images\n"
               "# by the size and FNV-1a hash of their decoded RGBA pixels. Written by golden_tests.cpp;\n"
               "# re-record with FENX_RECORD_GOLDEN=1 build/bin/fenx_tests --gtest_filter='GoldenTest.*'\n",
               lines);
}

TEST_F(GoldenTest, DemoFilesKeepTheirBytes) {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  std::vector<std::string> lines;
  for (const std::filesystem::path& file : files) {
    const std::vector<uint8_t> bytes = test::ReadFileBytes(file);
    lines.push_back(file.filename().string() + ": " + std::to_string(bytes.size()) + " bytes " +
                    HexOf(Fnv1a(bytes.data(), bytes.size())));
  }
  ExpectGolden("demo.txt",
               "# fenxtool demo: each file it writes, by its size and the FNV-1a hash of its bytes. Written by\n"
               "# golden_tests.cpp; re-record with FENX_RECORD_GOLDEN=1 build/bin/fenx_tests --gtest_filter='GoldenTest.*'\n",
               lines);
}

}  // namespace
}  // namespace fenx
