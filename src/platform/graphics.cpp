// The 2D drawing layer's module state (title, canvas, drawing state, the flip schedule) and the
// operations over it: image loading and cutting, drawing frames, text and rectangles, the paced flip.
#include "platform/graphics.h"

#include "platform/default_font.h"
#include "platform/png.h"
#include "platform/system.h"

namespace fenx {
namespace {

struct GraphicsState {
  std::string app_title;
  CanvasPtr canvas;
  uint64_t canvas_id = 0;  // which canvas the images were prepared for
  int32_t refresh_hz = 0;
  Rgb draw_colour{255, 255, 255};
  Rgb clear_colour{0, 0, 0};
  float scale_x = 1.0f;
  float scale_y = 1.0f;
  FontPtr font;  // null: the default font
  int32_t auto_image_flags = kImageMasked | kImageFiltered;
  // The flip schedule: tick k falls at schedule_start + k * 1000 / refresh_hz milliseconds. It
  // starts at the first Flip, so that the first frame shows as soon as it is drawn.
  bool scheduled = false;
  uint64_t schedule_start = 0;
  int64_t ticks_done = 0;
};

// Process-wide, as all module state: the layer is single-threaded by design.
GraphicsState& State() {
  static GraphicsState state;
  return state;
}

// Canvas ids are never reused, not even across ResetGraphics, so an image prepared for an earlier
// canvas is always prepared again for a new one.
uint64_t NextCanvasId() {
  static uint64_t last = 0;
  return ++last;
}

void PrepareForCurrentCanvas(TImage& image) {
  GraphicsState& state = State();
  if (!state.canvas || image.prepared_canvas == state.canvas_id) return;
  state.canvas->PrepareImage(image);
  image.prepared_canvas = state.canvas_id;
}

// A copy of the pixmap with every black pixel (whatever its alpha) made transparent.
PixmapPtr MaskedCopy(const TPixmap& source) {
  PixmapPtr copy = CreatePixmap(source.Width(), source.Height());
  if (!copy) return nullptr;
  const size_t bytes = static_cast<size_t>(source.Pitch()) * source.Height();
  const uint8_t* s = source.Pixels();
  uint8_t* d = copy->Pixels();
  for (size_t i = 0; i < bytes; i += 4) {
    d[i] = s[i];
    d[i + 1] = s[i + 1];
    d[i + 2] = s[i + 2];
    d[i + 3] = (s[i] | s[i + 1] | s[i + 2]) == 0 ? 0 : s[i + 3];
  }
  return copy;
}

FontPtr BuildDefaultFont() {
  constexpr int32_t kPerRow = 16;
  constexpr int32_t kRows = kDefaultFontGlyphCount / kPerRow;
  PixmapPtr pixmap = CreatePixmap(kPerRow * kDefaultFontWidth, kRows * kDefaultFontHeight);
  for (int32_t g = 0; g < kDefaultFontGlyphCount; ++g) {
    const int32_t left = (g % kPerRow) * kDefaultFontWidth;
    const int32_t top = (g / kPerRow) * kDefaultFontHeight;
    for (int32_t row = 0; row < kDefaultFontHeight; ++row)
      for (int32_t col = 0; col < kDefaultFontWidth; ++col) {
        const bool set = (kDefaultFontRows[g][row] >> (kDefaultFontWidth - 1 - col)) & 1;
        pixmap->WritePixel(left + col, top + row, set ? 0xFFFFFFFFu : 0x00FFFFFFu);
      }
  }
  auto font = std::make_shared<TFont>();
  font->glyphs = LoadCellImage(pixmap, kDefaultFontWidth, kDefaultFontHeight, 0, kDefaultFontGlyphCount, 0);
  font->first_code = kDefaultFontFirstCode;
  font->advance = kDefaultFontWidth;
  font->height = kDefaultFontHeight;
  return font;
}

// The glyph frame of a character, or -1 when the font has none.
int32_t GlyphFrame(const TFont& font, unsigned char c) {
  if (!font.glyphs) return -1;
  const int64_t frame = int64_t{c} - font.first_code;
  return frame >= 0 && frame < font.glyphs->count ? static_cast<int32_t>(frame) : -1;
}

}  // namespace

void SetAppTitle(const std::string& title) { State().app_title = title; }
const std::string& AppTitle() { return State().app_title; }

bool OpenGraphics(int32_t width, int32_t height, int32_t refresh_hz) {
  TSystemBackend* backend = SystemBackend();
  if (!backend || width <= 0 || height <= 0) return false;
  CanvasPtr canvas = backend->OpenWindow(width, height, AppTitle());
  if (!canvas) return false;
  UseCanvas(std::move(canvas), refresh_hz);
  return true;
}

void UseCanvas(CanvasPtr canvas, int32_t refresh_hz) {
  GraphicsState& state = State();
  state.canvas = std::move(canvas);
  state.canvas_id = NextCanvasId();
  state.refresh_hz = refresh_hz > 0 ? refresh_hz : 0;
  state.scheduled = false;
  state.schedule_start = 0;
  state.ticks_done = 0;
}

TCanvas* CurrentCanvas() { return State().canvas.get(); }
int32_t GraphicsWidth() { return State().canvas ? State().canvas->Width() : 0; }
int32_t GraphicsHeight() { return State().canvas ? State().canvas->Height() : 0; }

void SetDrawColor(Rgb colour) { State().draw_colour = colour; }
Rgb DrawColor() { return State().draw_colour; }
void SetClearColor(Rgb colour) { State().clear_colour = colour; }
Rgb ClearColor() { return State().clear_colour; }

void SetDrawScale(float sx, float sy) {
  State().scale_x = sx;
  State().scale_y = sy;
}
float DrawScaleX() { return State().scale_x; }
float DrawScaleY() { return State().scale_y; }

FontPtr DefaultFont() {
  static const FontPtr font = BuildDefaultFont();
  return font;
}

void SetCurrentFont(FontPtr font) { State().font = std::move(font); }
FontPtr CurrentFont() { return State().font ? State().font : DefaultFont(); }

int32_t TextWidth(const std::string& text) {
  const FontPtr font = CurrentFont();
  int64_t width = 0;
  for (unsigned char c : text)
    if (GlyphFrame(*font, c) >= 0) width += font->advance;
  return width > INT32_MAX ? INT32_MAX : static_cast<int32_t>(width);
}

int32_t TextHeight(const std::string& text) { return CurrentFont()->height; }

void SetAutoImageFlags(int32_t flags) { State().auto_image_flags = flags; }
int32_t AutoImageFlags() { return State().auto_image_flags; }

ImagePtr LoadCellImage(const StreamSource& png, int32_t cell_width, int32_t cell_height, int32_t first,
                       int32_t count, int32_t flags) {
  PixmapPtr pixmap = ReadPng(png);
  if (!pixmap) return nullptr;
  return LoadCellImage(std::move(pixmap), cell_width, cell_height, first, count, flags);
}

ImagePtr LoadCellImage(PixmapPtr pixmap, int32_t cell_width, int32_t cell_height, int32_t first,
                       int32_t count, int32_t flags) {
  if (!pixmap || cell_width <= 0 || cell_height <= 0 || first < 0 || count < 0) return nullptr;
  const int32_t cells_per_row = pixmap->Width() / cell_width;
  const int64_t cells = int64_t{cells_per_row} * (pixmap->Height() / cell_height);
  if (int64_t{first} + count > cells) return nullptr;
  if (flags == kUseAutoImageFlags) flags = AutoImageFlags();
  if (flags & kImageMasked) {
    pixmap = MaskedCopy(*pixmap);
    if (!pixmap) return nullptr;
  }
  auto image = std::make_shared<TImage>();
  image->pixels = std::move(pixmap);
  image->cell_width = cell_width;
  image->cell_height = cell_height;
  image->first = first;
  image->count = count;
  image->cells_per_row = cells_per_row;
  image->flags = flags;
  PrepareForCurrentCanvas(*image);
  return image;
}

void ClearScreen() {
  if (TCanvas* canvas = CurrentCanvas()) canvas->Clear(State().clear_colour);
}

void DrawImageFrame(const ImagePtr& image, float x, float y, int32_t frame) {
  GraphicsState& state = State();
  if (!state.canvas || !image || !image->HasFrame(frame)) return;
  PrepareForCurrentCanvas(*image);
  state.canvas->DrawFrame(*image, frame, x, y, state.scale_x, state.scale_y, state.draw_colour);
}

void DrawString(const std::string& text, float x, float y) {
  GraphicsState& state = State();
  if (!state.canvas) return;
  const FontPtr font = CurrentFont();
  if (!font->glyphs) return;
  PrepareForCurrentCanvas(*font->glyphs);
  int64_t pen = 0;  // texels from x, at scale 1
  for (unsigned char c : text) {
    const int32_t frame = GlyphFrame(*font, c);
    if (frame < 0) continue;
    const float gx = x + static_cast<float>(pen) * state.scale_x;
    state.canvas->DrawFrame(*font->glyphs, frame, gx, y, state.scale_x, state.scale_y, state.draw_colour);
    pen += font->advance;
  }
}

void DrawFilledRect(float x, float y, float w, float h) {
  GraphicsState& state = State();
  if (!state.canvas) return;
  state.canvas->FillRect(x, y, w * state.scale_x, h * state.scale_y, state.draw_colour);
}

void Flip() {
  GraphicsState& state = State();
  if (!state.canvas) return;
  if (state.refresh_hz > 0 && !state.scheduled) {
    // The canvas's first frame: it shows at once, and the schedule starts from it.
    state.scheduled = true;
    state.schedule_start = Millisecs();
    state.ticks_done = 0;
  } else if (state.refresh_hz > 0) {
    ++state.ticks_done;
    const uint64_t tick = state.schedule_start + static_cast<uint64_t>(state.ticks_done * 1000 / state.refresh_hz);
    const uint64_t now = Millisecs();
    if (now > tick) {
      // Late: the schedule starts again from this moment, and this frame shows at once.
      state.schedule_start = now;
      state.ticks_done = 0;
    } else if (tick > now) {
      Delay(static_cast<int32_t>(tick - now));
    }
  }
  state.canvas->Present();
}

void ResetGraphics() { State() = GraphicsState{}; }

}  // namespace fenx
