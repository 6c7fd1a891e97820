// The viewer's main loop on the scripted backend: which passes draw and which sleep, the arrows'
// auto-repeat and the clamp, the zoom keys, TAB, the letter check with its flush, ESC and the
// close request.
#include <cstdint>

#include "viewer_fixture.h"

namespace fenx::test {
namespace {

// The loop as seen from the input layer: a pass either draws (a frame is presented) or sleeps (the
// clock moves on), so a pump at which neither the frame count nor the clock is what it was at the
// pump before starts a new pass. What a pass did shows at the first pump of the next one.
struct PassRecord {
  uint64_t time_ms;  // the clock when the pass began polling
  bool drew;
  int32_t column, row;  // the view after the pass
};

class PassLog {
 public:
  explicit PassLog(TScriptedSystem& sys) : sys_(sys) {
    sys.OnPump([this](uint64_t, uint64_t now) {
      const size_t frames = sys_.Frames().size();
      if (now == last_time_ && frames == last_frames_) return;
      if (!starts_.empty()) {
        passes.push_back({starts_.back().time_ms, starts_.back().drew, Viewer().ScrollColumn, Viewer().ScrollRow});
      }
      starts_.push_back({now, frames > last_frames_, 0, 0});
      last_time_ = now;
      last_frames_ = frames;
    });
  }
  std::vector<PassRecord> passes;  // every pass but the last

 private:
  TScriptedSystem& sys_;
  std::vector<PassRecord> starts_;
  uint64_t last_time_ = UINT64_MAX;
  size_t last_frames_ = 0;
};

// A level whose every cell of column c is a tile of slot c mod 8: the frame's top-left pixel
// tells the scroll column modulo 8.
LevelGrid ColumnStripes() {
  LevelGrid words{};
  for (int r = 0; r < LevelRows; ++r)
    for (int c = 0; c < LevelColumns; ++c) words[CellIndex(r, c)] = static_cast<uint16_t>((c % 8) * 1536 + 1);
  return words;
}

uint32_t StripeColour(int column) { return EgaColour(SlotColourIndex(column % 8)); }

class ViewerLoopTest : public ViewerRunTest {
 protected:
  void RunLevel(const LevelGrid& words, bool with_sheet = true) {
    WriteLevelSet(words);
    if (with_sheet) WriteObjectSheet();
    Run({"LEVEL.FT1"});
  }
};

TEST_F(ViewerLoopTest, HeldArrowMovesOnceThenPausesThenMovesEveryPass) {
  PassLog log(*sys);
  sys->HoldKey(kKeyRight, 100, 300);
  sys->TapAt(400, kKeyEscape);
  RunLevel(ColumnStripes());

  // Idle passes sleep 50 ms; the first pass that sees the key moves; the next draws; two more
  // sleep; the fifth sleeps and moves again; then every pass draws and moves, until the release.
  const PassRecord expected[] = {
      // time the pass polls, whether it drew, the column after it
      {0, true, 0, 0},     // the first frame, shown at once: the flip schedule starts with it
      {50, false, 0, 0},   // idle
      {100, false, 1, 0},  // the key is seen held: one cell
      {100, true, 1, 0},   // draws, and the late frame shows at once; no move
      {150, false, 1, 0},  // sleeps
      {200, false, 1, 0},  // sleeps
      {250, false, 2, 0},  // sleeps, then moves again
      {250, true, 3, 0},   // from now on every pass draws and moves
      {266, true, 4, 0},
      {283, true, 5, 0},
      {300, true, 5, 0},  // released at 300: the frame of the last move, no move
      {350, false, 5, 0},
  };
  ASSERT_GE(log.passes.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE("pass " + std::to_string(i + 1));
    EXPECT_EQ(log.passes[i].time_ms, expected[i].time_ms);
    EXPECT_EQ(log.passes[i].drew, expected[i].drew);
    EXPECT_EQ(log.passes[i].column, expected[i].column);
  }
  EXPECT_EQ(log.passes.size(), std::size(expected));  // ESC ends the pass after these

  // Each frame shows the view as it was moved by the pass before.
  const struct {
    uint64_t time_ms;
    int column;
  } frames[] = {{0, 0}, {100, 1}, {250, 2}, {266, 3}, {283, 4}, {300, 5}};
  ASSERT_EQ(sys->Frames().size(), std::size(frames));
  for (size_t i = 0; i < std::size(frames); ++i) {
    SCOPED_TRACE("frame " + std::to_string(i));
    EXPECT_EQ(sys->Frames()[i].time_ms, frames[i].time_ms);
    EXPECT_EQ(FramePixel(i, 0, 0), StripeColour(frames[i].column));
    EXPECT_EQ(FramePixel(i, 639, 0), StripeColour(frames[i].column + 39));
  }
}

TEST_F(ViewerLoopTest, ArrowAgainstTheEdgeStillRedraws) {
  PassLog log(*sys);
  sys->HoldKey(kKeyLeft, 100, 120);
  sys->HoldKey(kKeyUp, 400, 420);
  sys->TapAt(600, kKeyEscape);
  RunLevel(ColumnStripes());
  EXPECT_EQ(sys->Frames().size(), 3u);
  for (const PassRecord& pass : log.passes) {
    EXPECT_EQ(pass.column, 0);
    EXPECT_EQ(pass.row, 0);
  }
}

TEST_F(ViewerLoopTest, OppositeArrowsHeldTogetherCancelButRedraw) {
  PassLog log(*sys);
  sys->ActionAt(50, [] { Viewer().ScrollColumn = 10; });
  sys->HoldKey(kKeyLeft, 100, 400);
  sys->HoldKey(kKeyRight, 100, 400);
  sys->TapAt(500, kKeyEscape);
  RunLevel(ColumnStripes());
  for (const PassRecord& pass : log.passes) {
    if (pass.time_ms >= 66) {
      EXPECT_EQ(pass.column, 10) << pass.time_ms;
    }
  }
  EXPECT_GE(sys->Frames().size(), 5u);
}

TEST_F(ViewerLoopTest, DownAndRightStopAtTheLimitsOfTheZoom) {
  sys->KeepFrameCopies(false);
  sys->HoldKey(kKeyDown, 100, 3000);
  sys->HoldKey(kKeyRight, 100, 3000);
  sys->TapAt(3100, kKeyEscape);
  RunLevel(ColumnStripes());
  EXPECT_EQ(Viewer().ScrollColumn, 88);
  EXPECT_EQ(Viewer().ScrollRow, 60);
  // The last frame shows column 127 at the right-hand edge.
  EXPECT_EQ(sys->Canvas()->Pixels()->ReadPixel(639, 479), StripeColour(127));
}

TEST_F(ViewerLoopTest, ZoomChangeIsClampedInTheSamePass) {
  PassLog log(*sys);
  sys->TapAt(100, kKeyF8);
  sys->ActionAt(150, [] {
    Viewer().ScrollColumn = 118;
    Viewer().ScrollRow = 82;
  });
  sys->TapAt(200, kKeyF5);
  sys->TapAt(400, kKeyEscape);
  RunLevel(ColumnStripes());

  bool saw_zoom_four_limits = false;
  for (const PassRecord& pass : log.passes) {
    if (pass.column == 118 && pass.row == 82) saw_zoom_four_limits = true;
    // Never a pass that ends beyond the limits of zoom 1 once F5 is in.
    if (pass.time_ms >= 216) {
      EXPECT_EQ(pass.column, 88) << pass.time_ms;
      EXPECT_EQ(pass.row, 60) << pass.time_ms;
    }
  }
  EXPECT_TRUE(saw_zoom_four_limits);
  EXPECT_EQ(Viewer().VisibleColumns, 40);
  EXPECT_EQ(Viewer().MaxScrollColumn, 88);
  // The frame after F5 shows columns 88 to 127 at zoom 1.
  const size_t last = sys->Frames().size() - 1;
  EXPECT_EQ(FramePixel(last, 0, 0), StripeColour(88));
  EXPECT_EQ(FramePixel(last, 16, 0), StripeColour(89));
}

TEST_F(ViewerLoopTest, ZoomInKeepsTheTopLeftCellWhenTheLimitsAllowIt) {
  sys->ActionAt(50, [] { Viewer().ScrollColumn = 30; });
  sys->TapAt(100, kKeyF8);
  sys->TapAt(300, kKeyEscape);
  RunLevel(ColumnStripes());
  EXPECT_EQ(Viewer().ScrollColumn, 30);
  EXPECT_EQ(Viewer().VisibleColumns, 10);
  EXPECT_EQ(VirtualScaleX(), 4.0);
  const size_t last = sys->Frames().size() - 1;
  EXPECT_EQ(FramePixel(last, 0, 0), StripeColour(30));
  EXPECT_EQ(FramePixel(last, 63, 0), StripeColour(30));  // a cell is 64 pixels at zoom 4
  EXPECT_EQ(FramePixel(last, 64, 0), StripeColour(31));
}

TEST_F(ViewerLoopTest, OfSeveralZoomKeysInOnePassTheLastQueriedWins) {
  struct Case {
    const char* name;
    std::vector<uint8_t> keys;  // tapped in this order, all before the same pass
    int32_t visible_columns;
    double scale_x;
  };
  const Case cases[] = {
      {"F5 and F8", {kKeyF5, kKeyF8}, 10, 4.0},
      {"F8 and F5", {kKeyF8, kKeyF5}, 10, 4.0},
      {"F6 and F7", {kKeyF7, kKeyF6}, 14, 640.0 / 213.0},
      {"F5, F6 and F7", {kKeyF5, kKeyF6, kKeyF7}, 14, 640.0 / 213.0},
      {"F6", {kKeyF6}, 20, 2.0},
      {"F5, the zoom in force", {kKeyF5}, 40, 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetViewerAndSystem();
    sys = std::make_shared<TScriptedSystem>();
    SetSystemBackend(sys);
    for (uint8_t key : c.keys) sys->TapAt(100, key);
    sys->TapAt(300, kKeyEscape);
    RunLevel(ColumnStripes());
    EXPECT_EQ(Viewer().VisibleColumns, c.visible_columns);
    EXPECT_EQ(VirtualScaleX(), c.scale_x);
    EXPECT_EQ(sys->Frames().size(), 2u);  // every zoom key redraws, even the zoom in force
  }
}

TEST_F(ViewerLoopTest, LetterCheckShowsOneOfThreeMessages) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, uint16_t>> cells;
    const char* message;
    bool serious;
  };
  const Case cases[] = {
      {"no letters", {{0, 0x3036}, {1, 0x303B}, {2, 0x3137}}, "No F-E-N-X letters in this level.", false},
      {"all four, anywhere, some twice",
       {{11519, 0x3037}, {5, 0x3038}, {6, 0x3038}, {700, 0x3039}, {0, 0x303A}},
       "All four F-E-N-X letters found!",
       false},
      {"F and N only", {{10, 0x3037}, {20, 0x3039}}, "F-E-N-X incomplete!!", true},
      {"X only", {{10, 0x303A}}, "F-E-N-X incomplete!!", true},
      {"F, E and N, and a word that only resembles X", {{1, 0x3037}, {2, 0x3038}, {3, 0x3039}, {4, 0x313A}},
       "F-E-N-X incomplete!!",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetViewerAndSystem();
    sys = std::make_shared<TScriptedSystem>();
    SetSystemBackend(sys);
    LevelGrid words{};
    for (const auto& [cell, word] : c.cells) words[cell] = word;
    sys->TapAt(100, kKeyF1);
    sys->TapAt(300, kKeyEscape);
    RunLevel(words);
    ASSERT_EQ(sys->Messages().size(), 1u);
    EXPECT_EQ(sys->Messages()[0].text, c.message);
    EXPECT_EQ(sys->Messages()[0].serious, c.serious);
    EXPECT_EQ(sys->Messages()[0].caption, "FENX TOLMAR Level Viewer v1.0 - LEVEL.FT1");
    EXPECT_EQ(sys->Frames().size(), 2u);  // the check asks for a redraw
  }
}

TEST_F(ViewerLoopTest, FlushAfterTheLetterCheckDiscardsPendingTabAndEscape) {
  PassLog log(*sys);
  sys->TapAt(100, kKeyF1);
  sys->TapAt(100, kKeyTab);
  sys->TapAt(100, kKeyEscape);
  // Keys pressed while the box is up are forgotten too.
  sys->OnMessage([](const ScriptedMessage&) {
    PostKeyPress(kKeyTab);
    PostKeyRelease(kKeyTab);
  });
  sys->CloseAt(400);
  RunLevel(LevelGrid{});
  ASSERT_EQ(sys->Messages().size(), 1u);
  EXPECT_FALSE(Viewer().ShowObjectNumbers);
  // ESC did not end the loop: the frame asked for by the check was drawn, and the close request
  // ended it later.
  EXPECT_EQ(sys->Frames().size(), 2u);
  EXPECT_GE(sys->Now(), 400u);
}

TEST_F(ViewerLoopTest, ArrowHeldFromBeforeTheLetterCheckReadsReleased) {
  PassLog log(*sys);
  sys->HoldKey(kKeyRight, 100, 1000);
  sys->TapAt(400, kKeyF1);
  sys->PressAt(1100, kKeyRight);
  sys->TapAt(1300, kKeyEscape);
  int32_t column_at_message = -1;
  sys->OnMessage([&](const ScriptedMessage&) { column_at_message = Viewer().ScrollColumn; });
  RunLevel(ColumnStripes());

  ASSERT_EQ(sys->Messages().size(), 1u);
  EXPECT_GT(column_at_message, 5);
  int32_t column_at_repress = -1;
  for (const PassRecord& pass : log.passes) {
    if (pass.time_ms >= sys->Messages()[0].time_ms && pass.time_ms < 1100) {
      EXPECT_EQ(pass.column, column_at_message) << pass.time_ms;
    }
    if (pass.time_ms >= 1100 && column_at_repress < 0) column_at_repress = pass.column;
  }
  EXPECT_EQ(column_at_repress, column_at_message + 1);  // a new press moves at once
  EXPECT_GT(Viewer().ScrollColumn, column_at_repress);
}

// The glyph pixel of the default font: whether character c covers texel (tx, ty).
bool GlyphTexelSet(char c, int tx, int ty) {
  const FontPtr font = DefaultFont();
  const TImage& glyphs = *font->glyphs;
  const int frame = c - font->first_code;
  return (glyphs.pixels->ReadPixel(glyphs.FrameX(frame) + tx, glyphs.FrameY(frame) + ty) >> 24) >= 128;
}

TEST_F(ViewerLoopTest, TabTogglesBetweenSpritesAndNumbers) {
  LevelGrid words{};
  words[CellIndex(0, 0)] = 0x3005;
  sys->TapAt(100, kKeyTab);
  sys->TapAt(300, kKeyTab);
  sys->TapAt(500, kKeyEscape);
  RunLevel(words);
  ASSERT_EQ(sys->Frames().size(), 3u);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 8; ++x) {
      SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
      EXPECT_EQ(FramePixel(0, x, y), ObjectColour(5));
      EXPECT_EQ(FramePixel(1, x, y), GlyphTexelSet('5', x, y) ? 0xFFFFFFFFu : ClearArgb);
      EXPECT_EQ(FramePixel(2, x, y), ObjectColour(5));
    }
  }
}

TEST_F(ViewerLoopTest, TabWithoutObjectSheetStillRedraws) {
  sys->TapAt(100, kKeyTab);
  sys->TapAt(300, kKeyEscape);
  RunLevel(LevelGrid{}, /*with_sheet=*/false);
  EXPECT_TRUE(Viewer().ShowObjectNumbers);
  EXPECT_EQ(sys->Frames().size(), 2u);
  EXPECT_EQ(sys->Frames()[0].hash, sys->Frames()[1].hash);
}

TEST_F(ViewerLoopTest, EscapeEndsTheLoopInThePassThatSeesIt) {
  sys->TapAt(100, kKeyEscape);
  RunLevel(LevelGrid{});
  EXPECT_EQ(sys->Now(), 100u);
  EXPECT_EQ(sys->Frames().size(), 1u);
  EXPECT_TRUE(sys->Messages().empty());
}

TEST_F(ViewerLoopTest, CloseRequestEndsTheLoopWithoutQueryingEscape) {
  sys->CloseAt(100);
  sys->TapAt(100, kKeyEscape);
  RunLevel(LevelGrid{});
  EXPECT_EQ(sys->Now(), 100u);
  EXPECT_EQ(KeyHit(kKeyEscape), 1);  // still pending: the loop ended before asking
}

TEST_F(ViewerLoopTest, IdleViewerSleepsAndNeverRedraws) {
  PassLog log(*sys);
  sys->CloseAt(2000);
  RunLevel(LevelGrid{});
  EXPECT_EQ(sys->Frames().size(), 1u);
  ASSERT_GE(log.passes.size(), 30u);
  for (size_t i = 1; i < log.passes.size(); ++i) {
    EXPECT_FALSE(log.passes[i].drew);
    EXPECT_EQ(log.passes[i].time_ms, 50 * i);
  }
}

}  // namespace
}  // namespace fenx::test
