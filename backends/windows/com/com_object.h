#pragma once
// The IUnknown part of the COM objects we implement ourselves (event sinks,
// and the fakes of the tests): a reference count that any thread may change,
// and QueryInterface over the listed interfaces. Create with new; the first
// reference belongs to the creator.

#include <unknwn.h>

#include <atomic>

namespace wincom {

template <class First, class... Rest>
class TComObject : public First, public Rest... {
public:
  TComObject(const TComObject&) = delete;
  TComObject& operator=(const TComObject&) = delete;

  ULONG STDMETHODCALLTYPE AddRef() override { return ++FReferences; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --FReferences;
    if (left == 0) delete this;
    return left;
  }
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (iid == __uuidof(IUnknown))
      *object = static_cast<IUnknown*>(static_cast<First*>(this));
    else if (!Find<First, Rest...>(iid, object) && !QueryBase(iid, object))
      return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }

protected:
  TComObject() = default;
  virtual ~TComObject() = default;
  // For an interface that derives from a listed one (ILocationReport under
  // ILatLongReport): set *object and return true.
  virtual bool QueryBase(REFIID, void**) { return false; }

private:
  template <class I, class... More>
  bool Find(REFIID iid, void** object) {
    if (iid == __uuidof(I)) {
      *object = static_cast<I*>(this);
      return true;
    }
    if constexpr (sizeof...(More) > 0)
      return Find<More...>(iid, object);
    else
      return false;
  }

  std::atomic<ULONG> FReferences{1};
};

}  // namespace wincom
