#pragma once
// A box whose content scrolls vertically, by the wheel, by dragging the bar,
// by dragging the content and by the keys, as a page does; never
// horizontally. The bar shows only while the content is taller than the box,
// and nothing scrolls while it fits. The keys come from the focused control
// inside the box when it leaves them, or with nothing focused: Up and Down
// move by a line, a tenth of the box's height; Page Up and Page Down by the
// box's height less a line; Home and End to the ends.

#include "fmx/controls.h"

namespace fmx {

class TVertScrollBox : public TControl {
public:
  explicit TVertScrollBox(rtl::TComponent* owner);

  float ViewportY() const { return FViewportY; }
  void SetViewportY(float y);
  float ContentHeight() const { return FContentHeight; }
  bool ScrollBarVisible() const { return FBarVisible; }
  float ScrollBarWidth() const;
  TRectF ScrollBarThumb() const;

  // The distance the arrow keys scroll.
  float LineHeight() const { return Height() / 10; }

  TRectF ContentArea() const override;
  TPointF ChildrenOffset() const override { return {0, -FViewportY}; }
  void RealignChildren() override;

  TAccessibleRole AccessibleRole() const override { return TAccessibleRole::ScrollArea; }

protected:
  void MouseDown(TMouseButton button, TPointF p) override;
  void MouseMove(TPointF p) override;
  void MouseUp(TMouseButton button, TPointF p) override;
  bool MouseWheel(float delta) override;
  bool KeyDown(const TKeyEvent& event) override;
  void ScrollToShow(const TRectF& rect) override;
  void Paint(TCanvas& canvas, float opacity) override;
  void AfterPaintChildren(TCanvas& canvas, float opacity) override;

private:
  float MaxViewportY() const;
  float FViewportY = 0;
  float FContentHeight = 0;
  bool FBarVisible = false;
  enum class TDrag { None, Bar, Content } FDrag = TDrag::None;
  float FDragStartY = 0;
  float FDragStartViewport = 0;
};

}  // namespace fmx
