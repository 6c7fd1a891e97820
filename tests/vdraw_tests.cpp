// Virtual-resolution drawing: the scale factors, packed colours, scaled images, rectangles and
// text with outlines, the glyph width table, word wrapping and aligned text, checked on the calls
// that reach a recording canvas.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics.h"
#include "vdraw/virtual_draw.h"

namespace fenx {
namespace {

// What the drawing layer hands to its canvas, call by call.
struct CanvasCall {
  // The recording canvas fills this struct by position in its push_back calls, so the order of the
  // fields must match those brace lists.
  enum Kind { Frame, Rect, Clear } kind;
  // Kept for comparing addresses. The tests never follow it, so it may outlive the image, as it
  // does when a test passes a temporary FourFrameImage().
  const TImage* image = nullptr;
  int32_t frame = 0;
  float x = 0, y = 0;
  float sx = 0, sy = 0;  // Frame: the drawing scale; Rect: the size in screen pixels
  Rgb colour;
};

// Stands in for the screen and appends clears, frames and rectangles to one list in the order they
// arrive. PrepareImage and Present leave no entry, so the size of the list counts drawing calls
// alone.
class RecordingCanvas : public TCanvas {
 public:
  RecordingCanvas(int32_t width, int32_t height) : width_(width), height_(height) {}
  int32_t Width() const override { return width_; }
  int32_t Height() const override { return height_; }
  void PrepareImage(TImage&) override {}
  void Clear(Rgb colour) override { calls.push_back({CanvasCall::Clear, nullptr, 0, 0, 0, 0, 0, colour}); }
  void DrawFrame(const TImage& image, int32_t frame, float x, float y, float sx, float sy, Rgb colour) override {
    calls.push_back({CanvasCall::Frame, &image, frame, x, y, sx, sy, colour});
  }
  void FillRect(float x, float y, float w, float h, Rgb colour) override {
    calls.push_back({CanvasCall::Rect, nullptr, 0, x, y, w, h, colour});
  }
  void Present() override {}

  std::vector<CanvasCall> calls;

 private:
  // The window size that the scale factors derive from: at 640 x 480, a virtual resolution of 320
  // x 240 gives a factor of 2.
  int32_t width_, height_;
};

// One string drawn by the drawing layer: the glyph frames of a run that continue each other.
struct TextDraw {
  std::string text;
  float x, y;
  float sx, sy;
  Rgb colour;
};

// Groups the canvas's glyph draws back into strings: a glyph continues the previous string when
// it lies one advance further on the same line, in the same colour.
std::vector<TextDraw> TextDraws(const std::vector<CanvasCall>& calls) {
  // Glyph frames are recognised by the default font's image. Text drawn with another font would
  // yield no strings here.
  const FontPtr font = DefaultFont();
  std::vector<TextDraw> texts;
  float next_x = 0;
  bool open = false;
  for (const CanvasCall& call : calls) {
    if (call.kind != CanvasCall::Frame || call.image != font->glyphs.get()) {
      // A rectangle, a clear or a frame of another image ends the run, so glyphs on either side of
      // it are never joined even if their positions line up.
      open = false;
      continue;
    }
    // Frames count from the font's first code: with a first code of 32, frame 33 is code 65, 'A'.
    const char c = static_cast<char>(font->first_code + call.frame);
    // The test of open comes first because texts.back() must not be called on an empty list. The x
    // position gets a small tolerance since it is a float sum of advances, while y must match
    // exactly. Outline copies of one string start back at the left, away from the expected next x,
    // and so become separate entries.
    const bool continues = open && std::fabs(call.x - next_x) < 1e-3f && call.y == texts.back().y &&
                           call.colour == texts.back().colour;
    if (continues) {
      texts.back().text += c;
    } else {
      texts.push_back({std::string(1, c), call.x, call.y, call.sx, call.sy, call.colour});
    }
    // The advance is in font pixels and has to be scaled to screen pixels: with an advance of 8 at
    // scale 2, a glyph at x 20 is followed by one at 36.
    next_x = call.x + static_cast<float>(font->advance) * call.sx;
    open = true;
  }
  return texts;
}

// One row of four 16 x 16 cells in a 64 x 16 pixmap, so frames 0 to 3 exist and 4 is the first one
// past the end.
ImagePtr FourFrameImage() {
  auto image = std::make_shared<TImage>();
  image->pixels = CreatePixmap(64, 16);
  image->cell_width = 16;
  image->cell_height = 16;
  image->count = 4;
  image->cells_per_row = 4;
  return image;
}

// The graphics and drawing layers keep their state behind free functions, shared by the whole test
// program. The fixture resets both before and after a test so that a resolution, colour, font or
// glyph table set in one does not reach the next.
class VirtualDrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetGraphics();
    ResetVirtualDrawing();
    canvas = std::make_shared<RecordingCanvas>(640, 480);
    UseCanvas(canvas);
  }
  void TearDown() override {
    ResetGraphics();
    ResetVirtualDrawing();
  }
  std::vector<TextDraw> Texts() const { return TextDraws(canvas->calls); }

  // Shared with the graphics layer through UseCanvas. The fixture keeps its own pointer to read
  // the recorded calls.
  std::shared_ptr<RecordingCanvas> canvas;
};

// The drawing colour in force after a reset, expected wherever a test draws text without setting a
// colour first.
const Rgb kWhite{255, 255, 255};

// --- scale ---------------------------------------------------------------------------------------

TEST_F(VirtualDrawTest, PositionsAreScreenPixelsBeforeAnyResolutionIsSet) {
  EXPECT_EQ(VirtualScaleX(), 1.0);
  EXPECT_EQ(VirtualScaleY(), 1.0);
  DrawVirtualImage(FourFrameImage(), 10, 20, 0);
  ASSERT_EQ(canvas->calls.size(), 1u);
  EXPECT_EQ(canvas->calls[0].x, 10.0f);
  EXPECT_EQ(canvas->calls[0].y, 20.0f);
  EXPECT_EQ(canvas->calls[0].sx, 1.0f);
}

// A factor is the window size divided by the virtual size, held as a double and compared exactly.
// The drawing scale is the same value narrowed to float while the extra virtual scale is still 1.
TEST_F(VirtualDrawTest, ResolutionSetsScaleFactorsAndDrawingScale) {
  struct Case {
    int32_t width, height;
    double scale_x, scale_y;
  };
  const Case cases[] = {
      {640, 480, 1.0, 1.0},
      {320, 240, 2.0, 2.0},
      {213, 160, 640.0 / 213.0, 3.0},
      {160, 120, 4.0, 4.0},
      {1280, 960, 0.5, 0.5},
      // A size below 1 counts as 1: the whole window is one virtual pixel, nothing divides by zero.
      {0, -5, 640.0, 480.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    SetVirtualResolution(c.width, c.height);
    EXPECT_EQ(VirtualScaleX(), c.scale_x);
    EXPECT_EQ(VirtualScaleY(), c.scale_y);
    EXPECT_EQ(DrawScaleX(), static_cast<float>(c.scale_x));
    EXPECT_EQ(DrawScaleY(), static_cast<float>(c.scale_y));
  }
  // Pins literal values for the one width that does not divide 640 evenly, so the expectation does
  // not rest on the same division as the table above.
  SetVirtualResolution(213, 160);
  EXPECT_DOUBLE_EQ(VirtualScaleX(), 3.004694835680751);
  EXPECT_EQ(DrawScaleX(), 3.0046949f);
}

TEST_F(VirtualDrawTest, ImagesLandAtScaledPositionAndGrowWithTheScale) {
  SetVirtualResolution(320, 240);
  ImagePtr image = FourFrameImage();
  DrawVirtualImage(image, 16, 32, 3);
  ASSERT_EQ(canvas->calls.size(), 1u);
  const CanvasCall& call = canvas->calls[0];
  EXPECT_EQ(call.image, image.get());
  EXPECT_EQ(call.frame, 3);
  EXPECT_EQ(call.x, 32.0f);
  EXPECT_EQ(call.y, 64.0f);
  EXPECT_EQ(call.sx, 2.0f);
  EXPECT_EQ(call.sy, 2.0f);
}

TEST_F(VirtualDrawTest, PositionAtAFractionalScaleIsRoundedOnceToSinglePrecision) {
  SetVirtualResolution(213, 160);
  DrawVirtualImage(FourFrameImage(), 208, 144, 0);
  ASSERT_EQ(canvas->calls.size(), 1u);
  // The product is formed in double and narrowed once at the end. Narrowing the factor to float
  // before multiplying would round twice and could miss this value by a last digit.
  EXPECT_EQ(canvas->calls[0].x, static_cast<float>(208.0 * (640.0 / 213.0)));
  EXPECT_EQ(canvas->calls[0].y, 432.0f);
}

// Frames 4 and -1 lie just outside both ends of the valid range 0 to 3. They and a null image must
// be dropped before reaching the canvas.
TEST_F(VirtualDrawTest, MissingFrameOrImageDrawsNothing) {
  ImagePtr image = FourFrameImage();
  DrawVirtualImage(image, 0, 0, 4);
  DrawVirtualImage(image, 0, 0, -1);
  DrawVirtualImage(nullptr, 0, 0, 0);
  EXPECT_TRUE(canvas->calls.empty());
}

// The drawing scale is the resolution factor times the virtual scale, here 2 * 2 = 4, whereas a
// position uses the resolution factor alone: 16 * 2 = 32.
TEST_F(VirtualDrawTest, VirtualScaleMultipliesSizesButNotPositions) {
  SetVirtualResolution(320, 240);
  SetVirtualScale(2, 2);
  EXPECT_EQ(DrawScaleX(), 4.0f);
  EXPECT_EQ(DrawScaleY(), 4.0f);
  DrawVirtualImage(FourFrameImage(), 16, 32, 0);
  ASSERT_EQ(canvas->calls.size(), 1u);
  EXPECT_EQ(canvas->calls[0].x, 32.0f);
  EXPECT_EQ(canvas->calls[0].y, 64.0f);
  EXPECT_EQ(canvas->calls[0].sx, 4.0f);

  // A new virtual scale replaces the previous one instead of multiplying into it: 0.5 * 2 gives 1,
  // where piling up on the earlier 2 would give 2.
  SetVirtualScale(0.5f, 3);
  EXPECT_EQ(DrawScaleX(), 1.0f);
  EXPECT_EQ(DrawScaleY(), 6.0f);
  SetVirtualScale(1, 1);
  EXPECT_EQ(DrawScaleX(), 2.0f);
  EXPECT_EQ(DrawScaleY(), 2.0f);
}

TEST_F(VirtualDrawTest, RectangleCoversItsSizeInVirtualPixels) {
  SetPackedColor(0x102030);
  SetVirtualResolution(320, 240);
  DrawVirtualRect(10, 20, 5, 3);
  SetVirtualResolution(160, 120);
  // Changing the resolution between draws affects later calls alone. The fractional position
  // survives scaling: 1.5 * 4 = 6.
  DrawVirtualRect(1.5f, 0, 16, 16);
  ASSERT_EQ(canvas->calls.size(), 2u);
  const CanvasCall& at2 = canvas->calls[0];
  EXPECT_EQ(at2.kind, CanvasCall::Rect);
  EXPECT_EQ(at2.x, 20.0f);
  EXPECT_EQ(at2.y, 40.0f);
  EXPECT_EQ(at2.sx, 10.0f);  // 5 virtual pixels at scale 2, not 5 * 2 * 2
  EXPECT_EQ(at2.sy, 6.0f);
  EXPECT_EQ(at2.colour, (Rgb{0x10, 0x20, 0x30}));
  const CanvasCall& at4 = canvas->calls[1];
  EXPECT_EQ(at4.x, 6.0f);
  EXPECT_EQ(at4.sx, 64.0f);  // a cell-sized rectangle covers exactly one cell
  EXPECT_EQ(at4.sy, 64.0f);
}

// --- packed colours ------------------------------------------------------------------------------

TEST_F(VirtualDrawTest, PackedColoursMapComponentsToBytesAndIgnoreTheTopByte) {
  // Red sits in bits 16 to 23, green in 8 to 15 and blue in 0 to 7, so 255, 128, 0 packs to
  // FF8000. The top byte is dropped on the way in and reads back as 0.
  SetDrawColor(Rgb{255, 128, 0});
  EXPECT_EQ(GetPackedColor(), 0x00FF8000u);
  SetPackedColor(0x12345678);
  EXPECT_EQ(DrawColor(), (Rgb{0x34, 0x56, 0x78}));
  EXPECT_EQ(GetPackedColor(), 0x00345678u);

  SetClearColor(Rgb{1, 2, 3});
  EXPECT_EQ(GetPackedClearColor(), 0x00010203u);
  SetPackedClearColor(0xFF800080);
  EXPECT_EQ(ClearColor(), (Rgb{128, 0, 128}));
  EXPECT_EQ(DrawColor(), (Rgb{0x34, 0x56, 0x78}));  // the two colours are apart
}

// --- outlined text -------------------------------------------------------------------------------

TEST_F(VirtualDrawTest, OutlineModeDecidesHowManyCopiesAreDrawn) {
  // Mode 1 draws eight outline copies plus the text, mode 2 draws four plus the text, and other
  // values draw the text alone.
  struct Case {
    int mode;  // wider than 8 bits on purpose: only the low 8 bits count
    size_t copies;
  };
  // Values above 255 wrap in the cast to uint8_t: 257 becomes 1 and gives nine copies, 258 becomes
  // 2 and gives five, 256 becomes 0 and gives one.
  const Case cases[] = {{0, 1}, {1, 9}, {2, 5}, {3, 1}, {255, 1}, {257, 9}, {258, 5}, {256, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE("mode " + std::to_string(c.mode));
    // The canvas keeps appending, so without this the copies of earlier modes would be counted
    // again.
    canvas->calls.clear();
    DrawVirtualText("Ab", 10, 10, static_cast<uint8_t>(c.mode), 0x0000FF);
    const std::vector<TextDraw> texts = Texts();
    ASSERT_EQ(texts.size(), c.copies);
    for (const TextDraw& t : texts) EXPECT_EQ(t.text, "Ab");
    // The text itself must come last so that it lies over its outline, in the drawing colour that
    // was set before the call. That colour is also back in force afterwards.
    EXPECT_EQ(texts.back().colour, kWhite);
    EXPECT_EQ(GetPackedColor(), 0xFFFFFFu);
  }
}

TEST_F(VirtualDrawTest, EightWayOutlineComesFirstInColumnOrderOneVirtualPixelAway) {
  SetVirtualResolution(320, 240);
  SetPackedColor(0xC08040);
  DrawVirtualText("F", 10, 10, 1, 0x123456);
  const std::vector<TextDraw> texts = Texts();
  ASSERT_EQ(texts.size(), 9u);
  // The x offset runs -1, 0, 1 in the outer order and y in the inner one, skipping the centre,
  // which is the text and comes last. Offsets are added before scaling: (10 - 1) * 2 = 18 and (10
  // + 1) * 2 = 22.
  const float expected[9][2] = {{18, 18}, {18, 20}, {18, 22}, {20, 18}, {20, 22},
                                {22, 18}, {22, 20}, {22, 22}, {20, 20}};
  for (size_t i = 0; i < 9; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(texts[i].x, expected[i][0]);
    EXPECT_EQ(texts[i].y, expected[i][1]);
    EXPECT_EQ(texts[i].sx, 2.0f);
    EXPECT_EQ(texts[i].colour, (i < 8 ? Rgb{0x12, 0x34, 0x56} : Rgb{0xC0, 0x80, 0x40}));
  }
  EXPECT_EQ(GetPackedColor(), 0xC08040u);
}

TEST_F(VirtualDrawTest, FourWayOutlineDrawsLeftUpDownRightThenTheText) {
  SetVirtualResolution(160, 120);
  DrawVirtualText("X", 5, 2, 2, 0x00FF00);
  const std::vector<TextDraw> texts = Texts();
  ASSERT_EQ(texts.size(), 5u);
  // One virtual pixel is 4 screen pixels here: left is (5 - 1) * 4 = 16, up is (2 - 1) * 4 = 4,
  // and the text lands at 20, 8.
  const float expected[5][2] = {{16, 8}, {20, 4}, {20, 12}, {24, 8}, {20, 8}};
  for (size_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(texts[i].x, expected[i][0]);
    EXPECT_EQ(texts[i].y, expected[i][1]);
    EXPECT_EQ(texts[i].colour, (i < 4 ? Rgb{0, 255, 0} : kWhite));
  }
}

TEST_F(VirtualDrawTest, TextWithoutOutlineLeavesTheColourAndIgnoresTheOutlineColour) {
  SetPackedColor(0x808080);
  DrawVirtualText("12", 3, 4, 0, 0xFF0000);
  // Mode 7 is no outline mode and acts like 0. Both strings start at the same point, so the second
  // does not continue the first and they are grouped apart.
  DrawVirtualText("34", 3, 4, 7, 0xFF0000);
  const std::vector<TextDraw> texts = Texts();
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0].text, "12");
  EXPECT_EQ(texts[0].colour, (Rgb{128, 128, 128}));
  EXPECT_EQ(texts[1].colour, (Rgb{128, 128, 128}));
  EXPECT_EQ(GetPackedColor(), 0x808080u);
}

// DrawOutlinedText takes no mode and must give the same nine draws, in the same order, as
// DrawVirtualText with mode 1.
TEST_F(VirtualDrawTest, OutlinedTextAddsOffsetsInVirtualPixels) {
  SetVirtualResolution(320, 240);
  SetPackedColor(0x010203);
  DrawOutlinedText("N", 10, 10, 0xFFFF00);
  const std::vector<TextDraw> texts = Texts();
  ASSERT_EQ(texts.size(), 9u);
  const float expected[9][2] = {{18, 18}, {18, 20}, {18, 22}, {20, 18}, {20, 22},
                                {22, 18}, {22, 20}, {22, 22}, {20, 20}};
  for (size_t i = 0; i < 9; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(texts[i].x, expected[i][0]);
    EXPECT_EQ(texts[i].y, expected[i][1]);
    EXPECT_EQ(texts[i].colour, (i < 8 ? Rgb{255, 255, 0} : Rgb{1, 2, 3}));
  }
  EXPECT_EQ(GetPackedColor(), 0x010203u);
}

// --- glyph widths --------------------------------------------------------------------------------

FontPtr TestFont(int32_t first_code, int32_t glyphs, int32_t advance, int32_t height) {
  auto image = std::make_shared<TImage>();
  image->pixels = CreatePixmap(8, 8);
  image->cell_width = 8;
  image->cell_height = 8;
  image->count = glyphs;
  image->cells_per_row = 1;
  auto font = std::make_shared<TFont>();
  font->glyphs = image;
  font->first_code = first_code;
  font->advance = advance;
  font->height = height;
  return font;
}

TEST_F(VirtualDrawTest, GlyphTableOfTheDefaultFont) {
  // No table exists until one is built, and the line height is 0 until then. Building with a null
  // font takes the default font.
  EXPECT_EQ(GlyphWidths(), nullptr);
  EXPECT_EQ(LineHeight(), 0);
  BuildGlyphWidths(nullptr);
  ASSERT_NE(GlyphWidths(), nullptr);
  const auto& widths = *GlyphWidths();
  for (int code = 0; code < 256; ++code) {
    SCOPED_TRACE(code);
    EXPECT_EQ(widths[code], code >= 32 && code <= 127 ? 8 : 0);
  }
  EXPECT_EQ(LineHeight(), 16);
  EXPECT_EQ(GlyphWidthsFont(), DefaultFont());
}

TEST_F(VirtualDrawTest, GlyphTableHoldsWidthsAndHeightModulo256) {
  // Widths and line height are kept in 8 bits: 260 - 256 = 4 and 300 - 256 = 44. Three glyphs from
  // code 65 cover 65 to 67, so 64 and 68 check both edges.
  BuildGlyphWidths(TestFont(65, 3, 260, 300));
  const auto& widths = *GlyphWidths();
  EXPECT_EQ(widths[64], 0);
  EXPECT_EQ(widths[65], 4);
  EXPECT_EQ(widths[67], 4);
  EXPECT_EQ(widths[68], 0);
  EXPECT_EQ(LineHeight(), 44);
}

TEST_F(VirtualDrawTest, WrapRebuildsTheTableOnlyWhenTheCurrentFontChanged) {
  const FontPtr narrow = TestFont(97, 26, 4, 10);  // a to z, 4 pixels each
  BuildGlyphWidths(narrow);
  // Building the table also makes its font current. This is why the wraps below find the table up
  // to date.
  EXPECT_EQ(CurrentFont(), narrow);
  // Built for the current font: no rebuild, the narrow widths apply.
  EXPECT_EQ(WrapText("aaaa bbbb", 16), (std::vector<std::string>{"aaaa", "bbbb"}));
  // The narrow font has no space glyph, so the space measures 0 and the text is 12 + 0 + 12 = 24
  // wide, which fits in 28.
  EXPECT_EQ(WrapText("aaa bbb", 28), (std::vector<std::string>{"aaa bbb"}));
  EXPECT_EQ(GlyphWidthsFont(), narrow);
  EXPECT_EQ(LineHeight(), 10);

  SetCurrentFont(nullptr);
  // With no current font the wrap falls back to the default one and rebuilds the table. The same
  // text now measures 24 + 8 + 24 = 56 and must break.
  EXPECT_EQ(WrapText("aaa bbb", 28), (std::vector<std::string>{"aaa", "bbb"}));
  EXPECT_EQ(GlyphWidthsFont(), DefaultFont());
  EXPECT_EQ((*GlyphWidths())['a'], 8);
  EXPECT_EQ(LineHeight(), 16);
}

// --- wrapping ------------------------------------------------------------------------------------

TEST_F(VirtualDrawTest, WrapTextWithTheDefaultFont) {
  struct Case {
    std::string text;
    float width;
    std::vector<std::string> lines;
  };
  // Characters are 8 wide, spaces included, so "hello world" is 88. A line breaks at a space only
  // when the next word would pass the width, and that one space is dropped: "aa  bb" keeps its
  // other space. A newline ends a line, even an empty one, but at the end of the text it does not
  // open another.
  const Case cases[] = {
      {"", 40, {}},
      {"a", 40, {"a"}},
      {"hello world", 40, {"hello", "world"}},
      {"hello world", 200, {"hello world"}},
      {"hello world", 88, {"hello world"}},  // exactly as wide as the width
      {"hello world", 87.5f, {"hello", "world"}},
      {"hello w", 40, {"hello", "w"}},
      {"aaaa bbbb c dddd", 40, {"aaaa", "bbbb", "c", "dddd"}},
      {"ab cd", 8, {"ab", "cd"}},
      {"abcdefgh ij", 16, {"abcdefgh", "ij"}},  // a long first word stays whole
      {"aa  bb", 24, {"aa ", "bb"}},
      {"ab\tcd", 16, {"ab", "cd"}},  // a tab breaks like a space (and measures 0 here)
      {"a\nb", 100, {"a", "b"}},
      {"a\n", 100, {"a"}},
      {"\n", 100, {""}},
      {"a\n\nb", 100, {"a", "", "b"}},
      {"\na", 100, {"", "a"}},
      {"ab\rcd ef", 32, {"ab\rcd", "ef"}},  // a carriage return counts like a letter (width 0 here)
      {"xy \x80\x81 z", 32, {"xy \x80\x81", "z"}},  // codes without a glyph measure 0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("\"" + c.text + "\" in " + std::to_string(c.width));
    EXPECT_EQ(WrapText(c.text, c.width), c.lines);
  }
}

// --- aligned text --------------------------------------------------------------------------------

TEST_F(VirtualDrawTest, WrappedTextIsAlignedInItsBox) {
  struct Case {
    std::string text;
    float width, height;
    // Horizontally 0 is left, 2 is centre and any other value is right.
    int horizontal, vertical;
    std::vector<std::pair<float, float>> starts;  // offsets of each line from the box's corner
  };
  // Right alignment starts at box width - line width + 1, so 100 - 40 + 1 = 61, and centring
  // halves that to 30. Vertically there is no extra 1: two lines of 16 in 100 leave 68 for bottom
  // and 34 for centre. Offsets are cut to whole pixels, and text taller than its box starts above
  // it, as with 40 - 48 = -8.
  const Case cases[] = {
      {"hello world", 40, 100, 0, 0, {{0, 0}, {0, 16}}},
      {"hello world", 40, 100, 0, 1, {{0, 68}, {0, 84}}},
      {"hello world", 40, 100, 0, 2, {{0, 34}, {0, 50}}},
      {"hello world", 40, 100, 0, 9, {{0, 68}, {0, 84}}},  // any value but 0 and 2 is bottom
      {"hello", 100, 20, 1, 0, {{61, 0}}},
      {"hello", 100, 20, 2, 0, {{30, 0}}},
      {"hello", 100, 20, 200, 0, {{61, 0}}},
      {"hello", 40, 20, 1, 0, {{1, 0}}},
      {"hello", 40, 20, 2, 0, {{0, 0}}},
      {"hello", 30.75f, 20, 1, 0, {{-8, 0}}},  // a line wider than the box: truncated toward zero
      {"hi ho\nhum", 100, 20, 1, 0, {{61, 0}, {77, 16}}},  // each line aligned by its own width
      {"a\nb\nc", 40, 40, 0, 1, {{0, -8}, {0, 8}, {0, 24}}},
      {"a\nb\nc", 40, 40, 0, 2, {{0, -4}, {0, 12}, {0, 28}}},
      {"a\nb\nc", 40, 41, 0, 1, {{0, -7}, {0, 9}, {0, 25}}},
      {"a\nb\nc", 40, 41, 0, 2, {{0, -3}, {0, 13}, {0, 29}}},  // -7 halves to -3
      {"a\nb\nc", 40, 40.9f, 0, 1, {{0, -7}, {0, 9}, {0, 25}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("\"" + c.text + "\" h" + std::to_string(c.horizontal) + " v" + std::to_string(c.vertical) +
                 " box " + std::to_string(c.width) + " x " + std::to_string(c.height));
    canvas->calls.clear();
    DrawWrappedText(c.text, 100, 200, c.width, c.height, static_cast<uint8_t>(c.horizontal),
                    static_cast<uint8_t>(c.vertical), 0, 0);
    const std::vector<TextDraw> texts = Texts();
    // Mode 0 gives one string per line and no resolution is set, so the recorded strings match the
    // expected lines one for one and offsets are screen pixels.
    ASSERT_EQ(texts.size(), c.starts.size());
    for (size_t i = 0; i < texts.size(); ++i) {
      EXPECT_EQ(texts[i].x, 100 + c.starts[i].first) << "line " << i;
      EXPECT_EQ(texts[i].y, 200 + c.starts[i].second) << "line " << i;
    }
  }
}

TEST_F(VirtualDrawTest, WrappedTextGoesThroughTheScaleAndTheOutline) {
  SetVirtualResolution(320, 240);
  // Wrapping and alignment work in virtual pixels, before scaling: "hello" measures 40 and fills
  // the box exactly, though it covers 80 pixels on screen.
  DrawWrappedText("hello world", 10, 20, 40, 100, 2, 0, 2, 0xFF0000);
  const std::vector<TextDraw> texts = Texts();
  ASSERT_EQ(texts.size(), 10u);  // two lines, each four outline copies and the text
  // The outline is drawn line by line: entries 0 to 3 are the copies of "hello" and 4 is its text,
  // then 5 to 8 and 9 do the same for "world".
  EXPECT_EQ(texts[4].text, "hello");
  EXPECT_EQ(texts[4].x, 20.0f);  // (10 + 0) * 2
  EXPECT_EQ(texts[4].y, 40.0f);
  EXPECT_EQ(texts[4].colour, kWhite);
  EXPECT_EQ(texts[0].colour, (Rgb{255, 0, 0}));
  EXPECT_EQ(texts[9].text, "world");
  EXPECT_EQ(texts[9].y, 72.0f);  // (20 + 16) * 2
}

}  // namespace
}  // namespace fenx
