/*
 * Implements a vertically scrolling box whose children are drawn shifted up by FViewportY.
 * RealignChildren measures the content and decides whether the bar shows. SetViewportY clamps the
 * offset to [0, content height minus box height], repaints and notifies assistive technology; the
 * mouse, wheel, key and ScrollToShow handlers all scroll through it. The bar's width and colours
 * come from the form's style book entry when there is one.
 */
#include "fmx/scroll_box.h"

#include <algorithm>
#include <functional>

#include "fmx/forms.h"
#include "fmx/layout.h"
#include "fmx/style_book.h"
#include "rtl/class_registry.h"

namespace fmx {

namespace {

// The lowest bottom edge of a control's subtree, relative to its parent's
// origin: labels that overflow a collapsed panel still count.
float SubtreeBottom(const TControl& c) {
  float bottom = c.BoundsRect().Bottom;
  // A clipping control hides whatever overflows it, so its own bounds give its bottom.
  if (c.ClipChildren()) return bottom;
  for (TFmxObject* o : c.Children())
    if (auto* child = dynamic_cast<TControl*>(o); child && child->Visible())
      bottom = std::max(bottom, c.BoundsRect().Top + SubtreeBottom(*child));
  return bottom;
}

}  // namespace

TVertScrollBox::TVertScrollBox(rtl::TComponent* owner) : TControl(owner) { SetClipChildren(true); }

float TVertScrollBox::ScrollBarWidth() const {
  const TForm* form = Form();
  const TStyleElement* style = form && form->StyleBook() ? form->StyleBook()->Find("scrollboxstyle") : nullptr;
  return style && style->FixedWidth > 0 ? style->FixedWidth : 16;
}

TRectF TVertScrollBox::ContentArea() const {
  TRectF r = LocalRect();
  if (FBarVisible) r.Right -= ScrollBarWidth();
  return r;
}

float TVertScrollBox::MaxViewportY() const { return std::max(0.0f, FContentHeight - Height()); }

void TVertScrollBox::RealignChildren() {
  // Lay out once without the bar; if the content is then taller than the
  // box, again with the bar taking its width.
  for (int pass = 0; pass < 2; ++pass) {
    TControl::RealignChildren();
    float bottom = 0;
    for (TFmxObject* o : Children())
      if (auto* c = dynamic_cast<TControl*>(o); c && c->Visible()) bottom = std::max(bottom, SubtreeBottom(*c));
    FContentHeight = bottom;
    // Content must exceed the box's height by more than 0.01 units before the bar shows.
    const bool needBar = FContentHeight > Height() + 0.01f;
    if (needBar == FBarVisible) break;
    FBarVisible = needBar;
  }
  // Content that is now shorter may lower the maximum, so the current offset is clamped again.
  FViewportY = std::clamp(FViewportY, 0.0f, MaxViewportY());
}

void TVertScrollBox::SetViewportY(float y) {
  y = std::clamp(y, 0.0f, MaxViewportY());
  if (y == FViewportY) return;
  FViewportY = y;
  Repaint();
  NotifyAccessible(TAccessibleEvent::BoundsChanged);
}

TRectF TVertScrollBox::ScrollBarThumb() const {
  if (!FBarVisible || FContentHeight <= 0) return {};
  const float track = Height();
  // Example: a box 200 high with content 800 high gives a thumb of max(24, 50) = 50 and a range of
  // 600, so at ViewportY 300 the thumb's top is 150 * 300 / 600 = 75.
  const float thumb = std::max(24.0f, track * Height() / FContentHeight);
  const float range = MaxViewportY();
  const float top = range > 0 ? (track - thumb) * FViewportY / range : 0;
  return {Width() - ScrollBarWidth(), top, Width(), top + thumb};
}

void TVertScrollBox::MouseDown(TMouseButton, TPointF p) {
  FDragStartY = p.Y;
  FDragStartViewport = FViewportY;
  // A press on the bar strip drags the thumb and a press anywhere else drags the content; both
  // keep their starting point, so each move is measured from the press.
  FDrag = FBarVisible && p.X >= Width() - ScrollBarWidth() ? TDrag::Bar : TDrag::Content;
}

void TVertScrollBox::MouseMove(TPointF p) {
  const float dy = p.Y - FDragStartY;
  if (FDrag == TDrag::Content) {
    SetViewportY(FDragStartViewport - dy);
  } else if (FDrag == TDrag::Bar) {
    const TRectF thumb = ScrollBarThumb();
    const float free = Height() - thumb.Height();
    // The thumb's free travel maps onto the whole scroll range: with 150 free units and a range of
    // 600, a 15-unit drag scrolls the content by 60.
    if (free > 0) SetViewportY(FDragStartViewport + dy * MaxViewportY() / free);
  }
}

void TVertScrollBox::MouseUp(TMouseButton, TPointF) { FDrag = TDrag::None; }

bool TVertScrollBox::MouseWheel(float delta) {
  // Returning false leaves the wheel unhandled while the content fits.
  if (!FBarVisible) return false;
  SetViewportY(FViewportY + delta);
  return true;
}

bool TVertScrollBox::KeyDown(const TKeyEvent& event) {
  if (!FBarVisible) return false;
  const float line = LineHeight();
  switch (event.Key) {
    case TKey::Up: SetViewportY(FViewportY - line); return true;
    case TKey::Down: SetViewportY(FViewportY + line); return true;
    // In a 200-high box a line is 20, so a page moves 180 and keeps one line in view.
    case TKey::PageUp: SetViewportY(FViewportY - (Height() - line)); return true;
    case TKey::PageDown: SetViewportY(FViewportY + (Height() - line)); return true;
    case TKey::Home: SetViewportY(0); return true;
    case TKey::End: SetViewportY(MaxViewportY()); return true;
    default: return false;
  }
}

void TVertScrollBox::ScrollToShow(const TRectF& rect) {
  float y = FViewportY;
  // Example, with a 100-high box at offset 0: a part at 80..130 scrolls by 30; a part at 20..250
  // would need 150, but that hides its top, so the offset becomes 20.
  if (rect.Bottom > Height()) y += rect.Bottom - Height();
  // A part taller than the box shows from its top.
  if (rect.Top - (y - FViewportY) < 0) y = FViewportY + rect.Top;
  SetViewportY(y);
}

void TVertScrollBox::Paint(TCanvas&, float) {}

void TVertScrollBox::AfterPaintChildren(TCanvas& canvas, float opacity) {
  if (!FBarVisible) return;
  const TForm* form = Form();
  const TStyleElement* found = form && form->StyleBook() ? form->StyleBook()->Find("scrollboxstyle") : nullptr;
  // Without a style entry, a default-built element supplies the track and thumb colours.
  const TStyleElement style = found ? *found : TStyleElement{};
  TBrush brush;
  brush.Color = style.TrackColor;
  canvas.FillRect({Width() - ScrollBarWidth(), 0, Width(), Height()}, brush, opacity);
  brush.Color = style.ThumbColor;
  const TRectF t = ScrollBarThumb();
  canvas.FillRoundRect({t.Left + 3, t.Top + 2, t.Right - 3, t.Bottom - 2}, 4, brush, opacity);
}

namespace {
const bool registered = (rtl::TRegisterClass<TVertScrollBox>("TVertScrollBox", "TControl"), true);
}

}  // namespace fmx
