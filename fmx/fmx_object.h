#pragma once
// Framework objects with a parent and children. The owner (the form) frees
// objects; the parent only places them. Children keep their creation order,
// which is also their painting order (the first is at the bottom).

#include <vector>

#include "rtl/classes.h"

namespace fmx {

class TFmxObject : public rtl::TComponent {
public:
  explicit TFmxObject(rtl::TComponent* owner);
  ~TFmxObject() override;

  TFmxObject* Parent() const { return FParent; }
  void SetParent(TFmxObject* parent);
  const std::vector<TFmxObject*>& Children() const { return FChildren; }

  void SetParentComponent(rtl::TComponent* parent) override;

protected:
  // Where the children given to this object go: itself, or for a form the
  // control that holds its content.
  virtual TFmxObject* ChildrenTarget() { return this; }
  virtual void ChildrenChanged() {}
  virtual void ParentChanged() {}

private:
  TFmxObject* FParent = nullptr;
  std::vector<TFmxObject*> FChildren;
};

}  // namespace fmx
