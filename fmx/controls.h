#pragma once
// Visual controls: placement, alignment, opacity, visibility, enabling, hit
// testing, focus, input and painting. Layout only sets rectangles; painting
// walks the children in creation order, each shifted into its own
// coordinates; hit testing walks them from the top one down. A form holds
// its controls under one root control, so the same code serves both.
// Input enters a control through DispatchEvent alone, which hands it to the
// protected hook for its kind; the hooks do nothing unless overridden.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fmx/accessibility.h"
#include "fmx/canvas.h"
#include "fmx/fmx_object.h"
#include "fmx/input.h"
#include "fmx/types.h"

namespace fmx {

class TForm;
class TControlAccessible;

class TControl : public TFmxObject {
public:
  explicit TControl(rtl::TComponent* owner);
  ~TControl() override;

  // Placement in the parent's coordinates.
  TPointF Position() const { return {FBounds.Left, FBounds.Top}; }
  void SetPositionX(float x);
  void SetPositionY(float y);
  float Width() const { return FBounds.Width(); }
  float Height() const { return FBounds.Height(); }
  void SetWidth(float width);
  void SetHeight(float height);
  TRectF BoundsRect() const { return FBounds; }
  void SetBoundsRect(const TRectF& bounds);
  // Sets the place a layout pass computed, without asking for another pass.
  void ApplyLayoutBounds(const TRectF& bounds);
  TRectF LocalRect() const { return {0, 0, Width(), Height()}; }

  TAlignLayout Align() const { return FAlign; }
  void SetAlign(TAlignLayout align);
  const TBounds& Margins() const { return FMargins; }
  void SetMargins(const TBounds& margins);

  float Opacity() const { return FOpacity; }
  void SetOpacity(float opacity);
  bool Visible() const { return FVisible; }
  void SetVisible(bool visible);
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool enabled);
  bool HitTest() const { return FHitTest; }
  void SetHitTest(bool hitTest) { FHitTest = hitTest; }
  int TabOrder() const { return FTabOrder; }
  void SetTabOrder(int tabOrder) { FTabOrder = tabOrder; }
  bool CanFocus() const { return FCanFocus; }
  void SetCanFocus(bool canFocus) { FCanFocus = canFocus; }
  bool ClipChildren() const { return FClipChildren; }
  void SetClipChildren(bool clip) { FClipChildren = clip; }
  bool IsFocused() const;

  // The size the style fixes, 0 when free.
  virtual float FixedWidth() const { return 0; }
  virtual float FixedHeight() const { return 0; }

  // Visible and enabled up to the form.
  bool AbsoluteVisible() const;
  bool AbsoluteEnabled() const;
  // Own opacity times the parents', with the factor of a disabled control.
  float AbsoluteOpacity() const;
  // Rectangle in the form's client coordinates.
  TRectF AbsoluteRect() const;
  TPointF AbsoluteToLocal(TPointF p) const;
  TControl* ParentControl() const;
  TForm* Form() const;

  // Asks for this control to be painted again / its children re-arranged
  // before the next paint.
  void Repaint();
  void Realign();

  // Draws this control and its children; canvas origin is the control's
  // top-left corner.
  void PaintTo(TCanvas& canvas, const TRectF& dirtyLocal, float parentOpacity);
  // The topmost control at a point in local coordinates that takes the
  // pointer, or nullptr.
  virtual TControl* ObjectAtPoint(TPointF local);

  // Hands one input event to the hook for its kind; returns whether the
  // control used it (Wheel and Key; the others count as used).
  bool DispatchEvent(const TInputEvent& event);
  // Scrolls the ancestors that scroll until this control shows whole, as
  // far as they can.
  void ScrollIntoView();

  // Where children are laid out and how they are shifted (scrolling).
  virtual TRectF ContentArea() const { return LocalRect(); }
  virtual TPointF ChildrenOffset() const { return {0, 0}; }
  // Lays out the aligned children of this control, then theirs.
  virtual void RealignChildren();

  // How assistive technology sees this control (fmx/accessibility.h). A
  // control without a role is not exposed; its descendants are, in its place.
  virtual TAccessibleRole AccessibleRole() const { return TAccessibleRole::None; }
  // A name of the control's own (a label's text); empty for a control that
  // its row's caption names.
  virtual std::string AccessibleName() const { return {}; }
  virtual TAccessibleState AccessibleState() const;
  virtual std::vector<TAccessibleAction> AccessibleActions() const { return {}; }
  // An image without a name is decoration and stays hidden.
  bool AccessibleExposed() const;
  // The control's accessible object, made on first use.
  TAccessible& Accessible();
  // Announces a change to the window's assistive technology, if any listens;
  // an unexposed control speaks through its nearest exposed ancestor.
  void NotifyAccessible(TAccessibleEvent event);

protected:
  // Input hooks, in local coordinates.
  virtual void MouseDown(TMouseButton, TPointF) {}
  virtual void MouseMove(TPointF) {}
  virtual void MouseUp(TMouseButton, TPointF) {}
  virtual void Click() {}
  // Return whether the wheel or the key was used; if not, the form offers
  // it to the parents next.
  virtual bool MouseWheel(float) { return false; }
  virtual bool KeyDown(const TKeyEvent&) { return false; }
  // Shifts this control's content so that the part rect (in local
  // coordinates) of a descendant shows, if it scrolls.
  virtual void ScrollToShow(const TRectF&) {}

  virtual void Paint(TCanvas&, float /*opacity*/) {}
  // Where Paint draws when what it draws is costly and changes only with
  // the control's size and its own properties (a window-sized gradient, a
  // photograph): it is then drawn once into a layer of the canvas, kept
  // until the control repaints or moves, and copied. Nothing for the rest.
  virtual std::optional<TRectF> StaticPaintArea() const { return std::nullopt; }
  // Painted over the children (focus marks, scroll bars).
  virtual void AfterPaintChildren(TCanvas&, float /*opacity*/) {}
  void ChildrenChanged() override;
  void ParentChanged() override;
  void Loaded() override;
  virtual void Resized() {}
  void InvalidateLayout();

private:
  void PaintChildren(TCanvas& canvas, const TRectF& dirty, float opacity);
  void PaintSelf(TCanvas& canvas, float opacity);
  TControl* ChildAtPoint(TPointF point);

  TRectF FBounds{0, 0, 100, 100};
  std::unique_ptr<TCanvasLayer> FLayer;
  // Changes at each Repaint: a layer of another version is stale.
  std::uint64_t FLayerVersion = 0;
  float FLayerOpacity = 1;
  TAlignLayout FAlign = TAlignLayout::None;
  TBounds FMargins;
  float FOpacity = 1;
  bool FVisible = true;
  bool FEnabled = true;
  bool FHitTest = true;
  bool FCanFocus = false;
  bool FClipChildren = false;
  int FTabOrder = -1;
  std::unique_ptr<TControlAccessible> FAccessible;
};

// The factor applied to the opacity of a control that is not enabled.
constexpr float DisabledOpacity = 0.6f;

}  // namespace fmx
