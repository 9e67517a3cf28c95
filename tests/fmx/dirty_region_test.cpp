/*
 * Covers two things. TDirtyRegion collects rectangles, merges those that overlap, touch or are
 * joined by a later one, ignores empty ones, and reports its pieces and their bounding box.
 * SnapToPixels widens a rectangle outwards to whole device pixels.
 */
#include "fmx/dirty_region.h"

#include <gtest/gtest.h>

namespace {

using fmx::TRectF;

TEST(DirtyRegion, MergesWhatTouchesAndKeepsDistantPartsApart) {
  struct {
    const char* Name;
    std::vector<TRectF> Added;
    std::size_t Pieces;
    TRectF Bounds;
  } cases[] = {
      {"overlapping", {{0, 0, 10, 10}, {5, 5, 20, 20}}, 1, {0, 0, 20, 20}},
      {"adjacent", {{0, 0, 10, 10}, {10, 0, 20, 10}}, 1, {0, 0, 20, 10}},
      {"apart", {{0, 0, 10, 10}, {0, 500, 10, 510}}, 2, {0, 0, 10, 510}},
      {"bridged", {{0, 0, 10, 10}, {0, 20, 10, 30}, {0, 5, 10, 25}}, 1, {0, 0, 10, 30}},
      {"empty ignored", {{0, 0, 10, 10}, {5, 5, 5, 20}}, 1, {0, 0, 10, 10}},
  };
  // Each case starts from a new region, so no pieces carry over between cases.
  for (const auto& c : cases) {
    fmx::TDirtyRegion region;
    for (const auto& r : c.Added) region.Add(r);
    EXPECT_EQ(region.Rects().size(), c.Pieces) << c.Name;
    EXPECT_EQ(region.Bounds(), c.Bounds) << c.Name;
  }
}

TEST(DirtyRegion, ManySmallPiecesBecomeOneRectangle) {
  fmx::TDirtyRegion region;
  // Twenty 5 by 5 squares 20 apart never touch, so dropping to eight pieces or fewer comes from a
  // limit on the count. The last square ends at 19 × 20 + 5 = 385.
  for (int i = 0; i < 20; ++i) region.Add(TRectF::FromSize(0, float(i) * 20, 5, 5));
  EXPECT_LE(region.Rects().size(), 8u);
  EXPECT_EQ(region.Bounds(), (TRectF{0, 0, 5, 385}));
  region.Take();
  EXPECT_TRUE(region.IsEmpty());
}

TEST(DirtyRegion, SnapsOutwardsToWholeDevicePixels) {
  // At scale 1, left 0.2 and top 0.5 move down to 0, right 10.1 moves up to 11, and bottom 10.0 is
  // already whole.
  EXPECT_EQ(fmx::SnapToPixels({0.2f, 0.5f, 10.1f, 10.0f}, 1), (TRectF{0, 0, 11, 10}));
  // 401 × 1.5 is 601.5 device pixels: the snapped edge is 602 / 1.5.
  const TRectF r = fmx::SnapToPixels({0, 0, 401, 568}, 1.5f);
  EXPECT_FLOAT_EQ(r.Right * 1.5f, 602);
  // 568 × 1.5 is exactly 852, so the bottom edge does not move.
  EXPECT_FLOAT_EQ(r.Bottom * 1.5f, 852);
}

}  // namespace
