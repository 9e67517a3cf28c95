/*
 * Keeps the parent and child links of framework objects consistent on both sides. SetParent first
 * redirects to the new parent's children target. It then detaches the object from the old parent
 * and appends it last to the new one. Finally it notifies both parents and then the object itself.
 */
#include "fmx/fmx_object.h"

#include <algorithm>

#include "rtl/class_registry.h"

namespace fmx {

TFmxObject::TFmxObject(rtl::TComponent* owner) : rtl::TComponent(owner) {}

TFmxObject::~TFmxObject() {
  // Leaving the parent first takes this object out of its sibling list, so the parent keeps no
  // pointer to it.
  SetParent(nullptr);
  // Children are owned elsewhere; they simply lose their place.
  for (TFmxObject* child : FChildren) child->FParent = nullptr;
}

void TFmxObject::SetParent(TFmxObject* parent) {
  // The check against this lets a form's root control attach to the form itself instead of being
  // redirected to itself.
  if (parent && parent->ChildrenTarget() != this) parent = parent->ChildrenTarget();
  if (parent == FParent) return;
  if (FParent) {
    auto& siblings = FParent->FChildren;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    FParent->ChildrenChanged();
  }
  FParent = parent;
  if (FParent) {
    FParent->FChildren.push_back(this);
    FParent->ChildrenChanged();
  }
  ParentChanged();
}

void TFmxObject::SetParentComponent(rtl::TComponent* parent) { SetParent(dynamic_cast<TFmxObject*>(parent)); }

namespace {
const bool registered = (rtl::TRegisterClass<TFmxObject>("TFmxObject", "TComponent", false), true);
}

}  // namespace fmx
