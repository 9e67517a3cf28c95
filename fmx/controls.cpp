/*
 * Implements TControl. Setters compare with the stored value first, then repaint, realign and
 * announce the change to the accessible layer. Absolute visibility, enabling, opacity and position
 * come from walks up the chain of parent controls. Layout places the visible children through
 * ArrangeAligned and stores the results with ApplyLayoutBounds, which skips the repaint, relayout
 * and notices that SetBoundsRect sends. Painting goes through the children in creation order, each
 * in its parent's shifted coordinates, while hit testing goes through them from the last one back.
 * A static initializer registers the enum names and the stream properties of TControl.
 */
#include "fmx/controls.h"

#include "fmx/control_accessible.h"
#include "fmx/forms.h"
#include "fmx/layout.h"
#include "rtl/class_registry.h"

namespace fmx {

TControl::TControl(rtl::TComponent* owner) : TFmxObject(owner) {}

TControl::~TControl() {
  // The form is told while this control can still reach it through its parents; after that, the
  // accessible object, if one was ever made, announces the removal.
  if (TForm* form = Form()) form->ControlRemoved(this);
  if (FAccessible) FAccessible->Notify(TAccessibleEvent::Removed);
}

// Moves by the difference and keeps the size: for bounds {10,10,60,40}, SetPositionX(30) offsets
// by 20 to give {30,10,80,40}, a move that does not count as a resize.
void TControl::SetPositionX(float x) { SetBoundsRect(FBounds.Offset(x - FBounds.Left, 0)); }
void TControl::SetPositionY(float y) { SetBoundsRect(FBounds.Offset(0, y - FBounds.Top)); }
// Width and height change the right or bottom edge and keep the top-left corner where it is.
void TControl::SetWidth(float width) { SetBoundsRect({FBounds.Left, FBounds.Top, FBounds.Left + width, FBounds.Bottom}); }
void TControl::SetHeight(float height) { SetBoundsRect({FBounds.Left, FBounds.Top, FBounds.Right, FBounds.Top + height}); }

void TControl::SetBoundsRect(const TRectF& bounds) {
  if (bounds == FBounds) return;
  const bool resized = bounds.Width() != FBounds.Width() || bounds.Height() != FBounds.Height();
  // Both the old area and the new one are invalidated, so a move leaves nothing behind at the old
  // place.
  Repaint();
  FBounds = bounds;
  Repaint();
  if (resized) {
    Resized();
    InvalidateLayout();
  }
  NotifyAccessible(TAccessibleEvent::BoundsChanged);
  // Moving a stacked control can change the order of its siblings.
  if (FAlign != TAlignLayout::None)
    if (TControl* parent = ParentControl()) parent->InvalidateLayout();
}

// Sends no repaint, layout request or accessible event, but Resized still runs so the control can
// react to its new size.
void TControl::ApplyLayoutBounds(const TRectF& bounds) {
  if (bounds == FBounds) return;
  const bool resized = bounds.Width() != FBounds.Width() || bounds.Height() != FBounds.Height();
  FBounds = bounds;
  if (resized) Resized();
}

void TControl::SetAlign(TAlignLayout align) {
  if (align == FAlign) return;
  FAlign = align;
  // Alignment and margins only matter to the parent's layout, so the parent is asked to arrange
  // again.
  Realign();
}

void TControl::SetMargins(const TBounds& margins) {
  if (margins == FMargins) return;
  FMargins = margins;
  Realign();
}

void TControl::SetOpacity(float opacity) {
  if (opacity == FOpacity) return;
  FOpacity = opacity;
  Repaint();
}

void TControl::SetVisible(bool visible) {
  if (visible == FVisible) return;
  // Paint the area while the control is showing: before hiding, after showing.
  if (FVisible) {
    Repaint();
    FVisible = false;
  } else {
    FVisible = true;
    Repaint();
  }
  // Hidden children are left out of RealignChildren, so showing or hiding one changes its
  // siblings' places.
  Realign();
  // Only hiding is reported to the form, and the control is already hidden when the form hears of
  // it.
  if (TForm* form = Form(); form && !visible) form->ControlWithdrawn(*this);
  NotifyAccessible(TAccessibleEvent::StateChanged);
}

void TControl::SetEnabled(bool enabled) {
  if (enabled == FEnabled) return;
  FEnabled = enabled;
  Repaint();
  if (TForm* form = Form(); form && !enabled) form->ControlWithdrawn(*this);
  NotifyAccessible(TAccessibleEvent::StateChanged);
}

bool TControl::IsFocused() const {
  TForm* form = Form();
  return form && form->Focused() == this;
}

bool TControl::AbsoluteVisible() const {
  // Stops at the first parent that is not a TControl; any hidden ancestor makes the result false.
  for (const TControl* c = this; c; c = c->ParentControl())
    if (!c->FVisible) return false;
  return true;
}

bool TControl::AbsoluteEnabled() const {
  for (const TControl* c = this; c; c = c->ParentControl())
    if (!c->FEnabled) return false;
  return true;
}

float TControl::AbsoluteOpacity() const {
  float opacity = 1;
  // Example: a disabled control with opacity 0.5 under enabled parents at 1 gives 0.5 × 0.6 = 0.3.
  for (const TControl* c = this; c; c = c->ParentControl())
    opacity *= c->FOpacity * (c->FEnabled ? 1.0f : DisabledOpacity);
  return opacity;
}

TRectF TControl::AbsoluteRect() const {
  TRectF r = FBounds;
  // Adds each ancestor's position plus its ChildrenOffset: a child at (10,10) in a parent at
  // (100,50) whose content is shifted by (0,-30) lands at (110,30).
  for (const TControl* p = ParentControl(); p; p = p->ParentControl()) {
    TPointF shift = p->ChildrenOffset();
    r = r.Offset(p->FBounds.Left + shift.X, p->FBounds.Top + shift.Y);
  }
  return r;
}

TPointF TControl::AbsoluteToLocal(TPointF p) const {
  TRectF r = AbsoluteRect();
  return {p.X - r.Left, p.Y - r.Top};
}

TControl* TControl::ParentControl() const { return dynamic_cast<TControl*>(Parent()); }

TForm* TControl::Form() const {
  TFmxObject* p = Parent();
  while (p) {
    // Passes through parents of any kind and returns the first TForm; it returns nullptr for a
    // control that is not attached.
    if (auto* form = dynamic_cast<TForm*>(p)) return form;
    p = p->Parent();
  }
  return nullptr;
}

void TControl::Repaint() {
  // The version goes up before the early returns, so even a hidden or detached control marks its
  // cached layer stale.
  ++FLayerVersion;
  if (!FVisible) return;
  TForm* form = Form();
  if (!form) return;
  // Only what the ancestors let show needs painting again.
  TRectF r = AbsoluteRect();
  for (const TControl* p = ParentControl(); p; p = p->ParentControl()) {
    // A hidden ancestor shows nothing, and each clipping ancestor narrows the area to invalidate.
    if (!p->FVisible) return;
    if (p->FClipChildren) r = r.Intersect(p->AbsoluteRect());
  }
  form->InvalidateRect(r);
}

void TControl::Realign() {
  // Both branches end in the form's InvalidateLayout, because TControl::InvalidateLayout forwards
  // there.
  if (TControl* parent = ParentControl())
    parent->InvalidateLayout();
  else if (TForm* form = Form())
    form->InvalidateLayout();
}

void TControl::InvalidateLayout() {
  if (TForm* form = Form()) form->InvalidateLayout();
}

void TControl::ChildrenChanged() {
  InvalidateLayout();
  NotifyAccessible(TAccessibleEvent::ChildrenChanged);
}

void TControl::ParentChanged() { Realign(); }

void TControl::Loaded() { Realign(); }

void TControl::RealignChildren() {
  std::vector<TControl*> controls;
  std::vector<TAlignItem> items;
  for (TFmxObject* child : Children()) {
    auto* c = dynamic_cast<TControl*>(child);
    // Hidden children get no place and keep their bounds; controls and items stay parallel, so
    // placed[i] belongs to controls[i].
    if (!c || !c->FVisible) continue;
    controls.push_back(c);
    items.push_back({c->FAlign, c->FMargins, c->FBounds, c->FixedWidth(), c->FixedHeight()});
  }
  std::vector<TRectF> placed = ArrangeAligned(ContentArea(), items);
  for (std::size_t i = 0; i < controls.size(); ++i) controls[i]->ApplyLayoutBounds(placed[i]);
  // Children arrange their own children only after they have their new size.
  for (TControl* c : controls) c->RealignChildren();
}

void TControl::PaintTo(TCanvas& canvas, const TRectF& dirtyLocal, float parentOpacity) {
  if (!FVisible) return;
  const float opacity = parentOpacity * FOpacity * (FEnabled ? 1.0f : DisabledOpacity);
  // A fully transparent control is skipped together with its whole subtree.
  if (opacity <= 0) return;
  const bool selfDirty = !dirtyLocal.Intersect(LocalRect()).IsEmpty();
  // When nothing of this control is dirty and it clips, none of its children can be dirty either;
  // a control that does not clip may have children outside its rect, so they are still visited.
  if (!selfDirty && FClipChildren) return;
  if (selfDirty) PaintSelf(canvas, opacity);
  canvas.Save();
  if (FClipChildren) canvas.IntersectClip(LocalRect());
  PaintChildren(canvas, dirtyLocal, opacity);
  canvas.Restore();
  // Drawn after Restore, so this control's own clip does not apply to it.
  AfterPaintChildren(canvas, opacity);
}

namespace {
// Threshold in device pixels: a 400×300 area at scale 2 gives 480000, below the threshold, so it
// is painted directly; 800×700 at scale 1 gives 560000, so it uses a layer.
constexpr float MinLayerPixels = 512.0f * 1024.0f;
}  // namespace

void TControl::PaintSelf(TCanvas& canvas, float opacity) {
  const std::optional<TRectF> area = StaticPaintArea();
  TForm* form = area ? Form() : nullptr;
  if (!form) {
    Paint(canvas, opacity);
    return;
  }
  // Kept only for the part inside the window, and for one opacity.
  const TRectF absolute = AbsoluteRect();
  // The window's client rect is moved into local coordinates: a control at absolute x = -100 in a
  // window 400 wide keeps only local x 100 to 500.
  const TRectF shown = area->Intersect(
      TRectF{0, 0, form->ClientWidth(), form->ClientHeight()}.Offset(-absolute.Left, -absolute.Top));
  if (shown.IsEmpty()) return;
  // A small area paints faster than the memory a layer holds is worth.
  const float scale = canvas.Scale();
  if (shown.Width() * shown.Height() * scale * scale < MinLayerPixels) {
    FLayer.reset();
    Paint(canvas, opacity);
    return;
  }
  // The opacity is baked into the layer, so a new opacity makes the layer stale.
  if (opacity != FLayerOpacity) {
    FLayerOpacity = opacity;
    ++FLayerVersion;
  }
  canvas.DrawLayer(FLayer, FLayerVersion, shown, [&](TCanvas& layer) { Paint(layer, opacity); });
}

void TControl::PaintChildren(TCanvas& canvas, const TRectF& dirty, float opacity) {
  const TPointF shift = ChildrenOffset();
  for (TFmxObject* child : Children()) {
    auto* c = dynamic_cast<TControl*>(child);
    if (!c || !c->FVisible) continue;
    TRectF place = c->FBounds.Offset(shift.X, shift.Y);
    // A child is skipped only when it is outside the dirty rect and also clips its children.
    if (dirty.Intersect(place).IsEmpty() && c->ClipChildren()) continue;
    canvas.Save();
    canvas.Translate(place.Left, place.Top);
    c->PaintTo(canvas, dirty.Offset(-place.Left, -place.Top), opacity);
    canvas.Restore();
  }
}

TControl* TControl::ObjectAtPoint(TPointF local) {
  // Hidden or disabled controls hide their whole subtree from the pointer. With HitTest off, a
  // control's children can still be hit but the control itself cannot.
  if (!FVisible || !FEnabled) return nullptr;
  const bool inside = LocalRect().Contains(local);
  if (FClipChildren && !inside) return nullptr;
  if (TControl* hit = ChildAtPoint(local)) return hit;
  return inside && FHitTest ? this : nullptr;
}

TControl* TControl::ChildAtPoint(TPointF point) {
  const TPointF shift = ChildrenOffset();
  const auto& children = Children();
  // Goes from the last child back, the reverse of the paint order, so the control drawn on top is
  // hit first.
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    auto* c = dynamic_cast<TControl*>(*it);
    if (!c) continue;
    TPointF p{point.X - c->FBounds.Left - shift.X, point.Y - c->FBounds.Top - shift.Y};
    if (TControl* hit = c->ObjectAtPoint(p)) return hit;
  }
  return nullptr;
}

TAccessibleState TControl::AccessibleState() const {
  TAccessibleState s;
  s.Focusable = FCanFocus;
  s.Focused = IsFocused();
  s.Enabled = AbsoluteEnabled();
  s.Visible = AbsoluteVisible();
  s.Offscreen = IsOffscreen(*this);
  return s;
}

bool TControl::AccessibleExposed() const {
  const TAccessibleRole role = AccessibleRole();
  return role != TAccessibleRole::None && (role != TAccessibleRole::Image || !AccessibleName().empty());
}

TAccessible& TControl::Accessible() {
  if (!FAccessible) FAccessible = std::make_unique<TControlAccessible>(*this);
  return *FAccessible;
}

void TControl::NotifyAccessible(TAccessibleEvent event) {
  TForm* form = Form();
  if (!form || !form->AccessibleListened()) return;
  // The first exposed control from this one upward speaks, and its accessible object is made if
  // needed; if there is none, the form's root speaks. Nothing is made or sent when no one listens.
  for (TControl* c = this; c; c = c->ParentControl())
    if (c->AccessibleExposed()) {
      c->Accessible().Notify(event);
      return;
    }
  form->AccessibleRoot()->Notify(event);
}

bool TControl::DispatchEvent(const TInputEvent& event) {
  using K = TInputEvent::TKind;
  switch (event.Kind) {
    case K::MouseDown: MouseDown(event.Button, event.Position); return true;
    case K::MouseMove: MouseMove(event.Position); return true;
    case K::MouseUp: MouseUp(event.Button, event.Position); return true;
    case K::Click: Click(); return true;
    // Pointer and click events always count as used; only the wheel and key hooks decide.
    case K::Wheel: return MouseWheel(event.WheelDelta);
    case K::Key: return KeyDown(event.Key);
  }
  return false;
}

void TControl::ScrollIntoView() {
  // Inner boxes first: each one's scrolling moves the control for the next.
  for (TControl* p = ParentControl(); p; p = p->ParentControl()) {
    // Recomputed at each step, because the previous ScrollToShow may have shifted the control.
    const TRectF inParent = AbsoluteRect().Offset(-p->AbsoluteRect().Left, -p->AbsoluteRect().Top);
    p->ScrollToShow(inParent);
  }
}

namespace {

using C = TControl;

// Runs at static initialization; the strings are the names that streamed properties and enum
// values use.
const bool registered = [] {
  rtl::RegisterEnum<TAlignLayout>({{"None", TAlignLayout::None},
                                   {"Top", TAlignLayout::Top},
                                   {"Left", TAlignLayout::Left},
                                   {"Right", TAlignLayout::Right},
                                   {"Bottom", TAlignLayout::Bottom},
                                   {"Client", TAlignLayout::Client},
                                   {"Contents", TAlignLayout::Contents}});
  rtl::RegisterEnum<TTextAlign>(
      {{"Center", TTextAlign::Center}, {"Leading", TTextAlign::Leading}, {"Trailing", TTextAlign::Trailing}});
  rtl::TRegisterClass<C>("TControl", "TFmxObject", false)
      .Property("Align", &C::SetAlign)
      .Property("Opacity", &C::SetOpacity)
      .Property("Visible", &C::SetVisible)
      .Property("Enabled", &C::SetEnabled)
      .Property("HitTest", &C::SetHitTest)
      .Property("TabOrder", &C::SetTabOrder)
      .Property("ClipChildren", &C::SetClipChildren)
      .Property("Position.X", &C::SetPositionX)
      .Property("Position.Y", &C::SetPositionY)
      .Property("Size.Width", &C::SetWidth)
      .Property("Size.Height", &C::SetHeight)
      .Property("Size.PlatformDefault", [](C&, bool) {})  // the stored size is the size
      .Property("Margins.Left", &C::Margins, &C::SetMargins, &TBounds::Left)
      .Property("Margins.Top", &C::Margins, &C::SetMargins, &TBounds::Top)
      .Property("Margins.Right", &C::Margins, &C::SetMargins, &TBounds::Right)
      .Property("Margins.Bottom", &C::Margins, &C::SetMargins, &TBounds::Bottom);
  // The value only gives the initializer something to store.
  return true;
}();

}  // namespace

}  // namespace fmx
