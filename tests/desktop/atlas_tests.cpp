// The skyline packer of the OpenGL canvas's atlas pages.
#include <gtest/gtest.h>

#include <vector>

#include "platform/desktop/atlas.h"

namespace fenx {
namespace {

struct Placed {
  int32_t x, y, w, h;
};

bool Overlap(const Placed& a, const Placed& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

TEST(Atlas, PlacesMixedRectanglesInsideThePageWithoutOverlap) {
  TSkyline skyline = MakeSkyline(256, 2048);
  // Shapes of the viewer's images: tile strips, a sprite sheet, a font, odd sizes.
  const int32_t sizes[][2] = {{16, 768}, {256, 96}, {128, 48}, {16, 768}, {5, 3},  {200, 17}, {16, 16},
                              {64, 64},  {16, 768}, {33, 1},  {1, 33},   {256, 1}, {90, 300}, {7, 7}};
  std::vector<Placed> placed;
  for (const auto& size : sizes) {
    const auto spot = PlaceInSkyline(skyline, size[0], size[1]);
    ASSERT_TRUE(spot) << size[0] << "x" << size[1];
    const Placed p{spot->x, spot->y, size[0], size[1]};
    EXPECT_GE(p.x, 0);
    EXPECT_GE(p.y, 0);
    EXPECT_LE(p.x + p.w, 256);
    EXPECT_LE(p.y + p.h, skyline.used_height);
    for (const Placed& q : placed) EXPECT_FALSE(Overlap(p, q)) << p.x << "," << p.y << " " << p.w << "x" << p.h;
    placed.push_back(p);
  }
  EXPECT_LE(skyline.used_height, 2048);
}

TEST(Atlas, TakesTheLowestSpotThenTheLeftmost) {
  TSkyline skyline = MakeSkyline(32, 64);
  EXPECT_EQ(PlaceInSkyline(skyline, 16, 16)->x, 0);
  const auto second = PlaceInSkyline(skyline, 8, 8);
  EXPECT_EQ(second->x, 16);
  EXPECT_EQ(second->y, 0);
  const auto third = PlaceInSkyline(skyline, 8, 8);
  EXPECT_EQ(third->x, 24);
  EXPECT_EQ(third->y, 0);
  const auto fourth = PlaceInSkyline(skyline, 16, 4);  // over the two small ones, lower than over the first
  EXPECT_EQ(fourth->x, 16);
  EXPECT_EQ(fourth->y, 8);
  EXPECT_EQ(skyline.used_height, 16);
}

TEST(Atlas, RefusesWhatDoesNotFit) {
  TSkyline skyline = MakeSkyline(16, 32);
  EXPECT_TRUE(PlaceInSkyline(skyline, 16, 16));
  EXPECT_TRUE(PlaceInSkyline(skyline, 16, 16));
  EXPECT_FALSE(PlaceInSkyline(skyline, 1, 1));    // full
  TSkyline empty = MakeSkyline(16, 32);
  EXPECT_FALSE(PlaceInSkyline(empty, 17, 1));     // wider than the page
  EXPECT_FALSE(PlaceInSkyline(empty, 1, 33));     // taller than the page may grow
  EXPECT_FALSE(PlaceInSkyline(empty, 0, 5));
  EXPECT_FALSE(PlaceInSkyline(empty, 5, -1));
  EXPECT_TRUE(PlaceInSkyline(empty, 16, 32));     // exactly the page
}

}  // namespace
}  // namespace fenx
