// Virtual-resolution drawing: the scale factors, packed colours, scaled images, rectangles and
// text, outlines, the glyph width table and word wrapping. All of the module's state is here.
#include "vdraw/virtual_draw.h"

#include <cmath>

#include "platform/graphics.h"

namespace fenx {
namespace {

struct VirtualDrawState {
  bool initialised = false;
  double scale_x = 1.0;
  double scale_y = 1.0;
  bool glyphs_built = false;
  std::array<uint8_t, 256> glyph_widths{};
  uint8_t line_height = 0;
  FontPtr glyph_widths_font;
};

VirtualDrawState state;

// Every value handed on to the drawing layer is formed in double precision and rounded once.
float ToSingle(double value) { return static_cast<float>(value); }

Rgb Unpack(uint32_t color) {
  return Rgb{static_cast<uint8_t>(color >> 16), static_cast<uint8_t>(color >> 8), static_cast<uint8_t>(color)};
}

uint32_t Pack(Rgb colour) { return (uint32_t{colour.r} << 16) | (uint32_t{colour.g} << 8) | uint32_t{colour.b}; }

// Truncation toward zero; a value beyond the 32-bit range (or not a number) cannot come from a
// real box, and is held at the range's end (NaN gives 0) instead of being undefined.
int64_t TruncateToInteger(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 2147483647.0) return 2147483647;
  if (value <= -2147483648.0) return -2147483648LL;
  return static_cast<int64_t>(value);
}

bool IsBreakCharacter(unsigned char c) { return c == ' ' || c == '\t' || c == '\n'; }

}  // namespace

void InitVirtualDrawing() { state.initialised = true; }

void ResetVirtualDrawing() { state = VirtualDrawState{}; }

double VirtualScaleX() { return state.scale_x; }
double VirtualScaleY() { return state.scale_y; }

void SetVirtualResolution(int32_t width, int32_t height) {
  // A size below 1 would divide by zero or give a negative scale; such a resolution counts as 1.
  if (width < 1) width = 1;
  if (height < 1) height = 1;
  state.scale_x = static_cast<double>(GraphicsWidth()) / static_cast<double>(width);
  state.scale_y = static_cast<double>(GraphicsHeight()) / static_cast<double>(height);
  SetDrawScale(ToSingle(state.scale_x), ToSingle(state.scale_y));
}

void SetVirtualScale(float sx, float sy) {
  SetDrawScale(ToSingle(double{sx} * state.scale_x), ToSingle(double{sy} * state.scale_y));
}

uint32_t GetPackedColor() { return Pack(DrawColor()); }
void SetPackedColor(uint32_t color) { SetDrawColor(Unpack(color)); }
uint32_t GetPackedClearColor() { return Pack(ClearColor()); }
void SetPackedClearColor(uint32_t color) { SetClearColor(Unpack(color)); }

void DrawVirtualImage(const ImagePtr& image, float x, float y, int32_t frame) {
  DrawImageFrame(image, ToSingle(double{x} * state.scale_x), ToSingle(double{y} * state.scale_y), frame);
}

void DrawVirtualRect(float x, float y, float w, float h) {
  // The drawing layer scales w and h by the drawing scale, which is the virtual scale: they are
  // handed on unscaled so that the rectangle covers w by h virtual pixels.
  DrawFilledRect(ToSingle(double{x} * state.scale_x), ToSingle(double{y} * state.scale_y), w, h);
}

void DrawVirtualText(const std::string& text, float x, float y, uint8_t mode, uint32_t color) {
  const float sx = ToSingle(double{x} * state.scale_x);
  const float sy = ToSingle(double{y} * state.scale_y);
  if (mode != kOutlineNone) {
    const uint32_t remembered = GetPackedColor();
    const float right = ToSingle(double{sx} + state.scale_x);
    const float left = ToSingle(double{sx} - state.scale_x);
    const float down = ToSingle(double{sy} + state.scale_y);
    const float up = ToSingle(double{sy} - state.scale_y);
    if (mode == kOutlineEight) {
      SetPackedColor(color);
      DrawString(text, left, up);
      DrawString(text, left, sy);
      DrawString(text, left, down);
      DrawString(text, sx, up);
      DrawString(text, sx, down);
      DrawString(text, right, up);
      DrawString(text, right, sy);
      DrawString(text, right, down);
    } else if (mode == kOutlineFour) {
      SetPackedColor(color);
      DrawString(text, left, sy);
      DrawString(text, sx, up);
      DrawString(text, sx, down);
      DrawString(text, right, sy);
    }
    SetPackedColor(remembered);
  }
  DrawString(text, sx, sy);
}

void DrawOutlinedText(const std::string& text, float x, float y, uint32_t color) {
  const uint32_t remembered = GetPackedColor();
  SetPackedColor(color);
  for (int dx = -1; dx <= 1; ++dx) {
    for (int dy = -1; dy <= 1; ++dy) {
      if (dx == 0 && dy == 0) continue;
      DrawVirtualText(text, ToSingle(double{x} + dx), ToSingle(double{y} + dy), kOutlineNone, 0);
    }
  }
  SetPackedColor(remembered);
  DrawVirtualText(text, x, y, kOutlineNone, 0);
}

const std::array<uint8_t, 256>* GlyphWidths() { return state.glyphs_built ? &state.glyph_widths : nullptr; }
uint8_t LineHeight() { return state.line_height; }
FontPtr GlyphWidthsFont() { return state.glyph_widths_font; }

void BuildGlyphWidths(const FontPtr& font) {
  SetCurrentFont(font);
  state.glyph_widths.fill(0);
  state.line_height = 0;
  for (int code = 0; code < 256; ++code) {
    const std::string one(1, static_cast<char>(code));
    state.glyph_widths[code] = static_cast<uint8_t>(TextWidth(one));
    const auto height = static_cast<uint8_t>(TextHeight(one));
    if (height > state.line_height) state.line_height = height;
  }
  state.glyphs_built = true;
  // Fonts are told apart by identity: the table belongs to this font object.
  state.glyph_widths_font = CurrentFont();
}

std::vector<std::string> WrapText(const std::string& text, float width) {
  if (!state.glyphs_built || CurrentFont() != state.glyph_widths_font) BuildGlyphWidths(CurrentFont());
  const auto& widths = state.glyph_widths;
  const auto glyph = [&](size_t i) { return int64_t{widths[static_cast<unsigned char>(text[i])]}; };

  std::vector<std::string> lines;
  size_t line_start = 0;
  bool have_break = false;
  size_t last_break = 0;
  int64_t line_width = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (IsBreakCharacter(c)) {
      have_break = true;
      last_break = i;
    }
    // The integer sum against the float width, compared exactly: a line may be exactly width wide.
    const bool ends = c == '\n' || (have_break && static_cast<double>(line_width + glyph(i)) > double{width});
    if (ends) {
      lines.push_back(text.substr(line_start, last_break - line_start));
      line_start = last_break + 1;
      // The characters already carried into the new line count towards its width.
      line_width = 0;
      for (size_t k = line_start; k <= i; ++k) line_width += glyph(k);
      have_break = false;
    } else {
      line_width += glyph(i);
    }
  }
  if (line_start < text.size()) lines.push_back(text.substr(line_start));
  return lines;
}

void DrawWrappedText(const std::string& text, float x, float y, float width, float height, uint8_t horizontal,
                     uint8_t vertical, uint8_t mode, uint32_t color) {
  const std::vector<std::string> lines = WrapText(text, width);
  const int64_t line_height = state.line_height;
  int64_t vertical_offset = 0;
  if (vertical != kAlignStart) {
    vertical_offset = TruncateToInteger(double{height} - static_cast<double>(lines.size()) * line_height);
    if (vertical == kAlignCentre) vertical_offset /= 2;
  }
  for (size_t i = 0; i < lines.size(); ++i) {
    int64_t horizontal_offset = 0;
    if (horizontal != kAlignStart) {
      const float room = ToSingle(double{width} - (static_cast<double>(TextWidth(lines[i])) - 1.0));
      horizontal_offset = TruncateToInteger(room);
      if (horizontal == kAlignCentre) horizontal_offset /= 2;
    }
    const double line_y = double{y} + static_cast<double>(vertical_offset) + static_cast<double>(i) * line_height;
    DrawVirtualText(lines[i], ToSingle(double{x} + static_cast<double>(horizontal_offset)), ToSingle(line_y), mode,
                    color);
  }
}

}  // namespace fenx
