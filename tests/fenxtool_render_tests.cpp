// fenxtool render run as a program on a small level set made by the test: the whole map at an
// exact scale, the viewer's frame with --view, numbers, the object sheet choices, and its errors.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "export/png_write.h"
#include "planar/palette.h"
#include "level/tile_files.h"
#include "planar/planar_encoder.h"
#include "platform/pixmap.h"
#include "platform/png.h"
#include "test_support.h"
#include "viewer/level.h"

namespace fenx {
namespace {

constexpr uint32_t kClear = 0xFF800080;  // the viewer's clear colour, opaque

// Tile t of set k: 4 by 4 squares of palette colours, different in every set and tile.
uint32_t TileTexel(int set, int tile, int x, int y) {
  return DefaultEgaPalette[(set * 3 + tile + x / 4 + 3 * (y / 4)) % 16];
}

// Object n of the sheet: a square of colour n % 15 + 1 with a transparent border two pixels wide.
uint32_t SheetTexel(int n, int x, int y) {
  const bool border = x < 2 || y < 2 || x > 13 || y > 13;
  return border ? 0x00000000 : DefaultEgaPalette[n % 15 + 1];
}

uint16_t Tile(int set, int frame) { return TileWord(set, frame); }

class RenderTest : public testing::Test {
 protected:
  void SetUp() override {
#ifdef _WIN32
    GTEST_SKIP() << "the commands are run through a POSIX shell";
#endif
    for (int set = 0; set < 8; ++set) {
      PixmapPtr strip = CreatePixmap(16, 48);
      for (int t = 0; t < 3; ++t) {
        for (int y = 0; y < 16; ++y) {
          for (int x = 0; x < 16; ++x) strip->WritePixel(x, t * 16 + y, TileTexel(set, t, x, y));
        }
      }
      test::WriteFileBytes(dir_.path() / TileFileName(set, "FT1"), EncodePlanarTiles(*strip, false, 16).bytes);
    }
    PixmapPtr sheet = CreatePixmap(256, 96);
    for (int n = 0; n < 96; ++n) {
      for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) sheet->WritePixel((n % 16) * 16 + x, (n / 16) * 16 + y, SheetTexel(n, x, y));
      }
    }
    test::WriteFileBytes(dir_.path() / "sheet.png", EncodePng(*sheet));

    level_.fill(0);
    Set(0, 0, Tile(0, 0) | 1);      // BACK0 frame 0 is word 1
    Set(1, 0, Tile(7, 2) | 0x1F);   // the low bits play no part
    Set(4, 0, Tile(3, 1));
    Set(5, 0, 0x3005);              // object 5, its background from the left
    Set(7, 0, 0x3041);              // object 65 over an empty cell
    Set(8, 0, 0x3140);              // no object code: object 64's sprite as background
    Set(51, 40, 0x3060);            // object 96, which the sheet lacks, over the tile to its left
    Set(127, 89, Tile(5, 1));
    Set(50, 40, Tile(2, 2));
    WriteLevel();
  }

  void Set(int c, int r, uint16_t word) { level_[r * LevelColumns + c] = word; }
  void WriteLevel(const std::string& name = "L.FT1") { test::WriteLevelFile(dir_.path() / name, level_); }

  using Result = test::CommandRun;
  Result Run(const std::string& args) { return test::RunFenxtool(dir_.path(), "render " + args); }
  PixmapPtr Picture(const std::string& name) {
    const std::vector<uint8_t> png = test::ReadFileBytes(dir_.path() / name);
    return DecodePng(png.data(), png.size());
  }
  // Renders and reads back the picture; fails the test when the command fails.
  PixmapPtr Render(const std::string& args) {
    const Result r = Run("L.FT1 -o out.png --objects sheet.png " + args);
    EXPECT_EQ(r.status, 0) << r.err;
    return Picture("out.png");
  }

  test::TempDir dir_;
  LevelGrid level_{};
};

TEST_F(RenderTest, WholeMapIsEveryCellAtAnExactScale) {
  for (int z = 1; z <= 4; ++z) {
    SCOPED_TRACE("zoom " + std::to_string(z));
    PixmapPtr map = Render("--zoom " + std::to_string(z));
    ASSERT_NE(map, nullptr);
    ASSERT_EQ(map->Width(), 2048 * z);
    ASSERT_EQ(map->Height(), 1440 * z);
    // Each texel covers z by z pixels; sample the corners of every texel block of the cells.
    auto texel = [&](int c, int r, int x, int y) { return map->ReadPixel((c * 16 + x) * z, (r * 16 + y) * z); };
    auto texel_end = [&](int c, int r, int x, int y) {
      return map->ReadPixel((c * 16 + x) * z + z - 1, (r * 16 + y) * z + z - 1);
    };
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 16; ++x) {
        ASSERT_EQ(texel(0, 0, x, y), TileTexel(0, 0, x, y));
        ASSERT_EQ(texel_end(1, 0, x, y), TileTexel(7, 2, x, y));
        ASSERT_EQ(texel(127, 89, x, y), TileTexel(5, 1, x, y));
        ASSERT_EQ(texel_end(50, 40, x, y), TileTexel(2, 2, x, y));
        ASSERT_EQ(texel(2, 0, x, y), kClear);  // an empty cell
        // Object 5 over the tile copied from its left; object 65 over the clear colour.
        const uint32_t sprite5 = SheetTexel(5, x, y);
        ASSERT_EQ(texel(5, 0, x, y), (sprite5 >> 24) ? sprite5 : TileTexel(3, 1, x, y));
        const uint32_t sprite65 = SheetTexel(65, x, y);
        ASSERT_EQ(texel_end(7, 0, x, y), (sprite65 >> 24) ? sprite65 : kClear);
        const uint32_t sprite64 = SheetTexel(64, x, y);
        ASSERT_EQ(texel(8, 0, x, y), (sprite64 >> 24) ? sprite64 : kClear);
        ASSERT_EQ(texel(51, 40, x, y), TileTexel(2, 2, x, y));  // a frame the sheet lacks draws nothing
      }
    }
    if (z == 1) {
      for (int y = 0; y < map->Height(); ++y) {
        for (int x = 0; x < map->Width(); ++x) ASSERT_EQ(map->ReadPixel(x, y) >> 24, 0xFFu) << x << "," << y;
      }
    }
  }
}

TEST_F(RenderTest, ViewIsTheFrameTheViewerShows) {
  // At zooms 1, 2 and 4 a frame is a 640 by 480 crop of the whole map at that zoom.
  struct Case {
    int z, column, row;
  };
  for (const Case& c : {Case{1, 0, 0}, Case{1, 3, 0}, Case{2, 100, 70}, Case{4, 1, 0}, Case{4, 118, 82}}) {
    SCOPED_TRACE(std::to_string(c.z) + " at " + std::to_string(c.column) + "," + std::to_string(c.row));
    PixmapPtr map = Render("--zoom " + std::to_string(c.z));
    PixmapPtr frame = Render("--zoom " + std::to_string(c.z) + " --view " + std::to_string(c.column) + "," +
                             std::to_string(c.row));
    ASSERT_EQ(frame->Width(), 640);
    ASSERT_EQ(frame->Height(), 480);
    const int left = c.column * 16 * c.z, top = c.row * 16 * c.z;
    for (int y = 0; y < 480; ++y) {
      for (int x = 0; x < 640; ++x) ASSERT_EQ(frame->ReadPixel(x, y), map->ReadPixel(left + x, top + y)) << x << "," << y;
    }
  }
}

TEST_F(RenderTest, ViewIsClampedAsTheViewerClampsIt) {
  struct Case {
    int z;
    std::string asked, clamped;
  };
  const Case cases[] = {
      {1, "127,89", "88,60"}, {2, "0x7F,16", "108,16"}, {3, "127,89", "114,80"}, {4, "119,83", "118,82"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.asked);
    const std::string zoom = "--zoom " + std::to_string(c.z) + " --view ";
    PixmapPtr asked = Render(zoom + c.asked);
    PixmapPtr clamped = Render(zoom + c.clamped);
    ASSERT_TRUE(asked && clamped);
    ASSERT_EQ(test::ToHex(std::vector<uint8_t>(asked->Pixels(), asked->Pixels() + 640 * 480 * 4)),
              test::ToHex(std::vector<uint8_t>(clamped->Pixels(), clamped->Pixels() + 640 * 480 * 4)));
  }
  // At zoom 3 a virtual pixel is 640 / 213 pixels across and the 14th column is cut by the right
  // edge: the window's last pixel shows texel 4 of the bottom row of the tile at (127, 89).
  PixmapPtr corner = Render("--zoom 3 --view 114,80");
  EXPECT_EQ(corner->ReadPixel(639, 479), TileTexel(5, 1, 4, 15));
}

TEST_F(RenderTest, NumbersReplaceObjectSpritesAsTabAndAMissingSheetDo) {
  PixmapPtr sprites = Render("--view 0,0");
  PixmapPtr numbers = Render("--view 0,0 --numbers");
  const Result none = Run("L.FT1 -o none.png --objects none --view 0,0");
  ASSERT_EQ(none.status, 0) << none.err;
  PixmapPtr no_sheet = Picture("none.png");
  constexpr uint32_t kWhite = 0xFFFFFFFF;
  // Every pixel of cell c is white text or what lies under the text; some are white.
  auto text_over = [](const PixmapPtr& p, int c, const std::function<uint32_t(int, int)>& under) {
    bool white = false;
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 16; ++x) {
        const uint32_t pixel = p->ReadPixel(c * 16 + x, y);
        if (pixel == kWhite) white = true;
        else if (pixel != under(x, y)) return false;
      }
    }
    return white;
  };
  auto tile_under_5 = [](int x, int y) { return TileTexel(3, 1, x, y); };
  auto nothing = [](int, int) { return kClear; };
  auto sprite_64 = [](int x, int y) { return (SheetTexel(64, x, y) >> 24) ? SheetTexel(64, x, y) : kClear; };

  EXPECT_EQ(sprites->ReadPixel(5 * 16 + 7, 7), SheetTexel(5, 7, 7));
  EXPECT_TRUE(text_over(numbers, 5, tile_under_5));
  EXPECT_TRUE(text_over(numbers, 7, nothing));
  EXPECT_TRUE(text_over(no_sheet, 5, tile_under_5));
  // The background word 0x3140 stays a sprite with --numbers, and becomes text without a sheet.
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) ASSERT_EQ(numbers->ReadPixel(8 * 16 + x, y), sprite_64(x, y));
  }
  EXPECT_TRUE(text_over(no_sheet, 8, nothing));
  // Tile cells are the same in all three.
  for (int x = 0; x < 32; ++x) {
    EXPECT_EQ(numbers->ReadPixel(x, 7), sprites->ReadPixel(x, 7));
    EXPECT_EQ(no_sheet->ReadPixel(x, 7), sprites->ReadPixel(x, 7));
  }
}

// A level without an empty cell, so that the clear colour shows only through sprites: rendered
// alone (on every core) and in batch work (one thread per level), the same bytes, and every cell
// of the picture its tile, its sprite over it.
TEST_F(RenderTest, AFullMapIsTheSameOnEveryCoreAndOnOneThread) {
  for (int r = 0; r < LevelRows; ++r) {
    for (int c = 0; c < LevelColumns; ++c) {
      const int set = (r * 3 + c) % 8, frame = (r + c * 5) % 3;
      Set(c, r, (r * 7 + c) % 29 == 0 ? static_cast<uint16_t>(0x3000 + (r + c) % 96) : Tile(set, frame));
    }
  }
  WriteLevel();
  for (int z : {1, 3}) {
    SCOPED_TRACE("zoom " + std::to_string(z));
    const std::string zoom = " --objects sheet.png --zoom " + std::to_string(z);
    ASSERT_EQ(Run("L.FT1 -o out.png" + zoom).status, 0);
    ASSERT_EQ(Run("L.FT1 -o batch/" + zoom).status, 0);
    const std::vector<uint8_t> alone = test::ReadFileBytes(dir_.path() / "out.png");
    EXPECT_TRUE(alone == test::ReadFileBytes(dir_.path() / "batch" / "L_FT1.png"));
    const PixmapPtr map = DecodePng(alone.data(), alone.size());
    ASSERT_NE(map, nullptr);
    LevelGrid background, objects;
    SplitLevelLayers(level_, background, objects);
    // A word's texel as drawn: a tile, an object's sprite over what is below, or nothing.
    const auto over = [](uint16_t word, int x, int y, uint32_t below) {
      if (word == 0) return below;
      if (word < 0x3000) return TileTexel(word / 1536, (word % 1536) / 32, x, y);
      const uint32_t sprite = SheetTexel(word & 0xFF, x, y);
      return (sprite >> 24) ? sprite : below;
    };
    for (int r = 0; r < LevelRows; ++r) {
      for (int c = 0; c < LevelColumns; ++c) {
        const int i = r * LevelColumns + c;
        for (int y = 0; y < 16; y += 5) {
          for (int x = 0; x < 16; x += 3) {
            const uint32_t expected = over(objects[i], x, y, over(background[i], x, y, kClear));
            ASSERT_EQ(map->ReadPixel((c * 16 + x) * z + z / 2, (r * 16 + y) * z + z / 2), expected)
                << "cell " << c << "," << r << " texel " << x << "," << y;
          }
        }
      }
    }
  }
}

TEST_F(RenderTest, WritesAnExactPalettePng) {
  ASSERT_EQ(Run("L.FT1 -o out.png --objects sheet.png").status, 0);
  const std::vector<uint8_t> png = test::ReadFileBytes(dir_.path() / "out.png");
  ASSERT_GT(png.size(), 26u);
  EXPECT_EQ(png[25], 3) << "IHDR colour type";  // indexed colour: at most 256 colours in the map
}

TEST_F(RenderTest, RefusesWhatTheViewerWouldNotShow) {
  struct Case {
    std::string args;
    int status;
    std::string message;
  };
  std::filesystem::copy_file(dir_.path() / "L.FT1", dir_.path() / "ONE.FT2");
  std::vector<uint8_t> short_level(LevelFileSize - 1, 0);
  test::WriteFileBytes(dir_.path() / "SHORT.FT1", short_level);
  const Case cases[] = {
      {"ONE.FT2 -o out.png", 1, "Error loading BACK0.FT2"},
      {"SHORT.FT1 -o out.png", 1, "SHORT.FT1: is 23039 bytes; a level file is exactly 23040 bytes"},
      {"MISSING.FT1 -o out.png", 1, "MISSING.FT1"},
      {"L.FT1 -o out.png --zoom 5", 2, "--zoom: 5 is out of range (1 to 4)"},
      {"L.FT1 -o out.png --zoom 0", 2, "--zoom: 0 is out of range (1 to 4)"},
      {"L.FT1 -o out.png --view 3", 2, "COL,ROW"},
      {"L.FT1 -o out.png --view a,b", 2, "COL,ROW"},
      // The scroll position is a cell: the viewer's clamp applies inside the map, not beyond it.
      {"L.FT1 -o out.png --view -1,0", 2, "--view: COL -1 is out of range (0 to 127)"},
      {"L.FT1 -o out.png --view 0,90", 2, "--view: ROW 90 is out of range (0 to 89)"},
      {"L.FT1 -o out.png --objects nothing.png", 1, "nothing.png: not found"},
      {"L.FT1 -o out.png --objects L.FT1", 1, "L.FT1: is no object sheet"},
      {"- -o out.png", 1, "a level must be a file"},
      {"L.FT1", 2, "--output"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const Result r = Run(c.args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(dir_.path() / "out.png"));
  }
  // The tile files are tried in the viewer's order: only SOLID3 missing names SOLID3.
  std::filesystem::remove(dir_.path() / "SOLID3.FT1");
  const Result r = Run("L.FT1 -o out.png");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("Error loading SOLID3.FT1"), std::string::npos) << r.err;
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "out.png"));
}

// A tile file that cannot be loaded stops every command that draws the level with the viewer's
// message, the level, the full path looked for beside it and why nothing was had there.
TEST_F(RenderTest, AMissingTileFileIsNamedWhereItWasLookedForByEveryCommand) {
  const std::filesystem::path set = std::filesystem::canonical(dir_.path());
  std::filesystem::create_directories(dir_.path() / "alone");
  std::filesystem::copy_file(dir_.path() / "L.FT1", dir_.path() / "alone" / "L.FT1");
  std::filesystem::remove(dir_.path() / "SOLID1.FT1");
  std::filesystem::create_directory(dir_.path() / "SOLID1.FT1");
  const std::string beside = " (a level's tile files are looked for beside it, in any letter case)\n";
  const std::string alone = "L.FT1: Error loading BACK0.FT1: ";
  const std::string folder = "fenxtool: L.FT1: Error loading SOLID1.FT1: ";
  const struct {
    std::string args;
    std::string before;  // the message up to the path; a level in alone/ is named by its path there
    std::filesystem::path path;
    std::string after;
  } cases[] = {
      {"render alone/L.FT1 -o out.png --objects sheet.png", alone, set / "alone" / "BACK0.FT1", " not found" + beside},
      {"render alone/L.FT1 L.FT1 -o pictures --objects sheet.png", alone, set / "alone" / "BACK0.FT1",
       " not found" + beside},
      {"render alone -o pictures --objects sheet.png", alone, set / "alone" / "BACK0.FT1", " not found" + beside},
      {"tmx alone/L.FT1 -o tiled --objects sheet.png", alone, set / "alone" / "BACK0.FT1", " not found" + beside},
      {"render L.FT1 -o out.png --objects sheet.png", folder, set / "SOLID1.FT1", " is a folder" + beside},
      {"tmx L.FT1 -o tiled --objects sheet.png", folder, set / "SOLID1.FT1", " is a folder" + beside},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    const Result r = test::RunFenxtool(dir_.path(), c.args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(test::PathShownBetween(r.err, c.before, c.after), c.path.string()) << r.err;
    if (c.before == alone) {
      const size_t at = r.err.find(c.before);
      const size_t line = at == std::string::npos || r.err.rfind('\n', at) == std::string::npos ? 0 : r.err.rfind('\n', at) + 1;
      EXPECT_EQ(r.err.compare(line, 15, "fenxtool: alone"), 0) << r.err;
    }
    EXPECT_FALSE(std::filesystem::exists(dir_.path() / "out.png"));
    EXPECT_FALSE(std::filesystem::exists(dir_.path() / "tiled"));
  }
}

// A level set copied from a DOS or Windows folder keeps whatever letter case the copy gave it:
// render (single and batch), info and tmx find its tile files in any case, as the viewer does.
TEST_F(RenderTest, TileFilesAreFoundInAnyLetterCaseByEveryCommand) {
  const PixmapPtr expected = Render("");
  ASSERT_TRUE(expected);
  const Result before = test::RunFenxtool(dir_.path(), "info L.FT1");
  ASSERT_EQ(before.status, 0) << before.err;
  for (int set = 0; set < 8; ++set) {
    const std::string upper = TileFileName(set, "FT1");
    const std::string other = std::string(set < 4 ? "back" : "Solid") + std::to_string(set % 4) + (set % 2 ? ".ft1" : ".Ft1");
    std::filesystem::rename(dir_.path() / upper, dir_.path() / other);
  }

  const auto same_picture = [&](const std::string& name) {
    const PixmapPtr picture = Picture(name);
    ASSERT_TRUE(picture) << name;
    EXPECT_EQ(std::vector<uint8_t>(picture->Pixels(), picture->Pixels() + picture->Pitch() * picture->Height()),
              std::vector<uint8_t>(expected->Pixels(), expected->Pixels() + expected->Pitch() * expected->Height()))
        << name;
  };
  Result r = Run("L.FT1 -o single.png --objects sheet.png");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  same_picture("single.png");
  r = Run(". -o pictures/ --objects sheet.png");
  EXPECT_EQ(r.status, 0) << r.err;
  same_picture("pictures/L_FT1.png");
  r = test::RunFenxtool(dir_.path(), "info L.FT1");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, before.out);  // the names as the viewer looks for them
  r = test::RunFenxtool(dir_.path(), "tmx L.FT1 -o tiled --objects sheet.png");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(std::filesystem::exists(dir_.path() / "tiled" / "L_FT1.tmx"));
}

// Where names are case-sensitive, one folder can hold several that differ only in case: every
// command takes the first in byte order and warns, naming the others.
TEST_F(RenderTest, OfSeveralTileFilesInOtherCaseTheFirstInByteOrderIsTakenWithAWarning) {
  std::filesystem::rename(dir_.path() / "BACK1.FT1", dir_.path() / "back1.ft1");
  test::WriteFileBytes(dir_.path() / "BACK1.Ft1", test::ReadFileBytes(dir_.path() / "back1.ft1"));
  const std::string warning = "fenxtool: BACK1.Ft1: warning: taken for BACK1.FT1; not used: back1.ft1\n";
  for (const std::string command : {"render L.FT1 -o several.png --objects sheet.png",
                                    "render L.FT1 -o several/ --objects sheet.png", "info L.FT1",
                                    "tmx L.FT1 -o several-tiled --objects sheet.png"}) {
    SCOPED_TRACE(command);
    const Result r = test::RunFenxtool(dir_.path(), command);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find(warning), std::string::npos) << r.err;
  }
}

// objects.png beside fenxtool, in any letter case: the program copied to a folder of its own.
TEST_F(RenderTest, TheSheetBesideTheProgramIsFoundInAnyLetterCase) {
  const PixmapPtr expected = Render("");
  ASSERT_TRUE(expected);
  std::filesystem::create_directory(dir_.path() / "bin");
  std::filesystem::copy_file(FENX_BIN_DIR "/fenxtool", dir_.path() / "bin" / "fenxtool");
  std::filesystem::copy_file(dir_.path() / "sheet.png", dir_.path() / "bin" / "OBJECTS.png");
  const Result r = test::RunInFolder(dir_.path(), "bin/fenxtool render L.FT1 -o beside.png");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const PixmapPtr picture = Picture("beside.png");
  ASSERT_TRUE(picture);
  EXPECT_EQ(std::vector<uint8_t>(picture->Pixels(), picture->Pixels() + picture->Pitch() * picture->Height()),
            std::vector<uint8_t>(expected->Pixels(), expected->Pixels() + expected->Pitch() * expected->Height()));
}

// render (one level and batch work), tmx and site find and check their sheet in one way: a sheet
// named must load, none is none, and a default that is missing is a warning.
const char* const kDrawingCommands[] = {"render L.FT1 -o out.png", "render L.FT1 -o out/", "tmx L.FT1 -o out",
                                        "site L.FT1 -o out"};

TEST_F(RenderTest, EveryCommandThatDrawsTakesTheSheetItIsGivenInOneWay) {
  struct Case {
    const char* objects;
    int status;
    const char* message;  // in standard error; "" for none at all
  };
  const Case cases[] = {
      {" --objects nothing.png", 1, "fenxtool: nothing.png: not found"},
      {" --objects L.FT1", 1, "fenxtool: L.FT1: is no object sheet (a PNG of at least 96 cells of 16 by 16 pixels)"},
      {" --objects none", 0, ""},
      {" --objects sheet.png", 0, ""},
  };
  for (const std::string command : kDrawingCommands) {
    for (const Case& c : cases) {
      SCOPED_TRACE(command + c.objects);
      std::filesystem::remove_all(dir_.path() / "out.png");
      std::filesystem::remove_all(dir_.path() / "out");
      const Result r = test::RunFenxtool(dir_.path(), command + c.objects);
      EXPECT_EQ(r.status, c.status) << r.err;
      if (*c.message == 0) {
        EXPECT_EQ(r.err.find("fenxtool:"), std::string::npos) << r.err;
      } else {
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
      }
    }
  }
}

TEST_F(RenderTest, EveryCommandThatDrawsWarnsWhenTheDefaultSheetIsMissing) {
  std::filesystem::create_directory(dir_.path() / "bin");
  std::filesystem::copy_file(FENX_BIN_DIR "/fenxtool", dir_.path() / "bin" / "fenxtool");  // no sheet beside it
  for (const std::string command : kDrawingCommands) {
    SCOPED_TRACE(command);
    const Result r = test::RunInFolder(dir_.path(), "bin/fenxtool " + command);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("/bin/objects.png: warning: no object sheet there; "), std::string::npos) << r.err;
  }
}

}  // namespace
}  // namespace fenx
