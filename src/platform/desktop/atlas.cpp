// The skyline packer of the atlas pages.
#include "platform/desktop/atlas.h"

#include <algorithm>
#include <cstddef>

namespace fenx {

// Packs rectangles into a page by tracking, for each run of columns, how far down it is filled. A
// new skyline is one empty segment across the page, and each placement picks a spot, rewrites the
// segments under it and merges equal neighbours, so they stay sorted and gapless for the next
// call. Space left under a rectangle that bridges a dip is not used again.
TSkyline MakeSkyline(int32_t width, int32_t max_height) {
  TSkyline skyline;
  skyline.width = std::max(width, 0);
  skyline.max_height = std::max(max_height, 0);
  if (skyline.width > 0) skyline.segments.push_back({0, 0, skyline.width});
  return skyline;
}

std::optional<TAtlasSpot> PlaceInSkyline(TSkyline& skyline, int32_t w, int32_t h) {
  if (w <= 0 || h <= 0 || w > skyline.width || h > skyline.max_height) return std::nullopt;
  auto& segments = skyline.segments;

  // The lowest spot whose left edge is a segment's left edge.
  std::optional<TAtlasSpot> best;
  for (size_t i = 0; i < segments.size(); ++i) {
    const int32_t x = segments[i].x;
    if (x > skyline.width - w) break;
    int32_t y = 0;
    // The rectangle rests on the deepest filled column beneath it. With segments (x 0, y 5, width
    // 4) and (4, 2, 6), a 3 by 2 rectangle gets y 5 at x 0 but y 2 at x 4, which wins.
    for (size_t j = i; j < segments.size() && segments[j].x < x + w; ++j) y = std::max(y, segments[j].y);
    if (y > skyline.max_height - h) continue;
    // Strictly less, so the leftmost of equally low spots is kept.
    if (!best || y < best->y) best = TAtlasSpot{x, y};
  }
  if (!best) return std::nullopt;

  // Raise the skyline over [x, x + w) to the rectangle's bottom edge.
  const int32_t left = best->x;
  const int32_t right = best->x + w;
  std::vector<TSkyline::Segment> raised;
  raised.reserve(segments.size() + 2);
  bool inserted = false;
  for (const TSkyline::Segment& s : segments) {
    const int32_t s_right = s.x + s.width;
    if (s_right <= left || s.x >= right) {
      if (s.x >= right && !inserted) {
        raised.push_back({left, best->y + h, w});
        inserted = true;
      }
      raised.push_back(s);
      continue;
    }
    // What sticks out on either side keeps its old height.
    if (s.x < left) raised.push_back({s.x, s.y, left - s.x});
    if (!inserted) {
      raised.push_back({left, best->y + h, w});
      inserted = true;
    }
    if (s_right > right) raised.push_back({right, s.y, s_right - right});
  }
  if (!inserted) raised.push_back({left, best->y + h, w});

  // Neighbours of the same height become one segment.
  segments.clear();
  for (const TSkyline::Segment& s : raised) {
    if (!segments.empty() && segments.back().y == s.y)
      segments.back().width += s.width;
    else
      segments.push_back(s);
  }
  skyline.used_height = std::max(skyline.used_height, best->y + h);
  return best;
}

}  // namespace fenx
