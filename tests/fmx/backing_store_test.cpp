/*
 * Exercises fmx::TBackingStore through a host and a device that only record what they are asked to
 * do. Each test invalidates rectangles in window units, calls Paint, and compares the rectangles
 * the host drew with those the device flushed. The fixture sizes the store to 400 by 300 at scale
 * 1.5 and runs one whole paint before clearing both records, so every test starts with nothing
 * dirty. Exceptions thrown while painting go to a loop handler that only counts them, so a test
 * can see a failing paint reported while the frame still finishes.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "fmx/backing_store.h"
#include "rtl/main_thread.h"

namespace {

using fmx::TRectF;

// A host whose paint runs what the test gives it for each rectangle.
struct THost : fmx::IWindowHost {
  // OnPaint runs after the rectangle is recorded, so a rectangle whose callback throws still
  // appears in Painted.
  std::function<void(const TRectF&)> OnPaint;
  std::vector<TRectF> Painted;
  bool Complete = false;
  void PaintWindow(fmx::TCanvas&, const TRectF& dirty) override {
    Painted.push_back(dirty);
    if (OnPaint) OnPaint(dirty);
  }
  void ClientResized(float, float, float) override {}
  void PointerEvent(const fmx::TPointerEvent&) override {}
  void KeyDown(const fmx::TKeyEvent&) override {}
  void CloseRequested() override {}
  bool FrameComplete() const override { return Complete; }
};

// A canvas that draws nothing: the store's rules do not depend on pixels.
struct TNoCanvas : fmx::TCanvas {
  // 1.5 matches the scale the fixture passes to Resize.
  float Scale() const override { return 1.5f; }
  void Save() override {}
  void Restore() override {}
  void Translate(float, float) override {}
  void IntersectClip(const TRectF&) override {}
  void FillRect(const TRectF&, const fmx::TBrush&, float) override {}
  void FillRoundRect(const TRectF&, float, const fmx::TBrush&, float) override {}
  void StrokeRect(const TRectF&, fmx::TAlphaColor, float, float) override {}
  void StrokeLine(fmx::TPointF, fmx::TPointF, fmx::TAlphaColor, float, float) override {}
  void DrawBitmap(const fmx::TBitmapData&, const TRectF&, float) override {}
  void DrawBitmapMask(const fmx::TBitmapData&, const TRectF&, fmx::TAlphaColor, float) override {}
  void FillText(const TRectF&, std::string_view, const fmx::TTextLayout&, float) override {}
  fmx::TSizeF MeasureText(std::string_view, const fmx::TFontSpec&, float) override { return {}; }
};

struct TDevice : fmx::IBackingStoreDevice {
  TNoCanvas NoCanvas;
  fmx::TCanvas* Canvas = &NoCanvas;
  std::vector<std::vector<TRectF>> Flushed;
  // Each rectangle goes in order to the store's paint callback on the one canvas; the scale
  // argument is ignored.
  void PaintRects(const std::vector<TRectF>& rects, float,
                  const std::function<void(fmx::TCanvas&, const TRectF&)>& paint) override {
    for (const TRectF& r : rects) paint(*Canvas, r);
  }
  // Each Flush appends one entry, so the number of entries is the number of flushed frames.
  void Flush(const std::vector<TRectF>& rects) override { Flushed.push_back(rects); }
};

class BackingStore : public ::testing::Test {
protected:
  BackingStore() {
    Store.Resize(400, 300, 1.5f);
    Store.Paint(Device);  // the first, whole paint
    Host.Painted.clear();
    Device.Flushed.clear();
    // The handler captures this, so the destructor removes it before the fixture is destroyed.
    rtl::SetLoopExceptionHandler([this](std::exception_ptr) { ++Errors; });
  }
  ~BackingStore() override { rtl::SetLoopExceptionHandler(nullptr); }

  // Members are built in declaration order, and Store is initialized from Host, so Host must stay
  // above Store.
  THost Host;
  TDevice Device;
  fmx::TBackingStore Store{Host};
  int Errors = 0;
};

// Invalidate returns what it kept: the rectangle snapped to device pixels, clipped to the 400 by
// 300 window, or empty when none of it lies inside.
TEST_F(BackingStore, KeepsWhatLiesInTheWindowOnWholeDevicePixelsWithinTolerance) {
  EXPECT_EQ(Store.Invalidate({10.2f, 10, 20, 20}), (TRectF{10, 10, 20, 20}));  // 10.2 × 1.5 = 15.3: pixel 15
  // Edges at 401 and 301 are cut back to the window's 400 and 300.
  EXPECT_EQ(Store.Invalidate({390, 290, 401, 301}), (TRectF{390, 290, 400, 300}));
  // Starting at 401, this rectangle lies wholly right of the window, so nothing is kept.
  EXPECT_TRUE(Store.Invalidate({401, 0, 500, 10}).IsEmpty());
  // 100.00003 × 1.5 is a rounding error away from pixel 150: no pixel more.
  EXPECT_EQ(Store.Invalidate({0, 0, 100.00003f, 10}), (TRectF{0, 0, 100, 10}));
}

TEST_F(BackingStore, PaintsEachRectangleOnceFlushesThemAndForgetsThem) {
  Store.Invalidate({0, 0, 10, 10});
  Store.Invalidate({100, 100, 110, 110});
  // The two rectangles are far apart, so they stay two pieces and are drawn one by one.
  const std::vector<TRectF> painted = Store.Paint(Device);
  EXPECT_EQ(painted.size(), 2u);
  EXPECT_EQ(Host.Painted, painted);
  ASSERT_EQ(Device.Flushed.size(), 1u);
  EXPECT_EQ(Device.Flushed[0], painted);
  // After a paint nothing is dirty, so the next Paint draws nothing and skips the flush, as the
  // unchanged count shows.
  EXPECT_TRUE(Store.Paint(Device).empty());
  EXPECT_EQ(Device.Flushed.size(), 1u);
}

// A paint lays the controls out first: what that invalidates where the
// paint has yet to draw is drawn by it; what lies elsewhere, or where it
// has already drawn, waits for the next one.
TEST_F(BackingStore, APaintKeepsOnlyWhatItInvalidatesOutsideWhatItHasStillToDraw) {
  Store.Invalidate({0, 0, 10, 10});
  Store.Invalidate({200, 200, 250, 250});
  // The first rectangle is told apart by its left edge of 0; the other starts at 200.
  Host.OnPaint = [&](const TRectF& r) {
    if (r.Left == 0) {
      Store.Invalidate({210, 210, 220, 220});  // still to draw: dropped
      Store.Invalidate({100, 0, 110, 10});     // elsewhere: kept
    } else {
      Store.Invalidate({2, 2, 4, 4});  // drawn already: kept
    }
  };
  // Both rectangles are drawn; the invalidation inside the second one, made before it was drawn,
  // is covered by that draw.
  ASSERT_EQ(Store.Paint(Device).size(), 2u);
  Host.OnPaint = nullptr;
  Host.Painted.clear();
  Store.Paint(Device);
  // The next paint draws only the two kept rectangles, in the order they were invalidated.
  EXPECT_EQ(Host.Painted, (std::vector<TRectF>{{100, 0, 110, 10}, {2, 2, 4, 4}}));
}

TEST_F(BackingStore, AFailingPaintSpoilsOnlyItsOwnRectangleAndTheFrameIsStillFlushed) {
  Store.Invalidate({0, 0, 10, 10});
  Store.Invalidate({100, 100, 110, 110});
  // Only the rectangle at left edge 0 throws. The handler counts it once, and the second rectangle
  // and the flush still go ahead.
  Host.OnPaint = [](const TRectF& r) {
    if (r.Left == 0) throw std::runtime_error("paint");
  };
  EXPECT_EQ(Store.Paint(Device).size(), 2u);
  EXPECT_EQ(Host.Painted.size(), 2u);
  EXPECT_EQ(Errors, 1);
  EXPECT_EQ(Device.Flushed.size(), 1u);
}

// First is set on the first call only. FirstComplete is set on the first call where the host
// reports a complete frame, which here is the second call. The third call sets neither.
TEST_F(BackingStore, MarksTheFirstFrameAndTheFirstCompleteOneOnce) {
  fmx::TFrameMarks marks = Store.FrameShown();
  EXPECT_TRUE(marks.First);
  EXPECT_FALSE(marks.FirstComplete);
  Host.Complete = true;
  marks = Store.FrameShown();
  EXPECT_FALSE(marks.First);
  EXPECT_TRUE(marks.FirstComplete);
  marks = Store.FrameShown();
  EXPECT_FALSE(marks.First || marks.FirstComplete);
}

}  // namespace
