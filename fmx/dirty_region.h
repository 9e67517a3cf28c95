#pragma once
// The part of a window waiting to be painted again: invalidated rectangles,
// merged where they touch, so that a change at the top and one at the bottom
// of a window do not repaint everything in between.

#include <vector>

#include "fmx/types.h"

namespace fmx {

class TDirtyRegion {
public:
  void Add(const TRectF& rect);
  bool IsEmpty() const { return FRects.empty(); }
  const std::vector<TRectF>& Rects() const { return FRects; }
  TRectF Bounds() const;
  // Hands the rectangles over and leaves the region empty.
  std::vector<TRectF> Take();
  void Clear() { FRects.clear(); }

private:
  std::vector<TRectF> FRects;
};

// The smallest rectangle holding rect whose edges fall on device pixels at
// the given scale, so that a repainted area has no half-covered edge pixels.
TRectF SnapToPixels(const TRectF& rect, float scale);

}  // namespace fmx
