// Packing images into texture atlas pages: a skyline of the page's filled height, column by
// column, on which each new rectangle is set as low (then as far left) as it fits.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace fenx {

struct TAtlasSpot {
  int32_t x = 0;
  int32_t y = 0;
};

struct TSkyline {
  struct Segment {
    int32_t x, y, width;  // the columns [x, x + width) are filled down to y
  };
  int32_t width = 0;
  int32_t max_height = 0;
  std::vector<Segment> segments;  // left to right, together covering [0, width)
  int32_t used_height = 0;        // the lowest filled row of all, plus one
};

TSkyline MakeSkyline(int32_t width, int32_t max_height);

// A spot for a w by h rectangle that overlaps nothing placed before, inside width by max_height;
// nothing when there is none (or w, h are not positive).
std::optional<TAtlasSpot> PlaceInSkyline(TSkyline& skyline, int32_t w, int32_t h);

}  // namespace fenx
