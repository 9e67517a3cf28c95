#pragma once
// Objects with names and ownership: an owner frees every component it owns,
// the most recently inserted first, so children go before their parents.

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace rtl {

class TClassInfo;

class TObject {
public:
  TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;
  virtual ~TObject() = default;

  // The registered class of this object's dynamic type, or nullptr.
  const TClassInfo* ClassInfo() const;
  std::string ClassName() const;
};

using TNotifyEvent = std::function<void(TObject* sender)>;

class TComponent : public TObject {
public:
  explicit TComponent(TComponent* owner);
  ~TComponent() override;

  const std::string& Name() const { return FName; }
  void SetName(const std::string& name);
  TComponent* Owner() const { return FOwner; }

  int ComponentCount() const { return static_cast<int>(FComponents.size()); }
  TComponent* Components(int index) const { return FComponents.at(static_cast<std::size_t>(index)); }
  TComponent* FindComponent(const std::string& name) const;

  // Called by the form-description reader: place this component under the
  // component it is nested in. Visual components make it their parent.
  virtual void SetParentComponent(TComponent* parent);
  // Called once the whole description holding this component is read.
  virtual void Loaded() {}
  bool IsLoading() const { return FLoading; }
  void SetLoading(bool loading) { FLoading = loading; }

  // Frees every owned component, last inserted first.
  void DestroyComponents();

protected:
  // Lets a component drop references to another that is being freed.
  virtual void Notification(TComponent* component, bool removing);

private:
  void InsertComponent(TComponent* component);
  void RemoveComponent(TComponent* component);

  std::string FName;
  TComponent* FOwner = nullptr;
  std::vector<TComponent*> FComponents;
  bool FLoading = false;
};

}  // namespace rtl
