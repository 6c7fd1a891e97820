// The render library on its own, as a tool writer calls it: the object sheet of a request (a path,
// none, or the default beside the program or installed) loaded at once or on a thread, and a level
// drawn into a PNG of the canvas size, or the reason there is none.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <optional>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/path.h"
#include "platform/png.h"
#include "render/level_render.h"
#include "render/object_sheet.h"
#include "viewer_fixture.h"

namespace fenx {
namespace {

namespace fs = std::filesystem;
using test::ObjectSheetPixmap;

// The cast to unsigned char comes first because std::tolower is undefined for a negative value,
// which a plain char can hold for bytes above 0x7F.
std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

class ObjectSheetLoaderTest : public testing::Test {
 protected:
  // The reset runs on both sides of a test, so a test depends neither on what ran before it nor on
  // the next one resetting first.
  void SetUp() override { ResetViewerModules(); }
  void TearDown() override { ResetViewerModules(); }
  void Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    // The parent folders are made here, so a name such as "bare/share/fenx/objects.png" needs no
    // setup of its own. Writing "bare/bin/.keep" serves just to bring a program folder without a
    // sheet into being.
    fs::create_directories((dir_.path() / name).parent_path());
    test::WriteFileBytes(dir_.path() / name, bytes);
  }
  std::string Path(const std::string& name) const { return (dir_.path() / name).string(); }
  test::TempDir dir_;
};

TEST_F(ObjectSheetLoaderTest, ARequestNamesItsPlace) {
  const std::vector<uint8_t> sheet = EncodePng(*ObjectSheetPixmap());
  Write("bin/Objects.PNG", sheet);
  Write("bare/bin/.keep", {});
  Write("bare/share/fenx/objects.png", sheet);
  // Joined the way the lookup is expected to join it, because the paths are compared as text and
  // not as places on disk.
  const std::string installed = JoinPath(JoinPath(Path("bare/bin"), InstalledDataDirectory), ObjectSheetFile);

  struct Case {
    const char* request;
    std::string program_directory;
    std::string path;
    bool named;
  };
  // Only a path given in the request counts as named. Neither "elsewhere/my sheet.png" nor the
  // folder "empty" exists here, so a place comes back even when there is no file at it.
  const Case cases[] = {
      {"none", Path("bin"), "", false},
      {"elsewhere/my sheet.png", Path("bin"), "elsewhere/my sheet.png", true},
      {"", Path("bin"), Path("bin/Objects.PNG"), false},  // in any letter case
      {"", Path("bare/bin"), installed, false},           // else the installed one
      {"", Path("empty"), JoinPath(Path("empty"), ObjectSheetFile), false},  // else where it was looked for
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("request \"") + c.request + "\" from " + c.program_directory);
    const ObjectSheetPlace place = FindObjectSheet(c.request, c.program_directory);
    // Windows gives back the name asked for, its file system being blind to letter case.
    EXPECT_EQ(Lower(place.path), Lower(c.path));
    EXPECT_EQ(place.named, c.named);
    EXPECT_TRUE(place.notes.empty());
  }
}

TEST_F(ObjectSheetLoaderTest, TheDefaultNotesTheFilesPassedOverInOtherLetterCase) {
#ifdef _WIN32
  GTEST_SKIP() << "one folder cannot hold names that differ only in case";
#endif
  const std::vector<uint8_t> sheet = EncodePng(*ObjectSheetPixmap());
  Write("bin/OBJECTS.PNG", sheet);
  Write("bin/objects.PNG", sheet);
  // Either of the two files may be the one chosen. The single note carries the chosen file's path,
  // and its text names what was passed over.
  const ObjectSheetPlace place = FindObjectSheet("", Path("bin"));
  ASSERT_EQ(place.notes.size(), 1u);
  EXPECT_EQ(place.notes[0].path, place.path);
  EXPECT_NE(place.notes[0].text.find("not used:"), std::string::npos);
}

// Both ways of loading (at once, and decoded on a thread of its own) give the same for every place.
TEST_F(ObjectSheetLoaderTest, LoadingGivesTheSheetOrSaysWhyNot) {
  Write("good.png", EncodePng(*ObjectSheetPixmap()));
  // 256 pixels make 16 cells across, so 96 cells need 6 rows of them, 96 pixels high. At 95 pixels
  // only 5 rows are whole, which is 80 cells.
  Write("short.png", EncodePng(*CreatePixmap(256, 95)));  // a row of pixels short of 96 cells
  Write("text.png", std::vector<uint8_t>(300, 'x'));
  const std::string not_a_sheet = "is no object sheet (a PNG of at least 96 cells of 16 by 16 pixels)";
  struct Case {
    const char* name;
    ObjectSheetPlace place;
    bool image;
    std::string error;
    bool default_missing;
  };
  // The same fault is told in two ways. For a named sheet it goes into the error text; for the
  // default the error stays empty and default_missing is set, whether the file is absent or no
  // PNG. Asking for none sets neither.
  const Case cases[] = {
      {"none", {"", false, {}}, false, "", false},
      {"a good sheet named", {Path("good.png"), true, {}}, true, "", false},
      {"a good default", {Path("good.png"), false, {}}, true, "", false},
      {"a named sheet missing", {Path("missing.png"), true, {}}, false, "not found", false},
      {"a named sheet short of 96 cells", {Path("short.png"), true, {}}, false, not_a_sheet, false},
      {"a named file that is no PNG", {Path("text.png"), true, {}}, false, not_a_sheet, false},
      {"a named folder", {dir_.path().string(), true, {}}, false, not_a_sheet, false},
      {"the default missing", {Path("missing.png"), false, {}}, false, "", true},
      {"the default no PNG", {Path("text.png"), false, {}}, false, "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ObjectSheetLoader loader(c.place);
    // The loader already exists when LoadObjectSheet runs, so both may read the same file at once.
    // Take is called once for each loader.
    for (const ObjectSheet& sheet : {LoadObjectSheet(c.place), loader.Take()}) {
      ASSERT_EQ(sheet.image != nullptr, c.image);
      if (sheet.image) {
        EXPECT_EQ(sheet.image->count, ObjectSheetFrames);
      }
      EXPECT_EQ(sheet.error, c.error);
      EXPECT_EQ(sheet.default_missing, c.default_missing);
    }
  }
}

class LevelRenderTest : public testing::Test {
 protected:
  void SetUp() override {
    ResetViewerModules();
    // Slots 0 to 3 are BACK0 to BACK3 and slots 4 to 7 are SOLID0 to SOLID3, so slot 6 is written
    // as SOLID2.FT1. Each file takes its slot's colour, which lets a pixel tell which file it was
    // drawn from.
    for (int slot = 0; slot < TileSetCount; ++slot) {
      const std::string name = std::string(slot < 4 ? "BACK" : "SOLID") + char('0' + slot % 4) + ".FT1";
      test::WriteFileBytes(dir_.path() / name, test::TileFileOfColours({test::SlotColourIndex(slot, 0)}));
    }
    words_[test::CellIndex(0, 0)] = 1;                               // BACK0's tile
    // This CellIndex takes the row first, so (0, 1) is column 1 of the top row. A slot spans 1536
    // words, which puts SOLID3, slot 7, at 10752; the eight slots end at 12288, or 0x3000, where
    // the object words begin.
    words_[test::CellIndex(0, 1)] = static_cast<uint16_t>(7 * 1536);  // SOLID3's tile
    words_[test::CellIndex(0, 2)] = 0x3005;                          // object 5, filled from its left
  }
  void TearDown() override { ResetViewerModules(); }

  RenderedLevel Render(const RenderSettings& settings, int* sheets_asked = nullptr) {
    // No L.FT1 is ever written: the words are handed over directly, and the path serves to find
    // the tile files beside it.
    RenderedLevel rendered = RenderLevelPng(words_, dir_ / "L.FT1", settings, [sheets_asked] {
      if (sheets_asked) ++*sheets_asked;
      return ObjectSheetImage(ObjectSheetPixmap());
    });
    // Lets a test render several times in a loop, each time from the reset state that SetUp gave
    // the first.
    ResetViewerModules();
    return rendered;
  }

  test::TempDir dir_;
  // The braces zero the grid, so the cells that SetUp leaves alone hold word 0.
  LevelGrid words_{};
};

TEST_F(LevelRenderTest, TheCanvasIsTheWholeMapAtTheZoomOrTheViewersFrame) {
  for (uint8_t zoom = 1; zoom <= 4; ++zoom) {
    RenderSettings settings;
    settings.zoom = zoom;
    const CanvasSize whole = RenderCanvasSize(settings);
    EXPECT_EQ(whole.width, 2048 * zoom);
    EXPECT_EQ(whole.height, 1440 * zoom);
    // The last column and row of the map. The frame keeps its 640 by 480 at each zoom, even from a
    // corner where hardly any map is left.
    settings.scroll = ScrollPosition{127, 89};
    const CanvasSize frame = RenderCanvasSize(settings);
    EXPECT_EQ(frame.width, 640);
    EXPECT_EQ(frame.height, 480);
  }
}

TEST_F(LevelRenderTest, ALevelBecomesAPngOfItsCanvasWithItsTilesAndObjects) {
  struct Case {
    const char* name;
    RenderSettings settings;
  };
  const Case cases[] = {
      {"the whole map at zoom 1", {1, std::nullopt, false, 0, {}}},
      {"the whole map at zoom 2 on one thread", {2, std::nullopt, false, 1, {}}},
      {"the viewer's frame at zoom 3", {3, ScrollPosition{0, 0}, false, 0, {}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int sheets_asked = 0;
    const RenderedLevel rendered = Render(c.settings, &sheets_asked);
    EXPECT_EQ(rendered.level_error, "");
    EXPECT_EQ(rendered.picture_error, "");
    EXPECT_EQ(sheets_asked, 1);
    const PixmapPtr picture = DecodePng(rendered.png.data(), rendered.png.size());
    ASSERT_NE(picture, nullptr);
    const CanvasSize size = RenderCanvasSize(c.settings);
    ASSERT_EQ(picture->Width(), size.width);
    ASSERT_EQ(picture->Height(), size.height);
    // At zoom 2 a cell is 32 pixels, so the points read below are (16, 16), (63, 31), (65, 1) and
    // (95, 1): the middle of the first cell, the last pixel of the second, and both sides of the
    // object's cell.
    const int cell = 16 * c.settings.zoom;
    EXPECT_EQ(picture->ReadPixel(cell / 2, cell / 2), test::EgaColour(test::SlotColourIndex(0)));
    EXPECT_EQ(picture->ReadPixel(cell + cell - 1, cell - 1), test::EgaColour(test::SlotColourIndex(7)));
    EXPECT_EQ(picture->ReadPixel(2 * cell + 1, 1), test::ObjectColour(5));          // the sprite's left half
    EXPECT_EQ(picture->ReadPixel(3 * cell - 1, 1), test::EgaColour(test::SlotColourIndex(7)));  // under it
  }
}

TEST_F(LevelRenderTest, ARowHookGetsTheClampedOriginAndMarksTheRowsOnTheirWay) {
  struct Case {
    const char* name;
    std::optional<ScrollPosition> scroll;
    int32_t origin_column, origin_row;
  };
  // At zoom 1 the 640 by 480 frame shows 40 by 30 cells, so the furthest origin on the 128 by 90
  // map is (88, 60).
  const Case cases[] = {
      {"the whole map", std::nullopt, 0, 0},
      {"a frame inside the map", ScrollPosition{3, 4}, 3, 4},
      {"a frame past the corner, clamped as the viewer clamps it", ScrollPosition{1000, 1000}, 128 - 40, 90 - 30},
  };
  const uint32_t red = 0xffff0000u;  // ARGB
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RenderSettings settings;
    settings.scroll = c.scroll;
    const int32_t width = RenderCanvasSize(settings).width;
    int hooks_made = 0;
    // Starts off the map, so a hook that was never made cannot pass for one given the origin (0,
    // 0).
    ScrollPosition seen{-1, -1};
    settings.row_hook = [&](ScrollPosition origin) -> PictureRowsHook {
      ++hooks_made;
      seen = origin;
      // The band is rows first up to but not including end, and pixels points at row first. With
      // first 8 and a width of 640, row 10 starts 2 * 640 * 4 = 5120 bytes in. The bytes go in as
      // red, green, blue, alpha, while ReadPixel gives ARGB.
      return [width](int32_t first, int32_t end, uint8_t* pixels) {
        // Row 10's first pixel, whichever band holds it.
        if (first <= 10 && 10 < end) std::memcpy(pixels + static_cast<size_t>(10 - first) * width * 4, "\xff\0\0\xff", 4);
      };
    };
    const RenderedLevel rendered = Render(settings);
    ASSERT_EQ(rendered.picture_error, "");
    EXPECT_EQ(hooks_made, 1);
    EXPECT_EQ(seen.column, c.origin_column);
    EXPECT_EQ(seen.row, c.origin_row);
    const PixmapPtr picture = DecodePng(rendered.png.data(), rendered.png.size());
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->ReadPixel(0, 10), red);
    // The row below must stay as drawn, which shows that the mark landed once and at the right
    // stride.
    EXPECT_NE(picture->ReadPixel(0, 11), red);
  }
}

TEST_F(LevelRenderTest, AMissingTileFileIsTheViewersMessageAndNoPicture) {
  // The level's words use no SOLID1 tile, yet the whole set has to load before anything is drawn.
  fs::remove(dir_.path() / "SOLID1.FT1");
  const RenderedLevel rendered = Render(RenderSettings{});
  EXPECT_EQ(rendered.level_error, "Error loading SOLID1.FT1");
  EXPECT_EQ(rendered.failed_path, JoinPath(dir_.path().string(), "SOLID1.FT1"));
  EXPECT_EQ(rendered.picture_error, "");
  EXPECT_TRUE(rendered.png.empty());
}

}  // namespace
}  // namespace fenx
