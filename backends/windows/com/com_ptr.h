#pragma once
// An owning reference to a COM object: releases it when it goes, adds a
// reference when copied. The one smart pointer of the Windows backends, the
// drawing's as the sensor and camera adapters'.

#include <unknwn.h>

#include <cstddef>
#include <utility>

namespace wincom {

template <class T>
class TComPtr {
public:
  TComPtr() = default;
  TComPtr(std::nullptr_t) {}
  // Takes over a reference that the caller already holds.
  static TComPtr Attach(T* object) {
    TComPtr p;
    p.FObject = object;
    return p;
  }
  // Adds a reference of its own.
  static TComPtr Share(T* object) {
    if (object) object->AddRef();
    return Attach(object);
  }
  TComPtr(const TComPtr& other) : FObject(other.FObject) {
    if (FObject) FObject->AddRef();
  }
  TComPtr(TComPtr&& other) noexcept : FObject(std::exchange(other.FObject, nullptr)) {}
  TComPtr& operator=(TComPtr other) noexcept {
    std::swap(FObject, other.FObject);
    return *this;
  }
  ~TComPtr() { Reset(); }

  void Reset() {
    if (T* object = std::exchange(FObject, nullptr)) object->Release();
  }
  T* Get() const { return FObject; }
  T* operator->() const { return FObject; }
  explicit operator bool() const { return FObject != nullptr; }
  // For out-parameters: releases what is held and hands out the slot.
  T** Put() {
    Reset();
    return &FObject;
  }

  // The same object through another interface; empty when it has none.
  template <class U>
  TComPtr<U> As() const {
    TComPtr<U> result;
    if (FObject) FObject->QueryInterface(__uuidof(U), reinterpret_cast<void**>(result.Put()));
    return result;
  }

private:
  T* FObject = nullptr;
};

}  // namespace wincom
