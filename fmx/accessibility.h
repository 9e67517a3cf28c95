#pragma once
// How assistive technology (a screen reader, a switch device) sees a window:
// a tree of accessible objects, each with a role, a name, a state, bounds and
// actions. Controls describe themselves; a platform bridge publishes the tree
// (AT-SPI on Linux, UI Automation on Windows) and listens to its root for the
// changes that every object announces through Notify.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fmx/types.h"

namespace fmx {

enum class TAccessibleRole {
  None,  // not exposed: its exposed descendants take its place
  Window,
  Dialog,  // a modal message box, an alert
  Group,   // a panel of related controls
  ScrollArea,
  Switch,
  Label,
  Image,
  Button,
};

struct TAccessibleState {
  bool Checkable = false;
  bool Checked = false;
  bool Focusable = false;
  bool Focused = false;
  bool Enabled = true;
  bool Visible = true;
  // Shown, but scrolled away or outside the window.
  bool Offscreen = false;
  bool operator==(const TAccessibleState&) const = default;
};

enum class TAccessibleAction {
  Toggle,  // a switch
  Press,   // a button
};

enum class TAccessibleEvent {
  StateChanged,     // checked, enabled, visible...
  NameChanged,      // a label's text, a caption
  FocusChanged,     // sent by the object that took the focus, or the root
  BoundsChanged,    // the object and its descendants moved or resized
  ChildrenChanged,  // exposed descendants came or went
  Opened,           // a dialog was shown
  Removed,          // the object is going away; never touch it afterwards
};

class TAccessible;

// The platform bridge of one window.
class IAccessibleListener {
public:
  virtual ~IAccessibleListener() = default;
  virtual void AccessibleEvent(TAccessible& source, TAccessibleEvent event) = 0;
};

class TAccessible {
public:
  virtual ~TAccessible() = default;

  virtual TAccessibleRole Role() const = 0;
  virtual std::string Name() const = 0;
  virtual TAccessibleState State() const = 0;
  // In the window's client coordinates (logical units).
  virtual TRectF Bounds() const = 0;
  // Exposed objects only, in reading order; the root's parent is nullptr.
  virtual TAccessible* Parent() const = 0;
  virtual std::vector<TAccessible*> Children() const = 0;
  // The object whose text names this one (a switch's row caption).
  virtual TAccessible* LabelledBy() const { return nullptr; }
  virtual std::vector<TAccessibleAction> Actions() const { return {}; }
  // Does an action offered by Actions(), as the matching user input would;
  // false when it is not offered or not possible now (disabled).
  virtual bool DoAction(TAccessibleAction) { return false; }

  // The one notification point: tells the listener of this object's root.
  void Notify(TAccessibleEvent event);
  // Only a root holds a listener.
  void SetListener(IAccessibleListener* listener) { FListener = listener; }
  bool Listened() const;

private:
  IAccessibleListener* FListener = nullptr;
};

// A plain accessible object whose description is set from outside: the parts
// of a window that are not controls (a message box's text and button).
class TAccessibleItem : public TAccessible {
public:
  TAccessibleItem(TAccessibleRole role, std::string name);

  TAccessibleRole Role() const override { return FRole; }
  std::string Name() const override { return FName; }
  TAccessibleState State() const override { return FState; }
  TRectF Bounds() const override { return FBounds; }
  TAccessible* Parent() const override { return FParent; }
  std::vector<TAccessible*> Children() const override;
  std::vector<TAccessibleAction> Actions() const override;
  bool DoAction(TAccessibleAction action) override;

  void SetName(const std::string& name);
  void SetState(const TAccessibleState& state);
  void SetBounds(const TRectF& bounds) { FBounds = bounds; }
  // Offers an action; run does it.
  void SetAction(TAccessibleAction action, std::function<void()> run);
  // Takes a child that this item owns.
  TAccessibleItem& Add(std::unique_ptr<TAccessibleItem> child);

private:
  TAccessibleRole FRole;
  std::string FName;
  TAccessibleState FState;
  TRectF FBounds;
  TAccessibleItem* FParent;
  std::vector<std::unique_ptr<TAccessibleItem>> FChildren;
  std::vector<std::pair<TAccessibleAction, std::function<void()>>> FActions;
};

const char* AccessibleRoleName(TAccessibleRole role);

}  // namespace fmx
