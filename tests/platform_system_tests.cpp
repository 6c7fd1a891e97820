// The system layer: the headless defaults, message boxes captioned with the application title,
// the file dialog, the executable's directory, and the scripted backend's records and hooks.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/graphics.h"
#include "platform/input.h"
#include "scripted_system.h"
#include "platform/system.h"

namespace fenx {
namespace {

// Backend, graphics and input are state shared by the whole process, so they are reset on both
// sides of a test; TearDown runs even when an ASSERT has left the body early. The application
// title is not reset, so a test that checks it must set it first.
class SystemTest : public ::testing::Test {
 protected:
  void SetUp() override { Reset(); }
  void TearDown() override { Reset(); }
  static void Reset() {
    SetSystemBackend(nullptr);
    ResetGraphics();
    ResetInput();
  }
};

TEST_F(SystemTest, HeadlessMachineHasNoWindowNoDialogAndWritesMessagesToStderr) {
  EXPECT_EQ(SystemBackend(), nullptr);
  EXPECT_FALSE(OpenGraphics(640, 480, 60));
  EXPECT_EQ(RequestFile("Title", "Files:A,B", ""), std::nullopt);  // no dialog, not a cancelled one
  SetAppTitle("Viewer");
  ::testing::internal::CaptureStderr();
  ShowMessageBox("Something is missing.", true);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Viewer: Something is missing.\n");
  // Just the lower bound is checked, because a real sleep may last longer than asked.
  const uint64_t before = Millisecs();
  Delay(2);
  EXPECT_GE(Millisecs(), before + 2);  // a real, monotonic clock
}

TEST_F(SystemTest, MessageBoxesAreCaptionedWithTheApplicationTitleAndRecorded) {
  auto system = std::make_shared<TScriptedSystem>();
  SetSystemBackend(system);
  SetAppTitle("Viewer - A.FT1");
  // Moved off zero so that the recorded time of the first message, 70, can be told from a default
  // value.
  system->AdvanceClock(70);
  ShowMessageBox("First", false);
  SetAppTitle("Other");
  ShowMessageBox("Second", true);
  // Must be an ASSERT: the lines below index the records and would run past the end if a message
  // were lost.
  ASSERT_EQ(system->Messages().size(), 2u);
  EXPECT_EQ(system->Messages()[0].caption, "Viewer - A.FT1");
  EXPECT_EQ(system->Messages()[0].text, "First");
  EXPECT_FALSE(system->Messages()[0].serious);
  EXPECT_EQ(system->Messages()[0].time_ms, 70u);
  EXPECT_EQ(system->Messages()[1].caption, "Other");
  EXPECT_TRUE(system->Messages()[1].serious);
}

TEST_F(SystemTest, AMessageActionRunsWhileTheBoxIsShown) {
  auto system = std::make_shared<TScriptedSystem>();
  SetSystemBackend(system);
  std::vector<std::string> seen;
  // The action runs inside ShowMessageBox, so the box it opens nests within the first. The text is
  // stored before the nested call, which gives the order outer, inner; "inner" fails the
  // comparison and ends the recursion. Each of the two runs adds 500 ms, hence 1000 below.
  // Capturing by reference also keeps the system from owning itself through its own hook.
  system->OnMessage([&](const ScriptedMessage& m) {
    seen.push_back(m.text);
    PostKeyPress(kKeyLeft);  // a key pressed while the box is up
    system->AdvanceClock(500);
    if (m.text == "outer") ShowMessageBox("inner", false);
  });
  ShowMessageBox("outer", false);
  EXPECT_EQ(seen, (std::vector<std::string>{"outer", "inner"}));
  EXPECT_EQ(system->Now(), 1000u);
  EXPECT_TRUE(KeyDown(kKeyLeft));
}

TEST_F(SystemTest, TheDialogGivesTheScriptedAnswerAndRecordsItsArguments) {
  auto system = std::make_shared<TScriptedSystem>();
  SetSystemBackend(system);
  // With no answer scripted the dialog counts as cancelled and gives an empty string, unlike the
  // nullopt of a machine without dialogs. The call is still recorded.
  EXPECT_EQ(RequestFile("Pick", "Data (*.X):X,Y", ""), "");
  system->AnswerDialog("/levels/DEMO.FT1");
  EXPECT_EQ(RequestFile("Pick again", "F:Z", "/start"), "/levels/DEMO.FT1");
  ASSERT_EQ(system->DialogCalls().size(), 2u);
  EXPECT_EQ(system->DialogCalls()[0].title, "Pick");
  EXPECT_EQ(system->DialogCalls()[0].filter, "Data (*.X):X,Y");
  EXPECT_EQ(system->DialogCalls()[1].initial_path, "/start");
}

TEST_F(SystemTest, TheFakeClockMovesOnlyBySleeping) {
  auto system = std::make_shared<TScriptedSystem>();
  SetSystemBackend(system);
  EXPECT_EQ(Millisecs(), 0u);
  PumpEvents();
  EXPECT_EQ(Millisecs(), 0u);
  Delay(50);
  Delay(0);
  // Zero and negative delays must leave the clock at 50; a negative value taken as unsigned would
  // throw it far ahead.
  Delay(-5);
  EXPECT_EQ(Millisecs(), 50u);
}

TEST_F(SystemTest, ThePumpHookAndTheTimeLimitRunAtEveryPump) {
  auto system = std::make_shared<TScriptedSystem>();
  SetSystemBackend(system);
  std::vector<std::pair<uint64_t, uint64_t>> pumps;
  system->OnPump([&](uint64_t poll, uint64_t now) { pumps.emplace_back(poll, now); });
  system->CloseWhenPast(100);
  int passes = 0;
  // AppTerminate pumps once per call and Delay does not, so polls 1 to 4 fall at 0, 40, 80 and 120
  // ms. The fourth is past the limit of 100, and its close request is seen by the same call, so
  // the loop ends without another pass.
  while (!AppTerminate()) {
    ++passes;
    Delay(40);
  }
  EXPECT_EQ(passes, 3);  // at 0, 40 and 80 ms; the pump at 120 ms posts the close request
  EXPECT_EQ(pumps.back(), (std::pair<uint64_t, uint64_t>{4, 120}));
}

TEST_F(SystemTest, EnterExecutableDirectoryMakesItCurrentAndKeepsWhereTheProgramStarted) {
  // The current directory belongs to the whole process, so it is saved here and put back at the
  // end. Past the first ASSERT the checks are EXPECTs, which lets a failing one still reach that
  // last line.
  const std::filesystem::path before = std::filesystem::current_path();
  ASSERT_TRUE(EnterExecutableDirectory());
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::current_path() / "fenx_tests") ||
              std::filesystem::exists(std::filesystem::current_path() / "fenx_tests.exe"));
  EXPECT_EQ(std::filesystem::path(StartDirectory()), before);
  // A directory that cannot be entered changes neither.
  const std::filesystem::path own = std::filesystem::current_path();
  // The refused call must also leave the remembered start directory alone, not replace it with the
  // directory current at the time.
  EXPECT_FALSE(EnterProgramDirectory((own / "no such folder").string()));
  EXPECT_EQ(std::filesystem::current_path(), own);
  EXPECT_EQ(std::filesystem::path(StartDirectory()), before);
  std::filesystem::current_path(before);
}

}  // namespace
}  // namespace fenx
