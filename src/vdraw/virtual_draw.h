// Drawing at a virtual resolution: positions in virtual pixels scaled to the window, colours as
// packed 0xRRGGBB integers, text with an optional one-virtual-pixel outline, and word-wrapped text
// aligned in a box.
//
// How a draw reaches the screen: SetVirtualResolution(w, h) sets VirtualScaleX = window width / w
// and VirtualScaleY = window height / h (doubles) and sets the drawing layer's scale to the same
// factors (as floats). Every position handed to a draw is multiplied by the virtual scale in double
// precision and rounded to single precision; the drawing layer then scales the image, the glyphs
// or the rectangle about that position, so a 16 by 16 frame covers 16 by 16 virtual pixels.
//
// Usage:
//   SetVirtualResolution(320, 240);              // in a 640 by 480 window: scale 2 by 2
//   DrawVirtualImage(tiles, 16, 32, 5);          // frame 5 at screen (32, 64), 32 by 32 pixels
//   DrawVirtualText("42", 0, 0, 1, 0x000000);    // white text with a black eight-way outline
//   DrawWrappedText("hello world", 0, 0, 40, 100, 0, 2, 0, 0);
//
// Module state (VirtualScaleX/Y, the glyph width table) lives in virtual_draw.cpp; nothing is
// checked or reported: the window must be open before the first draw.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/canvas.h"

namespace fenx {

// Run once at start-up; later calls do nothing. The drawing layer needs no set-up of its own.
void InitVirtualDrawing();
// Back to the state at process start (scale 1 by 1, no glyph table), for tests. The drawing
// layer's own state is left alone.
void ResetVirtualDrawing();

// Screen pixels per virtual pixel; 1.0 until the first SetVirtualResolution.
double VirtualScaleX();
double VirtualScaleY();

// Derives the virtual scale from the current window (or canvas) size and sets the drawing scale to
// it. A width or height below 1 counts as 1, so the scale is never a division by zero (the viewer
// only passes the window size divided by 1 to 4).
void SetVirtualResolution(int32_t width, int32_t height);
// Sets the drawing scale to (sx * VirtualScaleX, sy * VirtualScaleY): later images and text are
// sx by sy times their virtual size, while positions keep scaling by the virtual scale alone.
// SetVirtualScale(1, 1) restores the scale of SetVirtualResolution.
void SetVirtualScale(float sx, float sy);

// Colours as 0xRRGGBB; bits 24 to 31 are ignored when setting and zero when reading.
uint32_t GetPackedColor();
void SetPackedColor(uint32_t color);
uint32_t GetPackedClearColor();
void SetPackedClearColor(uint32_t color);

// One frame of the image, its top-left corner at virtual (x, y). A null image or a frame the image
// lacks draws nothing (the drawing layer skips them).
void DrawVirtualImage(const ImagePtr& image, float x, float y, int32_t frame);

// A filled rectangle in the drawing colour, top-left corner at virtual (x, y), w by h virtual
// pixels: the size is scaled once, by the drawing scale, exactly like an image's size. (Scaling w
// and h by the virtual scale as well would square the factor: a 10 by 10 rectangle at scale 2
// would come out 40 pixels wide instead of 20.) After SetVirtualScale(sx, sy) it is sx * w by
// sy * h virtual pixels, like images and text.
void DrawVirtualRect(float x, float y, float w, float h);

// Outline modes of DrawVirtualText; any other mode draws no outline.
inline constexpr uint8_t kOutlineNone = 0;
inline constexpr uint8_t kOutlineEight = 1;  // copies at the eight neighbours
inline constexpr uint8_t kOutlineFour = 2;   // copies left, up, down, right

// The text at virtual (x, y) in the drawing colour, over outline copies one virtual pixel away
// drawn in color (mode 1: eight neighbours, mode 2: four). The drawing colour is the same after
// the call as before it.
void DrawVirtualText(const std::string& text, float x, float y, uint8_t mode, uint32_t color);

// The text in the drawing colour over eight copies in color, the one-pixel offsets added in
// virtual coordinates: the same picture, in the same order, as DrawVirtualText with mode 1.
void DrawOutlinedText(const std::string& text, float x, float y, uint32_t color);

// The glyph width table: the width at scale 1 of each one-character string, and the tallest of
// their heights (the line spacing of wrapped text), both modulo 256, for the font they were built
// for. Null / 0 / null until the first build.
const std::array<uint8_t, 256>* GlyphWidths();
uint8_t LineHeight();
FontPtr GlyphWidthsFont();

// Makes font current (null: the default font) and builds the glyph width table from it.
void BuildGlyphWidths(const FontPtr& font);

// Splits the text into lines of at most width pixels, breaking only at a space, tab or line feed
// (the break character belongs to neither line); a line feed always ends a line, and a word wider
// than width stays whole. Rebuilds the glyph table first when it is missing or belongs to another
// font than the current one. A std::string holds bytes, so every character is a code from 0 to
// 255 and the 256-entry table covers it.
std::vector<std::string> WrapText(const std::string& text, float width);

// Alignments of DrawWrappedText: 0 left / top, 2 centred / middle, anything else right / bottom.
inline constexpr uint8_t kAlignStart = 0;
inline constexpr uint8_t kAlignEnd = 1;
inline constexpr uint8_t kAlignCentre = 2;

// Wraps the text to width and draws its lines LineHeight apart, aligned in the box (x, y, width,
// height), each with DrawVirtualText(mode, color). Nothing is clipped: a block larger than the box
// gets negative offsets.
void DrawWrappedText(const std::string& text, float x, float y, float width, float height, uint8_t horizontal,
                     uint8_t vertical, uint8_t mode, uint32_t color);

}  // namespace fenx
