#pragma once
// The accessible objects of a form and its controls. Everything is derived
// from the controls as a sighted user reads the window: roles from the
// controls' classes, a switch named by the caption label of its row (its
// sibling on the same line), children in reading order, and containers
// without a role of their own (a rectangle, a layout's decoration) passed
// through.

#include <vector>

#include "fmx/accessibility.h"

namespace fmx {

class TControl;
class TFmxObject;
class TForm;

class TControlAccessible : public TAccessible {
public:
  explicit TControlAccessible(TControl& control) : FControl(control) {}

  TAccessibleRole Role() const override;
  std::string Name() const override;
  TAccessibleState State() const override;
  TRectF Bounds() const override;
  TAccessible* Parent() const override;
  std::vector<TAccessible*> Children() const override;
  TAccessible* LabelledBy() const override;
  std::vector<TAccessibleAction> Actions() const override;
  bool DoAction(TAccessibleAction action) override;

  TControl& Control() const { return FControl; }

private:
  TControl& FControl;
};

class TFormAccessible : public TAccessible {
public:
  explicit TFormAccessible(TForm& form) : FForm(form) {}

  TAccessibleRole Role() const override { return TAccessibleRole::Window; }
  std::string Name() const override;
  TAccessibleState State() const override;
  TRectF Bounds() const override;
  TAccessible* Parent() const override { return nullptr; }
  std::vector<TAccessible*> Children() const override;

private:
  TForm& FForm;
};

// The exposed objects among children and, through the unexposed ones, their
// descendants, in reading order: by line from the top, then from the left.
std::vector<TAccessible*> ExposedChildren(const std::vector<TFmxObject*>& children);
// The label that a sighted user reads as a control's caption: a visible
// sibling label with text on the same line, the nearest to its left first.
TControl* CaptionOf(const TControl& control);
// Shown, but with no part inside the window and the boxes that clip it.
bool IsOffscreen(const TControl& control);

}  // namespace fmx
