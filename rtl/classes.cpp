/*
 * Gives components an owner and a name. A component built with an owner is appended to that
 * owner's list. Its destructor first frees its own components, last first, then leaves its owner's
 * list, and the owner and its remaining components are told through Notification. A name must be
 * unique among its owner's components unless it is empty. TComponent registers itself under
 * "TComponent" during static initialisation.
 */
#include "rtl/classes.h"

#include <algorithm>

#include "rtl/class_registry.h"
#include "rtl/exception.h"

namespace rtl {

const TClassInfo* TObject::ClassInfo() const { return FindClassByType(typeid(*this)); }

std::string TObject::ClassName() const {
  const TClassInfo* info = ClassInfo();
  // Falls back to "TObject" when the dynamic type has no registered class.
  return info ? info->Name() : "TObject";
}

TComponent::TComponent(TComponent* owner) {
  if (owner) owner->InsertComponent(this);
}

TComponent::~TComponent() {
  DestroyComponents();
  if (FOwner) FOwner->RemoveComponent(this);
}

void TComponent::SetName(const std::string& name) {
  if (name == FName) return;
  // The check runs only under an owner, so empty names may repeat. A duplicate throws and leaves
  // FName unchanged.
  if (FOwner && !name.empty() && FOwner->FindComponent(name))
    throw EArgumentException("Un composant nommé " + name + " existe déjà");
  FName = name;
}

TComponent* TComponent::FindComponent(const std::string& name) const {
  if (name.empty()) return nullptr;
  for (TComponent* c : FComponents)
    if (c->FName == name) return c;
  return nullptr;
}

void TComponent::SetParentComponent(TComponent*) {}

void TComponent::DestroyComponents() {
  while (!FComponents.empty()) {
    TComponent* last = FComponents.back();
    // The loop ends only because the destructor calls RemoveComponent, which shrinks FComponents
    // each pass.
    delete last;  // its destructor removes it from FComponents
  }
}

void TComponent::Notification(TComponent*, bool) {}

void TComponent::InsertComponent(TComponent* component) {
  FComponents.push_back(component);
  component->FOwner = this;
}

void TComponent::RemoveComponent(TComponent* component) {
  auto it = std::find(FComponents.begin(), FComponents.end(), component);
  if (it == FComponents.end()) return;
  FComponents.erase(it);
  component->FOwner = nullptr;
  // The removed component is already out of FComponents, so it is never notified about itself. Its
  // former siblings are told first, then the owner.
  for (TComponent* c : FComponents) c->Notification(component, true);
  Notification(component, true);
}

}  // namespace rtl

namespace {
const bool registered = (rtl::TRegisterClass<rtl::TComponent>("TComponent", nullptr), true);
}
