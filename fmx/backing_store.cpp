/*
 * Keeps one window's dirty region and drives its paints. Invalidate clips to the window and snaps
 * to device pixels before adding to the region. Paint takes the whole region and lets the device
 * paint each rectangle through the host. It counts finished rectangles so that invalidations
 * inside an unfinished one are dropped, then flushes, and only after that rethrows the first
 * error. FrameShown reports the first frame and the first complete frame, once each.
 */
#include "fmx/backing_store.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "rtl/main_thread.h"

namespace fmx {

namespace {
// VELORIA_TRACE_REPAINT=1 prints each painted rectangle, for the end-to-end
// tests and benchmarks.
bool TraceRepaintWanted() {
  const char* v = std::getenv("VELORIA_TRACE_REPAINT");
  return v && std::strcmp(v, "1") == 0;
}

bool Contains(const TRectF& outer, const TRectF& inner) {
  return inner.Left >= outer.Left && inner.Top >= outer.Top && inner.Right <= outer.Right &&
         inner.Bottom <= outer.Bottom;
}
}  // namespace

TBackingStore::TBackingStore(IWindowHost& host) : FHost(host), FTraceRepaint(TraceRepaintWanted()) {}

void TBackingStore::Resize(float width, float height, float scale) {
  // A non-finite or non-positive scale keeps the previous one; a non-finite size keeps the
  // previous size, and a negative side becomes 0.
  if (std::isfinite(scale) && scale > 0) FScale = scale;
  if (std::isfinite(width) && std::isfinite(height)) {
    FWidth = std::max(width, 0.0f);
    FHeight = std::max(height, 0.0f);
  }
  InvalidateAll();
}

TRectF TBackingStore::Invalidate(const TRectF& rect) {
  const TRectF clipped = rect.Intersect(TRectF::FromSize(0, 0, FWidth, FHeight));
  if (clipped.IsEmpty()) return {};
  const TRectF snapped = SnapToPixels(clipped, FScale);
  // Rectangles from FPaintedCount on are those still to paint, the current one included; one that
  // wholly contains the new rectangle will show the new state anyway.
  if (FInPaint && std::any_of(FPainting.begin() + static_cast<std::ptrdiff_t>(FPaintedCount), FPainting.end(),
                              [&](const TRectF& painting) { return Contains(painting, snapped); }))
    return {};
  FDirty.Add(snapped);
  return snapped;
}

void TBackingStore::InvalidateAll() {
  FDirty.Clear();
  if (FWidth > 0 && FHeight > 0) FDirty.Add(SnapToPixels(TRectF::FromSize(0, 0, FWidth, FHeight), FScale));
}

std::vector<TRectF> TBackingStore::Paint(IBackingStoreDevice& device) {
  // A Paint called while one is under way returns nothing and leaves the region for later.
  if (FInPaint || FDirty.IsEmpty()) return {};
  FInPaint = true;
  FPainting = FDirty.Take();
  FPaintedCount = 0;
  // The first error is reported once the paint has ended: the error dialog
  // runs a loop of its own, in which this window must be able to paint.
  std::exception_ptr failure;
  const auto keep = [&] {
    // Only the first error is kept; later ones are discarded.
    if (!failure) failure = std::current_exception();
  };
  try {
    device.PaintRects(FPainting, FScale, [&](TCanvas& canvas, const TRectF& rect) {
      try {
        FHost.PaintWindow(canvas, rect);
      } catch (...) {
        keep();
      }
      // Capped so a device calling back more often than it was given rectangles cannot push the
      // count past the list.
      FPaintedCount = std::min(FPaintedCount + 1, FPainting.size());
    });
  } catch (...) {
    keep();
  }
  // Every rectangle taken is counted, even when the device stopped before painting all of them.
  for (const TRectF& r : FPainting) {
    FRepaintedArea += static_cast<double>(r.Width()) * r.Height();
    if (FTraceRepaint) std::fprintf(stderr, "veloria-repaint %.1f %.1f %.1f %.1f\n", r.Left, r.Top, r.Width(), r.Height());
  }
  std::vector<TRectF> painted = std::move(FPainting);
  FPainting.clear();
  // Cleared before Flush, so invalidations made during Flush go whole to the region for the next
  // paint.
  FInPaint = false;
  try {
    device.Flush(painted);
  } catch (...) {
    keep();
  }
  // Rethrown only after the flush, so the failing paint's rectangles still reach the screen.
  if (failure) rtl::RunGuarded([&] { std::rethrow_exception(failure); });
  return painted;
}

TFrameMarks TBackingStore::FrameShown() {
  TFrameMarks marks;
  if (!FFirstShown) {
    FFirstShown = marks.First = true;
  }
  // FirstComplete waits for a frame in which the host reports completeness; it may come with First
  // or on a later frame.
  if (!FCompleteShown && FHost.FrameComplete()) FCompleteShown = marks.FirstComplete = true;
  return marks;
}

int DeviceLength(float logical, float scale) {
  // The small subtraction keeps float error from adding a pixel: 100 × 1.25 gives 125, and 100.3 ×
  // 1.5 = 150.45 gives 151. The result is capped at 16384, and a non-finite or non-positive value
  // gives 0.
  const float v = std::ceil(logical * scale - 1e-3f);
  return std::isfinite(v) && v > 0 ? static_cast<int>(std::min(v, 16384.0f)) : 0;
}

}  // namespace fmx
