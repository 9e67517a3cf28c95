/*
 * Maps controls and forms onto the accessible tree. A control that is not exposed is skipped, and
 * its exposed descendants take its place. Each level is sorted into reading order by row, then
 * left to right. A switch or button without a name of its own borrows the text of a same-row
 * sibling label, which also becomes its LabelledBy. Actions go through the control's ordinary
 * event dispatch as a click, so they behave like pointer input.
 */
#include "fmx/control_accessible.h"

#include <algorithm>
#include <cmath>

#include "fmx/controls.h"
#include "fmx/forms.h"

namespace fmx {

namespace {

void CollectExposed(const std::vector<TFmxObject*>& children, std::vector<TControl*>& out) {
  for (TFmxObject* o : children) {
    auto* c = dynamic_cast<TControl*>(o);
    // Children that are not controls are left out together with everything they contain.
    if (!c) continue;
    if (c->AccessibleExposed())
      out.push_back(c);
    else
      CollectExposed(c->Children(), out);
  }
}

// Rows overlap only when each starts above the other's bottom; rectangles that merely touch, one's
// Bottom equal to the other's Top, are not on one line.
bool SameLine(const TRectF& a, const TRectF& b) { return a.Top < b.Bottom && b.Top < a.Bottom; }

// Roles whose object is named by a caption beside it rather than by a text
// of its own.
bool TakesCaption(TAccessibleRole role) { return role == TAccessibleRole::Switch || role == TAccessibleRole::Button; }

}  // namespace

std::vector<TAccessible*> ExposedChildren(const std::vector<TFmxObject*>& children) {
  std::vector<TControl*> controls;
  CollectExposed(children, controls);
  // Rounded centre lines: a caption and a switch centred on one row tie and
  // go left to right.
  auto line = [](const TControl* c) {
    const TRectF r = c->AbsoluteRect();
    // Centres at 19.6 and 20.4 both round to 20, so the two controls share a row.
    return std::lround((r.Top + r.Bottom) / 2);
  };
  // Stable, so controls with equal row and Left keep their child order.
  std::stable_sort(controls.begin(), controls.end(), [&](const TControl* a, const TControl* b) {
    const long la = line(a), lb = line(b);
    if (la != lb) return la < lb;
    return a->AbsoluteRect().Left < b->AbsoluteRect().Left;
  });
  std::vector<TAccessible*> result;
  for (TControl* c : controls) result.push_back(&c->Accessible());
  return result;
}

TControl* CaptionOf(const TControl& control) {
  const TFmxObject* parent = control.Parent();
  if (!parent) return nullptr;
  const TRectF own = control.BoundsRect();
  TControl* left = nullptr;
  TControl* other = nullptr;
  for (TFmxObject* o : parent->Children()) {
    auto* c = dynamic_cast<TControl*>(o);
    // Candidates are visible sibling labels with a non-empty name whose rows overlap this
    // control's.
    if (!c || c == &control || c->AccessibleRole() != TAccessibleRole::Label || !c->Visible() ||
        c->AccessibleName().empty() || !SameLine(c->BoundsRect(), own))
      continue;
    const TRectF r = c->BoundsRect();
    // The nearest label to the left wins; with none, the leftmost label starting at or right of
    // the control's own Left.
    if (r.Left < own.Left) {
      if (!left || r.Left > left->BoundsRect().Left) left = c;
    } else if (!other || r.Left < other->BoundsRect().Left) {
      other = c;
    }
  }
  return left ? left : other;
}

bool IsOffscreen(const TControl& control) {
  // A hidden control is not offscreen: the flag is only for shown ones.
  if (!control.AbsoluteVisible()) return false;
  TRectF r = control.AbsoluteRect();
  for (const TControl* p = control.ParentControl(); p; p = p->ParentControl())
    if (p->ClipChildren()) r = r.Intersect(p->AbsoluteRect());
  if (const TForm* form = control.Form()) r = r.Intersect({0, 0, form->ClientWidth(), form->ClientHeight()});
  return r.IsEmpty();
}

TAccessibleRole TControlAccessible::Role() const { return FControl.AccessibleRole(); }

std::string TControlAccessible::Name() const {
  std::string own = FControl.AccessibleName();
  // An own name always wins; only switches and buttons fall back to a caption, and other roles
  // stay unnamed.
  if (!own.empty() || !TakesCaption(Role())) return own;
  const TControl* caption = CaptionOf(FControl);
  return caption ? caption->AccessibleName() : std::string();
}

TAccessibleState TControlAccessible::State() const { return FControl.AccessibleState(); }

TRectF TControlAccessible::Bounds() const { return FControl.AbsoluteRect(); }

TAccessible* TControlAccessible::Parent() const {
  // The nearest exposed ancestor control is the parent; without one, the form's root, or nullptr
  // outside any form.
  for (TControl* p = FControl.ParentControl(); p; p = p->ParentControl())
    if (p->AccessibleExposed()) return &p->Accessible();
  TForm* form = FControl.Form();
  return form ? form->AccessibleRoot() : nullptr;
}

std::vector<TAccessible*> TControlAccessible::Children() const { return ExposedChildren(FControl.Children()); }

TAccessible* TControlAccessible::LabelledBy() const {
  // Non-null only when the name actually comes from the caption, and only if that caption is
  // itself exposed.
  if (!TakesCaption(Role()) || !FControl.AccessibleName().empty()) return nullptr;
  TControl* caption = CaptionOf(FControl);
  return caption && caption->AccessibleExposed() ? &caption->Accessible() : nullptr;
}

std::vector<TAccessibleAction> TControlAccessible::Actions() const { return FControl.AccessibleActions(); }

bool TControlAccessible::DoAction(TAccessibleAction action) {
  const std::vector<TAccessibleAction> offered = FControl.AccessibleActions();
  if (std::find(offered.begin(), offered.end(), action) == offered.end()) return false;
  // An offered action is still refused while the control is not absolutely enabled and visible.
  if (!FControl.AbsoluteEnabled() || !FControl.AbsoluteVisible()) return false;
  // Through the control's one input entry, as the pointer's click comes.
  TInputEvent click;
  click.Kind = TInputEvent::TKind::Click;
  // Toggle and Press both arrive as the same click; true is returned once it is dispatched,
  // whatever the control did with it.
  FControl.DispatchEvent(click);
  return true;
}

std::string TFormAccessible::Name() const { return FForm.Caption(); }

TAccessibleState TFormAccessible::State() const {
  TAccessibleState s;
  // Only Visible reflects the form; every other flag keeps its default, so the form reads as
  // enabled and unfocused.
  s.Visible = FForm.Visible();
  return s;
}

// The client area at the origin, the same space that control bounds are given in.
TRectF TFormAccessible::Bounds() const { return {0, 0, FForm.ClientWidth(), FForm.ClientHeight()}; }

std::vector<TAccessible*> TFormAccessible::Children() const { return ExposedChildren(FForm.Children()); }

}  // namespace fmx
