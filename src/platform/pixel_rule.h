// The pixel rule of canvas.h as small inline functions, so that the software canvas and the OpenGL
// canvas compute covered pixels and sampled texels with the very same single-precision operations.
//
// Per axis, a frame of n texels at position pos with scale s covers [pos, FrameEnd(pos, n, s));
// a rectangle at pos of screen size w covers [pos, pos + w). CoveredPixels gives the pixels whose
// centre lies in such an interval, clipped to the canvas; TexelAt gives the texel a covered pixel
// takes. A shader does the same with gl_FragCoord (which is the pixel centre p + 0.5):
//   texel = clamp(floor((gl_FragCoord.x - pos) * inverse), 0, n - 1), inverse = 1.0 / s in float.
// The build turns off floating-point contraction (no fused multiply-add), so each step rounds.
// The rule is exact for canvases of up to kMaxCanvasSide pixels a side, where every pixel centre
// p + 0.5 is a float.
#pragma once

#include <cmath>
#include <cstdint>

namespace fenx {

inline constexpr int32_t kMaxCanvasSide = 1 << 22;

struct PixelSpan {
  int32_t begin = 0;  // first covered pixel
  int32_t end = 0;    // one past the last
  bool Empty() const { return end <= begin; }
  int32_t Size() const { return Empty() ? 0 : end - begin; }
};

// The end of a frame of `texels` texels drawn at pos with scale `scale`: pos + texels * scale.
inline float FrameEnd(float pos, int32_t texels, float scale) {
  const float extent = static_cast<float>(texels) * scale;
  return pos + extent;
}

// The first pixel p in [0, limit] whose centre p + 0.5 is at or after edge. Exact: edge - 0.5 is
// exact in double for every float edge, and p + 0.5f is exact in float for canvas-sized p.
inline int32_t FirstCentreAtOrAfter(float edge, int32_t limit) {
  const double p = std::ceil(static_cast<double>(edge) - 0.5);
  if (!(p > 0.0)) return 0;
  if (p > static_cast<double>(limit)) return limit;
  return static_cast<int32_t>(p);
}

// Pixels of [0, limit) whose centre lies in [lo, hi). Empty for NaN edges or hi <= lo.
inline PixelSpan CoveredPixels(float lo, float hi, int32_t limit) {
  if (std::isnan(lo) || std::isnan(hi) || !(hi > lo) || limit <= 0) return {};
  PixelSpan span{FirstCentreAtOrAfter(lo, limit), FirstCentreAtOrAfter(hi, limit)};
  if (span.Empty()) return {};
  return span;
}

inline float InverseScale(float scale) { return 1.0f / scale; }

// The texel, 0 to texels - 1, that the covered pixel takes:
// floor((pixel + 0.5 - pos) * inverse_scale), clamped to the frame.
inline int32_t TexelAt(int32_t pixel, float pos, float inverse_scale, int32_t texels) {
  const float centre = static_cast<float>(pixel) + 0.5f;
  const float offset = centre - pos;
  const float t = std::floor(offset * inverse_scale);
  if (!(t > 0.0f)) return 0;
  if (t >= static_cast<float>(texels - 1)) return texels - 1;
  return static_cast<int32_t>(t);
}

// The alpha test: a texel whose alpha is below one half is not drawn.
inline constexpr uint8_t kAlphaThreshold = 128;
inline bool TexelDrawn(uint8_t alpha) { return alpha >= kAlphaThreshold; }

// Colour modulation of one channel: round(texel * colour / 255), exact in integers.
inline uint8_t ModulateChannel(uint8_t texel, uint8_t colour) {
  return static_cast<uint8_t>((uint32_t{texel} * colour + 127) / 255);
}

}  // namespace fenx
