// The input layer: key-down and key-hit queries over posted events, the close request, flushing
// (by call and by a focus change), and the pumping that every query does first.
#include <gtest/gtest.h>

#include "platform/input.h"
#include "scripted_system.h"
#include "platform/system.h"

namespace fenx {
namespace {

class InputTest : public ::testing::Test {
 protected:
  void SetUp() override { Reset(); }
  void TearDown() override { Reset(); }
  static void Reset() {
    ResetInput();
    SetSystemBackend(nullptr);
  }
};

TEST_F(InputTest, KeyDownFollowsPressAndReleaseEvents) {
  EXPECT_FALSE(KeyDown(kKeyLeft));
  PostKeyPress(kKeyLeft);
  EXPECT_TRUE(KeyDown(kKeyLeft));
  EXPECT_TRUE(KeyDown(kKeyLeft));  // querying does not change it
  EXPECT_FALSE(KeyDown(kKeyRight));
  PostKeyRelease(kKeyLeft);
  EXPECT_FALSE(KeyDown(kKeyLeft));
  // Every one of the 256 codes has its own state.
  PostKeyPress(0);
  PostKeyPress(255);
  EXPECT_TRUE(KeyDown(0));
  EXPECT_TRUE(KeyDown(255));
  EXPECT_FALSE(KeyDown(254));
}

TEST_F(InputTest, KeyHitCountsPressesSinceTheLastQueryOfThatKey) {
  PostKeyPress(kKeyF5);
  PostKeyRelease(kKeyF5);
  PostKeyPress(kKeyF5);
  PostKeyPress(kKeyF6);
  EXPECT_EQ(KeyHit(kKeyF5), 2);
  EXPECT_EQ(KeyHit(kKeyF5), 0);
  EXPECT_TRUE(KeyDown(kKeyF5));  // the query of hits leaves the held state alone
  EXPECT_EQ(KeyHit(kKeyF6), 1);  // another key's query did not reset it
  PostKeyRelease(kKeyF5);
  EXPECT_EQ(KeyHit(kKeyF5), 0);  // a release is no press
}

TEST_F(InputTest, CloseRequestIsTrueOncePerRequest) {
  EXPECT_FALSE(AppTerminate());
  PostCloseRequest();
  PostCloseRequest();
  EXPECT_TRUE(AppTerminate());
  EXPECT_TRUE(AppTerminate());
  EXPECT_FALSE(AppTerminate());
}

TEST_F(InputTest, AfterAFlushAHeldKeyReadsUpUntilPressedAgain) {
  PostKeyPress(kKeyUp);
  PostKeyPress(kKeyTab);
  FlushKeys();
  EXPECT_FALSE(KeyDown(kKeyUp));
  EXPECT_EQ(KeyHit(kKeyUp), 0);
  EXPECT_EQ(KeyHit(kKeyTab), 0);
  EXPECT_FALSE(KeyDown(kKeyUp));  // still physically down, still up
  PostKeyRelease(kKeyUp);
  EXPECT_FALSE(KeyDown(kKeyUp));
  PostKeyPress(kKeyUp);
  EXPECT_TRUE(KeyDown(kKeyUp));
  EXPECT_EQ(KeyHit(kKeyUp), 1);
}

TEST_F(InputTest, AFocusChangeFlushesAllKeysButNotTheCloseRequest) {
  PostKeyPress(kKeyDown);
  PostKeyPress(kKeyEscape);
  PostCloseRequest();
  PostFocusChange();
  EXPECT_FALSE(KeyDown(kKeyDown));
  EXPECT_EQ(KeyHit(kKeyEscape), 0);
  EXPECT_TRUE(AppTerminate());
  PostKeyPress(kKeyDown);  // pressed after the change: counts
  EXPECT_TRUE(KeyDown(kKeyDown));
}

TEST_F(InputTest, EveryQueryPumpsTheBackendFirst) {
  auto system = std::make_shared<TScriptedSystem>();
  SetSystemBackend(system);
  system->PressAt(0, kKeyLeft);
  EXPECT_TRUE(KeyDown(kKeyLeft));
  EXPECT_EQ(system->Polls(), 1u);
  system->TapAt(0, kKeyF1);
  EXPECT_EQ(KeyHit(kKeyF1), 1);
  system->CloseAt(0);
  EXPECT_TRUE(AppTerminate());
  system->PressAt(0, kKeyF7);
  FlushKeys();  // pumps first, so presses that came before the flush are forgotten too
  EXPECT_EQ(KeyHit(kKeyF7), 0);
  EXPECT_FALSE(KeyDown(kKeyLeft));
  EXPECT_EQ(system->Polls(), 6u);
}

TEST_F(InputTest, ScriptedEventsArriveWhenTheFakeClockReachesThem) {
  auto system = std::make_shared<TScriptedSystem>();
  SetSystemBackend(system);
  system->HoldKey(kKeyRight, 100, 250);
  system->FocusChangeAt(400);
  system->PressAt(400, kKeyUp);  // same time as the focus change, added after it: survives it
  std::vector<bool> right;
  for (int pass = 0; pass < 6; ++pass) {  // passes at 0, 50, ..., 250 ms
    right.push_back(KeyDown(kKeyRight));
    Delay(50);
  }
  EXPECT_EQ(right, (std::vector<bool>{false, false, true, true, true, false}));
  EXPECT_FALSE(KeyDown(kKeyUp));
  Delay(100);
  EXPECT_TRUE(KeyDown(kKeyUp));
}

}  // namespace
}  // namespace fenx
