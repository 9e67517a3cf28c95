#include "fmx/dirty_region.h"

#include <cmath>

namespace fmx {

namespace {
// Past this many separate pieces one rectangle costs less than the clip.
constexpr std::size_t MaxPieces = 8;

bool Touches(const TRectF& a, const TRectF& b) {
  return a.Left <= b.Right && b.Left <= a.Right && a.Top <= b.Bottom && b.Top <= a.Bottom;
}
}  // namespace

void TDirtyRegion::Add(const TRectF& rect) {
  if (rect.IsEmpty() || !std::isfinite(rect.Left) || !std::isfinite(rect.Top) || !std::isfinite(rect.Right) ||
      !std::isfinite(rect.Bottom))
    return;
  TRectF merged = rect;
  // Merging can make the grown rectangle touch pieces it missed before.
  for (bool grew = true; grew;) {
    grew = false;
    for (auto it = FRects.begin(); it != FRects.end();) {
      if (Touches(*it, merged)) {
        merged = merged.Union(*it);
        it = FRects.erase(it);
        grew = true;
      } else {
        ++it;
      }
    }
  }
  FRects.push_back(merged);
  if (FRects.size() > MaxPieces) {
    TRectF all = Bounds();
    FRects.assign(1, all);
  }
}

TRectF TDirtyRegion::Bounds() const {
  TRectF bounds;
  for (const auto& r : FRects) bounds = bounds.Union(r);
  return bounds;
}

std::vector<TRectF> TDirtyRegion::Take() {
  std::vector<TRectF> rects;
  rects.swap(FRects);
  return rects;
}

TRectF SnapToPixels(const TRectF& rect, float scale) {
  if (!(scale > 0)) scale = 1;
  // A small tolerance keeps 401 × 1.5 = 601.5000001 from growing a pixel.
  constexpr float eps = 1e-3f;
  const float left = std::floor(rect.Left * scale + eps);
  const float top = std::floor(rect.Top * scale + eps);
  const float right = std::ceil(rect.Right * scale - eps);
  const float bottom = std::ceil(rect.Bottom * scale - eps);
  return {left / scale, top / scale, right / scale, bottom / scale};
}

}  // namespace fmx
