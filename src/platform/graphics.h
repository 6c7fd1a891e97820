// The 2D drawing layer: the window's graphics, the drawing state (colour, clear colour, scale,
// current font), image loading with the automatic image flags, drawing image frames, text and
// rectangles at single-precision screen positions (top-left handle), and the paced flip.
//
// Drawing pipeline: callers draw into the current canvas (canvas.h) through these functions; the
// canvas is the OpenGL window opened by OpenGraphics, or a pixmap canvas set with UseCanvas for
// headless rendering. Flip waits for the next tick of the refresh schedule and presents.
// Module state lives in graphics.cpp; ResetGraphics() restores the start-up state for tests.
#pragma once

#include <cstdint>
#include <string>

#include "platform/canvas.h"
#include "platform/stream.h"

namespace fenx {

// The text used as the caption of the window when it opens and of every message box.
void SetAppTitle(const std::string& title);
const std::string& AppTitle();

// Opens the window through the system backend (system.h) and makes its canvas current: windowed,
// double-buffered, not resizable, caption AppTitle(). False when it cannot be opened.
bool OpenGraphics(int32_t width, int32_t height, int32_t refresh_hz);
// Makes a canvas current without a window (headless rendering, tests); refresh_hz paces Flip.
// After a canvas is made current (here or through OpenGraphics), its first Flip presents at once
// and starts the flip schedule.
void UseCanvas(CanvasPtr canvas, int32_t refresh_hz = 0);
TCanvas* CurrentCanvas();
int32_t GraphicsWidth();
int32_t GraphicsHeight();

// Drawing state. The colour starts white, the clear colour black, the scale 1 by 1, the font the
// default font.
void SetDrawColor(Rgb colour);
Rgb DrawColor();
void SetClearColor(Rgb colour);
Rgb ClearColor();
// Scales every image, glyph and rectangle size drawn afterwards, about its own drawing position.
void SetDrawScale(float sx, float sy);
float DrawScaleX();
float DrawScaleY();

// Fonts: null selects the default font (8 by 16 glyphs for codes 32 to 127, advance 8).
void SetCurrentFont(FontPtr font);
FontPtr CurrentFont();  // never null
FontPtr DefaultFont();
int32_t TextWidth(const std::string& text);   // sum of the advances at scale 1
int32_t TextHeight(const std::string& text);  // the font's height, whatever the text

// Images. The automatic image flags start at kImageMasked | kImageFiltered (3); of the flags, only
// kImageMasked changes pixels (canvas.h).
void SetAutoImageFlags(int32_t flags);
int32_t AutoImageFlags();
inline constexpr int32_t kUseAutoImageFlags = -1;
// An image of `count` cells from first on, cut from a PNG file (or stream) or a pixmap. The pixmap
// holds (width div cell_width) by (height div cell_height) whole cells. Null when the source cannot
// be read, a cell size is not positive, first or count is negative, or there are fewer than
// first + count whole cells. A masked image gets a masked copy; the caller's pixmap is left alone.
// The image is prepared for the current canvas, if there is one.
ImagePtr LoadCellImage(const StreamSource& png, int32_t cell_width, int32_t cell_height, int32_t first,
                       int32_t count, int32_t flags = kUseAutoImageFlags);
ImagePtr LoadCellImage(PixmapPtr pixmap, int32_t cell_width, int32_t cell_height, int32_t first,
                       int32_t count, int32_t flags = kUseAutoImageFlags);

// Drawing. A frame the image lacks, or a null image, draws nothing; so does drawing with no canvas.
// An image is prepared (TCanvas::PrepareImage) once for each canvas it is drawn on.
// Text: each character with a glyph is drawn as frame (code - first_code) of the font's image at
// x + (advances so far) * scale x; a character without a glyph draws nothing and advances 0.
void ClearScreen();
void DrawImageFrame(const ImagePtr& image, float x, float y, int32_t frame);
void DrawString(const std::string& text, float x, float y);
void DrawFilledRect(float x, float y, float w, float h);  // w, h are scaled by the drawing scale

// The paced flip: waits for the next tick of a schedule at the refresh rate (ticks 1000/hz ms
// apart, 16 or 17 ms at 60; a late frame restarts the schedule from the moment of the flip), then
// presents without waiting for the vertical blank. With no refresh rate it presents at once.
// Tick k falls at start + k * 1000 / hz ms (integer division); a flip past its tick presents at
// once and the schedule restarts then. The first flip on a canvas presents at once and starts the
// schedule. Waiting goes through Delay, timing through Millisecs.
void Flip();

void ResetGraphics();

}  // namespace fenx
