// Key auto-repeat: the poll sequences of held keys for many delays and steps, release and
// re-press, 8-bit key codes, and the flush.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "keyrepeat/key_repeat.h"
#include "platform/input.h"

namespace fenx {
namespace {

// Key state and repeat counters are reached through free functions and outlive a test, so both are
// cleared before and after each one.
class KeyRepeatTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetInput();
    ResetKeyRepeat();
    // InitKeyRepeat keeps existing counters, so the zero start comes from the reset above.
    InitKeyRepeat();
  }
  void TearDown() override {
    ResetInput();
    ResetKeyRepeat();
  }
};

// The polls (counted from 1) on which a key held throughout gives true.
std::vector<int> TruePolls(uint8_t key, uint8_t delay, uint8_t step, int polls) {
  // Each call to KeyRepeat advances the key's counter, so poll 1 is a fresh press only if the
  // counter was 0 on entry.
  std::vector<int> hits;
  for (int poll = 1; poll <= polls; ++poll)
    if (KeyRepeat(key, delay, step)) hits.push_back(poll);
  return hits;
}

// The end is inclusive, and stride must be positive or the loop would not advance.
std::vector<int> EveryPoll(int from, int to, int stride) {
  std::vector<int> polls;
  for (int p = from; p <= to; p += stride) polls.push_back(p);
  return polls;
}

TEST_F(KeyRepeatTest, HeldKeySequences) {
  struct Case {
    int delay, step, polls;
    std::vector<int> true_polls;
  };
  // The press gives true at once, the first repeat comes at poll delay + 1 = 5, and later ones
  // every 2 polls up to 19.
  std::vector<int> step_two = {1};
  for (int p = 5; p <= 20; p += 2) step_two.push_back(p);
  // The expected polls fit a counter that gives true at 0 or at delay and otherwise climbs by one.
  // A repeat leaves it at delay + 1 - step: with delay 4 and step 4 it drops to 1, climbs to 4 in
  // three polls and repeats on the fourth, so 5 is followed by 9.
  const Case cases[] = {
      {4, 1, 10, {1, 5, 6, 7, 8, 9, 10}},
      {4, 2, 20, step_two},
      {4, 4, 20, {1, 5, 9, 13, 17}},
      // The counter climbs from 5 through 255, wraps to 0 and reaches 4 again.
      {4, 0, 600, {1, 5, 257, 261, 513, 517}},
      // After each repeat the counter wraps to 0, which gives true on the next poll too.
      {4, 5, 20, {1, 5, 6, 10, 11, 15, 16, 20}},
      {3, 1, 8, {1, 4, 5, 6, 7, 8}},
      {1, 1, 6, EveryPoll(1, 6, 1)},
      {0, 1, 6, EveryPoll(1, 6, 1)},
      {0, 0, 600, {1, 257, 513}},
      {255, 1, 260, {1, 256, 257, 258, 259, 260}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("delay " + std::to_string(c.delay) + " step " + std::to_string(c.step));
    // SetUp runs once per test, not per row, so each row has to clear the previous row's held key
    // and counter itself.
    ResetInput();
    ResetKeyRepeat();
    PostKeyPress(kKeyLeft);
    EXPECT_EQ(TruePolls(kKeyLeft, static_cast<uint8_t>(c.delay), static_cast<uint8_t>(c.step), c.polls),
              c.true_polls);
  }
}

TEST_F(KeyRepeatTest, CounterFollowsTheTableOfTheViewersArrows) {
  PostKeyPress(kKeyRight);
  // Polls 1 to 4 count up to the delay. From poll 5 on each poll repeats, and 4 + 1 - 1 leaves the
  // counter at 4.
  const uint8_t after[] = {1, 2, 3, 4, 4, 4, 4};
  for (uint8_t expected : after) {
    KeyRepeat(kKeyRight, 4, 1);
    EXPECT_EQ(KeyRepeatCounters()[kKeyRight], expected);
  }
}

TEST_F(KeyRepeatTest, KeyUpGivesFalseAndStartsOver) {
  // A poll of a key that is up must not advance the counter, or the press below would not start at
  // poll 1.
  EXPECT_FALSE(KeyRepeat(kKeyUp, 4, 1));
  PostKeyPress(kKeyUp);
  EXPECT_EQ(TruePolls(kKeyUp, 4, 1, 6), (std::vector<int>{1, 5, 6}));
  PostKeyRelease(kKeyUp);
  EXPECT_FALSE(KeyRepeat(kKeyUp, 4, 1));
  // The poll that sees the key up clears the counter, which lets the next press begin a full delay
  // again.
  EXPECT_EQ(KeyRepeatCounters()[kKeyUp], 0);
  PostKeyPress(kKeyUp);
  EXPECT_EQ(TruePolls(kKeyUp, 4, 1, 6), (std::vector<int>{1, 5, 6}));
}

TEST_F(KeyRepeatTest, ReleaseAndPressBetweenTwoPollsKeepsTheSequence) {
  PostKeyPress(kKeyDown);
  EXPECT_TRUE(KeyRepeat(kKeyDown, 4, 1));
  EXPECT_FALSE(KeyRepeat(kKeyDown, 4, 1));
  // No poll falls between release and press, so the counter stays at 2.
  PostKeyRelease(kKeyDown);
  PostKeyPress(kKeyDown);
  EXPECT_FALSE(KeyRepeat(kKeyDown, 4, 1));  // poll 3 of the same sequence
  EXPECT_FALSE(KeyRepeat(kKeyDown, 4, 1));
  EXPECT_TRUE(KeyRepeat(kKeyDown, 4, 1));
}

TEST_F(KeyRepeatTest, KeysHaveCountersOfTheirOwn) {
  PostKeyPress(kKeyLeft);
  PostKeyPress(kKeyRight);
  EXPECT_TRUE(KeyRepeat(kKeyLeft, 4, 1));
  EXPECT_FALSE(KeyRepeat(kKeyLeft, 4, 1));
  EXPECT_TRUE(KeyRepeat(kKeyRight, 4, 1));
  EXPECT_FALSE(KeyRepeat(kKeyLeft, 4, 1));
  // Polling a key twice in one pass advances it twice.
  EXPECT_FALSE(KeyRepeat(kKeyRight, 4, 1));
  EXPECT_FALSE(KeyRepeat(kKeyRight, 4, 1));
  EXPECT_EQ(KeyRepeatCounters()[kKeyLeft], 3);
  EXPECT_EQ(KeyRepeatCounters()[kKeyRight], 3);
}

TEST_F(KeyRepeatTest, OnlyTheLowEightBitsOfTheKeyCount) {
  PostKeyPress(kKeyLeft);  // 37
  // 293 is 256 + 37, so the cast yields the left arrow's code and this poll counts as its first.
  const int wide_key = 293;
  EXPECT_TRUE(KeyRepeat(static_cast<uint8_t>(wide_key), 4, 1));
  EXPECT_FALSE(KeyRepeat(kKeyLeft, 4, 1));
  EXPECT_EQ(KeyRepeatCounters()[kKeyLeft], 2);
  const int wide_delay = 260, wide_step = 257;  // 4 and 1
  EXPECT_FALSE(KeyRepeat(kKeyLeft, static_cast<uint8_t>(wide_delay), static_cast<uint8_t>(wide_step)));
  EXPECT_FALSE(KeyRepeat(kKeyLeft, 4, 1));
  // This is poll 5, which is true only if 260 was narrowed to a delay of 4.
  EXPECT_TRUE(KeyRepeat(kKeyLeft, static_cast<uint8_t>(wide_delay), static_cast<uint8_t>(wide_step)));
}

TEST_F(KeyRepeatTest, FlushClearsCountersAndHeldKeysUntilPressedAgain) {
  PostKeyPress(kKeyLeft);
  PostKeyPress(kKeyUp);
  KeyRepeat(kKeyLeft, 4, 1);
  KeyRepeat(kKeyLeft, 4, 1);
  KeyRepeat(kKeyUp, 4, 1);
  FlushAllKeys();
  for (int key = 0; key < 256; ++key) EXPECT_EQ(KeyRepeatCounters()[key], 0) << key;
  // Still physically down, but read as up until a new press.
  EXPECT_FALSE(KeyRepeat(kKeyLeft, 4, 1));
  EXPECT_FALSE(KeyRepeat(kKeyLeft, 4, 1));
  EXPECT_EQ(KeyHit(kKeyUp), 0);
  // The release comes first so that the following press counts as a new one.
  PostKeyRelease(kKeyLeft);
  PostKeyPress(kKeyLeft);
  EXPECT_TRUE(KeyRepeat(kKeyLeft, 4, 1));
}

TEST_F(KeyRepeatTest, InitialisingAgainKeepsTheCounters) {
  PostKeyPress(kKeyLeft);
  KeyRepeat(kKeyLeft, 4, 1);
  KeyRepeat(kKeyLeft, 4, 1);
  InitKeyRepeat();
  EXPECT_EQ(KeyRepeatCounters()[kKeyLeft], 2);
}

}  // namespace
}  // namespace fenx
