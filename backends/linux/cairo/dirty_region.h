#pragma once
// The part of a window waiting to be painted again: invalidated rectangles,
// merged where they touch, so that a change at the top and one at the bottom
// of a window do not repaint everything in between.

#include <vector>

#include "fmx/types.h"

namespace linux_cairo {

class TDirtyRegion {
public:
  void Add(const fmx::TRectF& rect);
  bool IsEmpty() const { return FRects.empty(); }
  const std::vector<fmx::TRectF>& Rects() const { return FRects; }
  fmx::TRectF Bounds() const;
  // Hands the rectangles over and leaves the region empty.
  std::vector<fmx::TRectF> Take();
  void Clear() { FRects.clear(); }

private:
  std::vector<fmx::TRectF> FRects;
};

// The smallest rectangle holding rect whose edges fall on device pixels at
// the given scale, so that a repainted area has no half-covered edge pixels.
fmx::TRectF SnapToPixels(const fmx::TRectF& rect, float scale);

}  // namespace linux_cairo
