// The viewer's start-up on the scripted backend: choosing the level (argument or dialog), the
// silent rejections, the window and its caption, the tile files beside the level and their error
// message, and the object sheet beside the program.
#include <functional>
#include <optional>
#include <set>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "platform/files.h"
#include "platform/input.h"
#include "platform/path.h"

#include "viewer_fixture.h"

namespace fenx::test {
namespace {

const std::string kTitle = "FENX TOLMAR Level Viewer v1.0";

class ViewerStartupTest : public ViewerRunTest {
 protected:
  void ExpectNothingShown() {
    EXPECT_EQ(sys->Window().open_calls, 0);
    EXPECT_TRUE(sys->Messages().empty());
    EXPECT_TRUE(sys->Frames().empty());
  }
  void ExpectDialogAsked() {
    ASSERT_EQ(sys->DialogCalls().size(), 1u);
    EXPECT_EQ(sys->DialogCalls()[0].title, "Fenx Level File");
    EXPECT_EQ(sys->DialogCalls()[0].filter, "Fenx Data Files (*.FT1, FT2, FT3):FT1,FT2,FT3");
    EXPECT_EQ(sys->DialogCalls()[0].initial_path, "");
  }
  // The level shown (one frame, no message) when message is "", else only that message.
  void ExpectShownOrMessage(const std::string& message) {
    if (message.empty()) {
      EXPECT_TRUE(sys->Messages().empty());
      EXPECT_EQ(sys->Frames().size(), 1u);
    } else {
      ASSERT_EQ(sys->Messages().size(), 1u);
      EXPECT_EQ(sys->Messages()[0].text, message);
    }
  }
  // Back to an empty program folder, started from itself.
  void EmptyFolder() {
    std::filesystem::current_path(dir.path());
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) std::filesystem::remove_all(entry.path());
    ASSERT_TRUE(EnterProgramDirectory(dir.path().string()));
  }
  std::set<std::string> FilesInFolder() {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path()))
      names.insert(entry.path().string() + ":" + std::to_string(entry.is_regular_file() ? entry.file_size() : 0));
    return names;
  }
};

TEST_F(ViewerStartupTest, LevelArgumentOpensTheWindowCaptionedWithItsFileName) {
  WriteLevelSet(LevelGrid{});
  WriteObjectSheet();
  sys->CloseAt(200);
  const std::set<std::string> before = FilesInFolder();
  Run({"LEVEL.FT1"});

  EXPECT_TRUE(sys->DialogCalls().empty());
  EXPECT_TRUE(sys->Messages().empty());
  EXPECT_EQ(sys->Window().open_calls, 1);
  EXPECT_EQ(sys->Window().width, 640);
  EXPECT_EQ(sys->Window().height, 480);
  EXPECT_EQ(sys->Window().caption, kTitle + " - LEVEL.FT1");
  EXPECT_EQ(AppTitle(), kTitle + " - LEVEL.FT1");
  EXPECT_EQ(AutoImageFlags(), 0);
  ASSERT_EQ(sys->Frames().size(), 1u);  // the first pass draws, the idle ones do not
  EXPECT_EQ(FramePixel(0, 0, 0), ClearArgb);
  EXPECT_EQ(FramePixel(0, 639, 479), ClearArgb);
  EXPECT_EQ(FilesInFolder(), before);  // the viewer writes nothing
}

TEST_F(ViewerStartupTest, AnythingButExactlyALevelFileEndsSilently) {
  struct Case {
    const char* name;
    size_t size;
    bool accepted;
  };
  const Case cases[] = {
      {"one byte short", 23039, false},
      {"one byte long", 23041, false},
      {"empty", 0, false},
      {"twice as long", 46080, false},
      {"exactly a level of 0xFF bytes", 23040, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartAgain();
    WriteLevelSet(LevelGrid{});
    WriteFileBytes(dir / "LEVEL.FT1", std::vector<uint8_t>(c.size, 0xFF));
    Run({"LEVEL.FT1"});
    EXPECT_TRUE(sys->DialogCalls().empty());
    EXPECT_TRUE(sys->Messages().empty());
    EXPECT_EQ(sys->Window().open_calls, c.accepted ? 1 : 0);
    EXPECT_EQ(sys->Frames().size(), c.accepted ? 1u : 0u);
  }
}

TEST_F(ViewerStartupTest, DialogIsShownUnlessTheOnlyArgumentIsAFile) {
  WriteLevelSet(LevelGrid{});
  std::filesystem::create_directory(dir.path() / "folder.FT1");
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
  };
  const Case cases[] = {
      {"no argument", {}},
      {"two arguments, the first a level", {"LEVEL.FT1", "LEVEL.FT1"}},
      {"a directory", {"folder.FT1"}},
      {"a missing file", {"MISSING.FT1"}},
      {"an empty argument", {""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartAgain();
    sys->AnswerDialog("");  // cancelled
    Run(c.arguments);
    ExpectDialogAsked();
    ExpectNothingShown();
    EXPECT_EQ(AppTitle(), kTitle);
  }
}

TEST_F(ViewerStartupTest, DialogAnswerIsTheLevel) {
  WriteLevelSet(LevelGrid{}, "PICKED.FT3", "FT3", "levels");
  sys->AnswerDialog((dir.path() / "levels" / "PICKED.FT3").string());
  sys->CloseAt(100);
  Run({});
  ExpectDialogAsked();
  EXPECT_TRUE(sys->Messages().empty());
  EXPECT_EQ(sys->Window().caption, kTitle + " - PICKED.FT3");
  EXPECT_EQ(sys->Frames().size(), 1u);
}

TEST_F(ViewerStartupTest, DialogAnswerThatIsNoLevelEndsSilently) {
  WriteFileBytes(dir / "SHORT.FT1", std::vector<uint8_t>(100, 0));
  sys->AnswerDialog("SHORT.FT1");
  Run({});
  ExpectDialogAsked();
  ExpectNothingShown();
}

TEST_F(ViewerStartupTest, FirstMissingTileFileIsReportedAndEndsTheProgram) {
  struct Case {
    std::vector<int> missing_slots;
    const char* message;
  };
  const Case cases[] = {
      {{7}, "Error loading SOLID3.FT1"},
      {{0}, "Error loading BACK0.FT1"},
      {{1, 4}, "Error loading BACK1.FT1"},
      {{4, 5, 6, 7}, "Error loading SOLID0.FT1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    StartAgain(1000);
    WriteLevelSet(LevelGrid{});
    for (int slot : c.missing_slots) std::filesystem::remove(dir.path() / TileFileName(slot, "FT1"));
    Run({"LEVEL.FT1"});
    ASSERT_EQ(sys->Messages().size(), 1u);  // no later file is tried
    EXPECT_EQ(sys->Messages()[0].text, c.message);
    EXPECT_TRUE(sys->Messages()[0].serious);
    EXPECT_EQ(sys->Messages()[0].caption, kTitle + " - LEVEL.FT1");
    EXPECT_EQ(sys->Window().open_calls, 1);  // the window was open already
    EXPECT_TRUE(sys->Frames().empty());      // but the map is never drawn
    for (int slot = 0; slot < c.missing_slots.front(); ++slot) EXPECT_NE(Viewer().TileSets[slot], nullptr) << slot;
  }
}

TEST_F(ViewerStartupTest, TileFilesTakeTheLevelsExtensionAsWritten) {
  struct Case {
    const char* level;
    const char* tiles_written;  // extension of the tile files on disk
    const char* message;        // "" when all eight load
  };
  const Case cases[] = {
      {"x.ft2", "ft2", ""},
      {"x.ft2", "FT2", ""},  // found without regard to letter case, as on the game's systems
      {"X.Ft3", "Ft3", ""},
      {"LEVEL", "", ""},  // no extension: BACK0. and so on
      {"LEVEL", "FT1", "Error loading BACK0."},
      {"A.B.dat", "dat", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.level) + " with tiles ." + c.tiles_written);
    StartAgain();
    TempDir fresh;
    std::filesystem::current_path(fresh.path());
    WriteLevelFile(fresh / c.level, LevelGrid{});
    for (int slot = 0; slot < TileSetCount; ++slot) {
      WriteFileBytes(fresh / TileFileName(slot, c.tiles_written), SlotTileFile(slot, 1));
    }
    Run({c.level});
    ExpectShownOrMessage(c.message);
    std::filesystem::current_path(dir.path());
  }
}

TEST_F(ViewerStartupTest, CaptionShowsOnlyTheFileNameWhateverTheSeparator) {
#ifndef _WIN32
  // On this system a backslash is an ordinary character of a file name, so the Windows path
  // "C:\levels\ABC.FT2" can be made as one file beside a folder named "C:\levels".
  WriteLevelSet(LevelGrid{}, "unused.FT2", "FT2", "C:\\levels");
  WriteLevelFile(dir / "C:\\levels\\ABC.FT2", LevelGrid{});
  sys->CloseAt(100);
  Run({"C:\\levels\\ABC.FT2"});
  EXPECT_EQ(sys->Window().caption, kTitle + " - ABC.FT2");
  EXPECT_TRUE(sys->Messages().empty());  // the tile files were found in C:\levels
  EXPECT_EQ(sys->Frames().size(), 1u);
#endif

  StartAgain();
  WriteLevelSet(LevelGrid{}, "ABC.FT2", "FT2", "C:/levels");
  Run({"C:/levels/ABC.FT2"});
  EXPECT_EQ(sys->Window().caption, kTitle + " - ABC.FT2");
  EXPECT_TRUE(sys->Messages().empty());
}

TEST_F(ViewerStartupTest, ObjectSheetComesFromTheProgramsDirectoryNotTheLevels) {
  LevelGrid words{};
  words[CellIndex(0, 0)] = 0x3005;
  WriteLevelSet(words, "L.FT1", "FT1", "levels");
  WriteObjectSheet();  // in the current directory, the program's own
  sys->CloseAt(100);
  Run({"levels/L.FT1"});
  ASSERT_EQ(sys->Frames().size(), 1u);
  ASSERT_NE(Viewer().ObjectSheet, nullptr);
  EXPECT_EQ(FramePixel(0, 2, 2), ObjectColour(5));

  StartAgain();
  std::filesystem::rename(dir / ObjectSheetFile, dir.path() / "levels" / ObjectSheetFile);
  Run({"levels/L.FT1"});
  EXPECT_EQ(Viewer().ObjectSheet, nullptr);
  EXPECT_TRUE(sys->Messages().empty());
}

// An installed viewer keeps its sheet in the data folder beside its bin folder; a sheet beside the
// program still comes first.
TEST_F(ViewerStartupTest, ObjectSheetFallsBackToTheInstalledDataFolder) {
  const std::filesystem::path program = dir.path() / "prefix" / "bin";
  const std::filesystem::path installed = program / InstalledDataDirectory;
  std::filesystem::create_directories(installed);
  const std::string installed_sheet = JoinPath(InstalledDataDirectory, ObjectSheetFile);
  LevelGrid words{};
  words[CellIndex(0, 0)] = 0x3005;
  struct Case {
    const char* name;
    bool beside, in_data_folder;
    std::string used;  // "": no sheet
  };
  const Case cases[] = {
      {"only installed", false, true, installed_sheet},
      {"beside wins", true, true, ObjectSheetFile},
      {"only beside", true, false, ObjectSheetFile},
      {"neither", false, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartAgain();
    std::filesystem::remove(program / ObjectSheetFile);
    std::filesystem::remove(installed / ObjectSheetFile);
    if (c.beside) WriteFileBytes(program / ObjectSheetFile, EncodePng(*ObjectSheetPixmap()));
    if (c.in_data_folder) WriteFileBytes(installed / ObjectSheetFile, EncodePng(*ObjectSheetPixmap()));
    WriteLevelSet(words, "L.FT1", "FT1", "prefix/bin");
    std::filesystem::current_path(program);
    Run({"L.FT1"});
    const std::string used = ObjectSheetPath("");
    std::filesystem::current_path(dir.path());
    EXPECT_TRUE(sys->Messages().empty());
    ASSERT_EQ(sys->Frames().size(), 1u);
    if (c.used.empty()) {
      EXPECT_EQ(Viewer().ObjectSheet, nullptr);
    } else {
      ASSERT_NE(Viewer().ObjectSheet, nullptr);
      EXPECT_EQ(FramePixel(0, 2, 2), ObjectColour(5));
      EXPECT_EQ(used, c.used);
    }
  }
}

TEST_F(ViewerStartupTest, ObjectSheetNeedsNinetySixWholeCells) {
  struct Case {
    const char* name;
    std::vector<uint8_t> file;
    bool present;
  };
  const Case cases[] = {
      {"16 by 6 cells", EncodePng(*ObjectSheetPixmap(96)), true},
      {"more than 96 cells", EncodePng(*ObjectSheetPixmap(112)), true},
      {"only 80 cells", EncodePng(*ObjectSheetPixmap(80)), false},
      {"one pixel short", EncodePng(*CreatePixmap(256, 95)), false},
      {"not a PNG", std::vector<uint8_t>(5000, 0x42), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartAgain();
    WriteLevelSet(LevelGrid{});
    WriteFileBytes(dir / ObjectSheetFile, c.file);
    Run({"LEVEL.FT1"});
    EXPECT_TRUE(sys->Messages().empty());
    ASSERT_EQ(Viewer().ObjectSheet != nullptr, c.present);
    if (c.present) {
      EXPECT_EQ(Viewer().ObjectSheet->count, 96);
    }
  }
}

TEST_F(ViewerStartupTest, TileSetsAreCutIntoSixteenPixelFrames) {
  WriteLevelSet(LevelGrid{});
  WriteFileBytes(dir / "BACK1.FT1", TileFileOfColours({}));  // count 0
  WriteFileBytes(dir / "BACK2.FT1", {3, 1, 16});               // 8 pixels wide: no whole cell
  WriteTileFile(3, "FT1", "", 30);
  sys->CloseAt(100);
  Run({"LEVEL.FT1"});
  EXPECT_TRUE(sys->Messages().empty());
  ASSERT_NE(Viewer().TileSets[0], nullptr);
  EXPECT_EQ(Viewer().TileSets[0]->count, 2);
  ASSERT_NE(Viewer().TileSets[1], nullptr);
  EXPECT_EQ(Viewer().TileSets[1]->count, 0);
  EXPECT_EQ(Viewer().TileSets[2], nullptr);  // too few cells: the slot stays empty, silently
  ASSERT_NE(Viewer().TileSets[3], nullptr);
  EXPECT_EQ(Viewer().TileSets[3]->count, 30);
  EXPECT_EQ(Viewer().TileSets[3]->flags, 0);
  EXPECT_EQ(sys->Frames().size(), 1u);
}

TEST_F(ViewerStartupTest, WindowThatCannotOpenIsReported) {
  WriteLevelSet(LevelGrid{});
  sys->FailWindow(true);
  Run({"LEVEL.FT1"});
  EXPECT_EQ(sys->Window().open_calls, 1);
  ASSERT_EQ(sys->Messages().size(), 1u);
  EXPECT_EQ(sys->Messages()[0].text, "Error opening the window");
  EXPECT_TRUE(sys->Messages()[0].serious);
  EXPECT_TRUE(sys->Frames().empty());
}

// A relative argument is looked up beside the program first (the current directory), and only
// when no regular file is there in the folder the program was started from, which then makes the
// path absolute, so that the tile files are found beside it.
TEST_F(ViewerStartupTest, RelativeArgumentIsLookedUpBesideTheProgramThenWhereItWasStarted) {
  struct Case {
    const char* name;
    bool in_program_folder;     // levels/L.FT1 beside the program, without its tile files
    bool folder_there;          // levels/L.FT1 beside the program is a folder
    bool in_start_folder;       // start/levels/L.FT1 with its tile files
    const char* message;        // "" when the level is shown
  };
  const Case cases[] = {
      {"only where it was started", false, false, true, ""},
      {"beside the program first", true, false, true, "Error loading BACK0.FT1"},
      {"a folder beside the program is no file", false, true, true, ""},
      {"in neither", false, false, false, nullptr},  // nullptr: the dialog asks
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartAgain();
    EmptyFolder();
    if (c.in_start_folder) WriteLevelSet(LevelGrid{}, "L.FT1", "FT1", "start/levels");
    if (c.in_program_folder) {
      std::filesystem::create_directories(dir.path() / "levels");
      WriteLevelFile(dir / "levels/L.FT1", LevelGrid{});
    }
    if (c.folder_there) std::filesystem::create_directories(dir.path() / "levels" / "L.FT1");
    StartIn("start");
    Run({"levels/L.FT1"});
    if (!c.message) {
      EXPECT_EQ(sys->DialogCalls().size(), 1u);
      ExpectNothingShown();
      continue;
    }
    EXPECT_TRUE(sys->DialogCalls().empty());
    EXPECT_EQ(sys->Window().caption, kTitle + " - L.FT1");
    ExpectShownOrMessage(c.message);
  }
}

TEST_F(ViewerStartupTest, AbsoluteArgumentIsTakenAsItIs) {
  WriteLevelSet(LevelGrid{}, "L.FT1", "FT1", "start/levels");
  StartIn("start");
  sys->CloseAt(100);
  Run({(dir.path() / "start" / "levels" / "L.FT1").string()});
  EXPECT_TRUE(sys->DialogCalls().empty());
  EXPECT_TRUE(sys->Messages().empty());
  EXPECT_EQ(sys->Frames().size(), 1u);

  // The folder it was started from does not stand in for a missing absolute path's folder.
  StartAgain();
  Run({(dir.path() / "elsewhere" / "levels" / "L.FT1").string()});
  EXPECT_EQ(sys->DialogCalls().size(), 1u);
  ExpectNothingShown();
}

// A level set copied from a DOS or Windows folder keeps whatever letter case the copy gave it.
TEST_F(ViewerStartupTest, TileFilesAndObjectSheetAreFoundInAnyLetterCase) {
  LevelGrid words{};
  words[CellIndex(0, 0)] = 0x3005;
  std::filesystem::create_directories(dir.path() / "set");
  WriteLevelFile(dir / "set/demo.ft1", words);
  for (int slot = 0; slot < TileSetCount; ++slot) {
    std::string name = std::string(slot < 4 ? "back" : "Solid") + char('0' + slot % 4) + (slot % 2 ? ".FT1" : ".ft1");
    WriteFileBytes(dir / ("set/" + name), TileFileOfColours({SlotColourIndex(slot)}));
  }
  WriteFileBytes(dir / "Objects.PNG", EncodePng(*ObjectSheetPixmap()));
  sys->CloseAt(100);
  ::testing::internal::CaptureStderr();
  Run({"set/demo.ft1"});
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");  // one match each: nothing to warn about
  EXPECT_TRUE(sys->Messages().empty());
  ASSERT_EQ(sys->Frames().size(), 1u);
  for (int slot = 0; slot < TileSetCount; ++slot) EXPECT_NE(Viewer().TileSets[slot], nullptr) << slot;
  ASSERT_NE(Viewer().ObjectSheet, nullptr);
  EXPECT_EQ(FramePixel(0, 2, 2), ObjectColour(5));
}

#ifndef _WIN32
// Only a file system whose names are case-sensitive can hold several such names in one folder.
TEST_F(ViewerStartupTest, OfSeveralNamesInOtherCaseTheFirstInByteOrderIsTakenWithAWarning) {
  WriteLevelSet(LevelGrid{}, "L.FT1", "FT1", "set");
  std::filesystem::remove(dir.path() / "set" / "BACK2.FT1");
  WriteFileBytes(dir / "set/back2.ft1", TileFileOfColours({1, 2, 3}));
  WriteFileBytes(dir / "set/Back2.FT1", TileFileOfColours({1, 2}));  // 'B' sorts before 'b'
  WriteFileBytes(dir / "set/BACK3.FT1", TileFileOfColours({1}));      // the exact name wins outright
  WriteFileBytes(dir / "set/back3.FT1", TileFileOfColours({1, 2}));
  sys->CloseAt(100);
  ::testing::internal::CaptureStderr();
  Run({"set/L.FT1"});
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(said, "fenxview: " + (std::filesystem::current_path() / "set/Back2.FT1").string() +
                      ": taken for BACK2.FT1; not used: back2.ft1\n");
  ASSERT_NE(Viewer().TileSets[2], nullptr);
  EXPECT_EQ(Viewer().TileSets[2]->count, 2);
  ASSERT_NE(Viewer().TileSets[3], nullptr);
  EXPECT_EQ(Viewer().TileSets[3]->count, 1);
  EXPECT_TRUE(sys->Messages().empty());
}
#endif

// The message boxes, the windows and the exit status stay as they are; a user who started the
// viewer from a terminal also reads there why it ended without showing the level. The user's
// own ways out say nothing.
TEST_F(ViewerStartupTest, EveryEndingWithoutTheLevelSaysWhyOnStderr) {
  // The lines name full paths: the program's folder (the temporary one, current now) and the name.
  const std::string program_folder = CurrentDirectory();
  const auto line = [&](const std::string& name, const std::string& text) {
    return "fenxview: " + (name.empty() ? "" : ResolvePath(program_folder, name) + ": ") + text + "\n";
  };
  const std::string no_dialog = ", and no open-file dialog could be shown";
  const std::string asks = "; the open-file dialog asks for a level";
  struct Case {
    const char* name;
    std::function<void()> arrange;  // after an empty folder and a fresh scripted system
    std::vector<std::string> arguments;
    std::string said;
  };
  const Case cases[] = {
      {"a file of another size", [&] { WriteFileBytes(dir / "SHORT.FT1", std::vector<uint8_t>(100, 0)); },
       {"SHORT.FT1"}, line("SHORT.FT1", "100 bytes, where a level file has exactly 23040: not a level")},
      {"an empty file chosen in the dialog",
       [&] {
         WriteFileBytes(dir / "EMPTY.FT1", {});
         sys->AnswerDialog("EMPTY.FT1");
       },
       {}, line("EMPTY.FT1", "0 bytes, where a level file has exactly 23040: not a level")},
      {"a missing tile file",
       [&] {
         WriteLevelSet(LevelGrid{}, "L.FT1", "FT1", "set");
         std::filesystem::remove(dir.path() / "set" / "SOLID3.FT1");
       },
       {"set/L.FT1"}, line("set/SOLID3.FT1", "tile file not found")},
      {"a tile file that is a folder",
       [&] {
         WriteLevelSet(LevelGrid{});
         std::filesystem::remove(dir.path() / "BACK1.FT1");
         std::filesystem::create_directory(dir.path() / "BACK1.FT1");
       },
       {"LEVEL.FT1"}, line("BACK1.FT1", "tile file is a folder")},
      {"no window",
       [&] {
         WriteLevelSet(LevelGrid{});
         sys->FailWindow(true);
       },
       {"LEVEL.FT1"}, line("LEVEL.FT1", "no window could be opened to show it")},
      {"no argument and no dialog", [&] { sys->AnswerDialog(std::nullopt); }, {},
       line("", "no level file given" + no_dialog)},
      {"a missing argument and no dialog",
       [&] {
         sys->AnswerDialog(std::nullopt);
         StartIn("start");
       },
       {"MISSING.FT1"},
       line("MISSING.FT1", "not found; " + ResolvePath(ResolvePath(program_folder, "start"), "MISSING.FT1") +
                               ": not found" + asks) +
           line("", "no open-file dialog could be shown")},
      {"a folder argument and no dialog",
       [&] {
         sys->AnswerDialog(std::nullopt);
         std::filesystem::create_directory(dir.path() / "levels");
       },
       {"levels"}, line("levels", "is a folder" + asks) + line("", "no open-file dialog could be shown")},
      // A name that would forge a line of its own, or drive the terminal, is escaped.
      {"a name of line breaks and terminal controls",
       [&] {
         sys->AnswerDialog(std::nullopt);
         StartIn("start");
       },
       {"L\nfenxview: forged \xc2\x9b" "2J\x1b[0m.FT1"},
       line("L\\nfenxview: forged \\u009B2J\\x1B[0m.FT1",
            "not found; " + ResolvePath(ResolvePath(program_folder, "start"), "L\\nfenxview: forged \\u009B2J\\x1B[0m.FT1") +
                ": not found" + asks) +
           line("", "no open-file dialog could be shown")},
      {"two arguments and no dialog",
       [&] {
         WriteLevelSet(LevelGrid{});
         sys->AnswerDialog(std::nullopt);
       },
       {"LEVEL.FT1", "LEVEL.FT1"},
       line("", "one level file is taken, not 2 arguments" + asks) + line("", "no open-file dialog could be shown")},
#ifndef _WIN32
      // An argument that is no file, and the dialog asks instead: the line comes before it.
      {"a FIFO argument",
       [&] {
         ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0644), 0);
         sys->AnswerDialog("");
       },
       {"pipe"}, line("pipe", "is a FIFO (named pipe), not a file" + asks)},
      {"a device argument", [&] { sys->AnswerDialog(""); }, {"/dev/null"},
       "fenxview: /dev/null: is a device, not a file" + asks + "\n"},
      {"a link to nothing",
       [&] {
         std::filesystem::create_symlink(dir.path() / "gone.FT1", dir.path() / "link.FT1");
         sys->AnswerDialog("");
       },
       {"link.FT1"}, line("link.FT1", "is a link to nothing" + asks)},
      {"a tile file that is a FIFO",
       [&] {
         WriteLevelSet(LevelGrid{});
         std::filesystem::remove(dir.path() / "SOLID2.FT1");
         ASSERT_EQ(::mkfifo((dir / "SOLID2.FT1").c_str(), 0644), 0);
       },
       {"LEVEL.FT1"}, line("SOLID2.FT1", "tile file is a FIFO (named pipe), not a file")},
      {"a tile file that is a link to a device",
       [&] {
         WriteLevelSet(LevelGrid{});
         std::filesystem::remove(dir.path() / "BACK3.FT1");
         std::filesystem::create_symlink("/dev/zero", dir.path() / "BACK3.FT1");
       },
       {"LEVEL.FT1"}, line("BACK3.FT1", "tile file is a link to a device, not a file")},
#endif
      // The user's own ways out say nothing more.
      {"a cancelled dialog", [&] { sys->AnswerDialog(""); }, {"MISSING.FT1"},
       line("MISSING.FT1", "not found" + asks)},
      {"a cancelled dialog without an argument", [&] { sys->AnswerDialog(""); }, {}, ""},
      {"ESC",
       [&] {
         WriteLevelSet(LevelGrid{});
         sys->TapAt(100, kKeyEscape);
       },
       {"LEVEL.FT1"}, ""},
      {"the close box",
       [&] {
         WriteLevelSet(LevelGrid{});
         sys->CloseAt(100);
       },
       {"LEVEL.FT1"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartAgain(1000);
    EmptyFolder();
    c.arrange();
    ::testing::internal::CaptureStderr();
    Run(c.arguments);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.said);
  }
}

}  // namespace
}  // namespace fenx::test
