/*
 * Implements root-routed notification for accessible objects, plus a plain accessible item that is
 * described from outside. Notify climbs Parent links to the topmost object and hands the event to
 * that root's listener, so only a root needs SetListener. An object not yet attached to a listened
 * tree notifies nobody. TAccessibleItem owns its children through Add, which links each child back
 * to its parent. It keeps its actions as ordered pairs of action and callback.
 */
#include "fmx/accessibility.h"

#include <algorithm>

namespace fmx {

namespace {

// Follows Parent until it returns nullptr; an object with no parent is its own root.
const TAccessible& RootOf(const TAccessible& object) {
  const TAccessible* a = &object;
  while (const TAccessible* p = a->Parent()) a = p;
  return *a;
}

}  // namespace

void TAccessible::Notify(TAccessibleEvent event) {
  // The event names this object as its source, not the root.
  if (IAccessibleListener* listener = RootOf(*this).FListener) listener->AccessibleEvent(*this, event);
}

bool TAccessible::Listened() const { return RootOf(*this).FListener != nullptr; }

TAccessibleItem::TAccessibleItem(TAccessibleRole role, std::string name) : FRole(role), FName(std::move(name)), FParent(nullptr) {}

std::vector<TAccessible*> TAccessibleItem::Children() const {
  std::vector<TAccessible*> children;
  for (const auto& c : FChildren) children.push_back(c.get());
  return children;
}

std::vector<TAccessibleAction> TAccessibleItem::Actions() const {
  std::vector<TAccessibleAction> actions;
  for (const auto& [action, run] : FActions) actions.push_back(action);
  return actions;
}

bool TAccessibleItem::DoAction(TAccessibleAction action) {
  // A disabled item refuses even an action it offers, and the callback does not run.
  if (!FState.Enabled) return false;
  for (const auto& [offered, run] : FActions) {
    if (offered != action) continue;
    run();
    return true;
  }
  return false;
}

void TAccessibleItem::SetName(const std::string& name) {
  if (name == FName) return;
  FName = name;
  Notify(TAccessibleEvent::NameChanged);
}

void TAccessibleItem::SetState(const TAccessibleState& state) {
  if (state == FState) return;
  // Only gaining the focus counts: losing it sends StateChanged alone, and FocusChanged always
  // comes after StateChanged.
  const bool focused = state.Focused && !FState.Focused;
  FState = state;
  Notify(TAccessibleEvent::StateChanged);
  if (focused) Notify(TAccessibleEvent::FocusChanged);
}

void TAccessibleItem::SetAction(TAccessibleAction action, std::function<void()> run) {
  // Erasing any earlier entry for the same action keeps one callback per action; the replacement
  // moves to the end of the Actions order.
  FActions.erase(std::remove_if(FActions.begin(), FActions.end(), [action](const auto& a) { return a.first == action; }),
                 FActions.end());
  FActions.emplace_back(action, std::move(run));
}

TAccessibleItem& TAccessibleItem::Add(std::unique_ptr<TAccessibleItem> child) {
  // Linked and stored before ChildrenChanged, so a listener reading the tree during the event
  // finds the child with its parent set.
  child->FParent = this;
  FChildren.push_back(std::move(child));
  Notify(TAccessibleEvent::ChildrenChanged);
  return *FChildren.back();
}

const char* AccessibleRoleName(TAccessibleRole role) {
  switch (role) {
    case TAccessibleRole::None: return "none";
    case TAccessibleRole::Window: return "window";
    case TAccessibleRole::Dialog: return "dialog";
    case TAccessibleRole::Group: return "group";
    case TAccessibleRole::ScrollArea: return "scroll area";
    case TAccessibleRole::Switch: return "switch";
    case TAccessibleRole::Label: return "label";
    case TAccessibleRole::Image: return "image";
    case TAccessibleRole::Button: return "button";
  }
  // Reached only for a value outside the listed roles.
  return "?";
}

}  // namespace fmx
