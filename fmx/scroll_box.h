#pragma once
// A box whose content scrolls vertically, by the wheel, by dragging the bar
// and by dragging the content; never horizontally. The bar shows only while
// the content is taller than the box.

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

  TRectF ContentArea() const override;
  TPointF ChildrenOffset() const override { return {0, -FViewportY}; }
  void RealignChildren() override;

  void MouseDown(TMouseButton button, TPointF p) override;
  void MouseMove(TPointF p) override;
  void MouseUp(TMouseButton button, TPointF p) override;
  bool MouseWheel(float delta) override;

  TAccessibleRole AccessibleRole() const override { return TAccessibleRole::ScrollArea; }

protected:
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
