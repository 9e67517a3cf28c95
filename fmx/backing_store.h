#pragma once
// A window's picture kept in memory, after Qt's QPlatformBackingStore. The
// portable side keeps the region waiting to be painted (one rule for
// widening to device pixels and merging), paints it rectangle by rectangle
// behind one error guard, and says when the first frames reach the screen;
// a backend only supplies the pixels to paint into and puts them on screen.
//
// What a paint invalidates inside a rectangle it has yet to finish is
// dropped: a paint starts by laying the controls out, so those places are
// painted with their new state. What it invalidates elsewhere waits for the
// next paint.

#include <functional>
#include <vector>

#include "fmx/canvas.h"
#include "fmx/dirty_region.h"
#include "fmx/platform.h"
#include "fmx/types.h"

namespace fmx {

// The backend's side of a backing store.
class IBackingStoreDevice {
public:
  virtual ~IBackingStoreDevice() = default;
  // Clears each rectangle of the pixels (logical units at scale, on whole
  // device pixels) to transparent and hands paint a canvas clipped to it,
  // in logical units. May throw when the drawing system fails.
  virtual void PaintRects(const std::vector<TRectF>& rects, float scale,
                          const std::function<void(TCanvas& canvas, const TRectF& rect)>& paint) = 0;
  // Puts the rectangles just painted on screen, or asks the window system
  // to; a backend may upload only those.
  virtual void Flush(const std::vector<TRectF>& rects) = 0;
};

// Which first frames a frame on screen is.
struct TFrameMarks {
  bool First = false;
  // The first that shows the whole window, images included.
  bool FirstComplete = false;
};

class TBackingStore {
public:
  explicit TBackingStore(IWindowHost& host);

  float Width() const { return FWidth; }
  float Height() const { return FHeight; }
  float Scale() const { return FScale; }

  // A new size (logical units) or scale: everything waits to be painted.
  void Resize(float width, float height, float scale);
  // Adds the part of rect inside the window, widened to whole device
  // pixels, and returns it; empty when nothing was added.
  TRectF Invalidate(const TRectF& rect);
  void InvalidateAll();
  bool HasDirty() const { return !FDirty.IsEmpty(); }
  // The union of what waits to be painted.
  TRectF DirtyArea() const { return FDirty.Bounds(); }

  // Paints what waits through device, then flushes it; returns the
  // rectangles painted (none while a paint is under way). The first error
  // leaving the host's paint or the device goes to the loop's exception
  // handler once the paint has ended and the rectangles are flushed.
  std::vector<TRectF> Paint(IBackingStoreDevice& device);
  // Logical area painted so far (sum of the painted rectangles).
  double RepaintedArea() const { return FRepaintedArea; }

  // The backend has put a frame on screen.
  TFrameMarks FrameShown();

private:
  IWindowHost& FHost;
  float FWidth = 0;
  float FHeight = 0;
  float FScale = 1;
  TDirtyRegion FDirty;
  std::vector<TRectF> FPainting;  // the rectangles of the paint under way
  std::size_t FPaintedCount = 0;  // how many of them are done
  bool FInPaint = false;
  bool FTraceRepaint;
  double FRepaintedArea = 0;
  bool FFirstShown = false;
  bool FCompleteShown = false;
};

// Device pixels for a logical length at scale (at most 16384), as a
// backing store's pixels are sized.
int DeviceLength(float logical, float scale);

}  // namespace fmx
