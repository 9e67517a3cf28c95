#pragma once
// The UI Automation provider of one accessible object: what a screen reader
// asks of a switch, a label or the window. It reads everything from the
// portable object at the time of the call, through the bridge that made it.
// Once the object or the window is gone, the bridge disconnects it and
// every call answers UIA_E_ELEMENTNOTAVAILABLE; clients may keep it alive
// as long as they like and call or release it from any thread.

#include <atomic>
#include <functional>

#include "backends/windows/uia/uia_declarations.h"
#include "fmx/accessibility.h"

namespace uia {

class TUiaBridge;

class TUiaElement final : public IRawElementProviderSimple,
                          public IRawElementProviderFragment,
                          public IRawElementProviderFragmentRoot,
                          public IToggleProvider,
                          public IInvokeProvider {
public:
  // The first reference belongs to the caller; callWindow takes the calls
  // that come from other threads to this one.
  TUiaElement(TUiaBridge& bridge, fmx::TAccessible& object, int id, HWND callWindow);
  // What UI Automation asks while the window's thread may be waiting for it
  // (inside UiaReturnRawElementProvider) is answered without that thread:
  // what kind of provider this is, its id, its patterns and its host.
  TUiaElement(const TUiaElement&) = delete;
  TUiaElement& operator=(const TUiaElement&) = delete;

  // On the user-interface thread, when the object or the bridge goes.
  void Disconnect();
  fmx::TAccessible* Object() const { return FObject.load(); }
  IRawElementProviderSimple* Simple() { return this; }

  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;

  HRESULT STDMETHODCALLTYPE get_ProviderOptions(ProviderOptions* options) override;
  HRESULT STDMETHODCALLTYPE GetPatternProvider(PATTERNID pattern, IUnknown** provider) override;
  HRESULT STDMETHODCALLTYPE GetPropertyValue(PROPERTYID property, VARIANT* value) override;
  HRESULT STDMETHODCALLTYPE get_HostRawElementProvider(IRawElementProviderSimple** provider) override;

  HRESULT STDMETHODCALLTYPE Navigate(NavigateDirection direction, IRawElementProviderFragment** element) override;
  HRESULT STDMETHODCALLTYPE GetRuntimeId(SAFEARRAY** id) override;
  HRESULT STDMETHODCALLTYPE get_BoundingRectangle(UiaRect* rect) override;
  HRESULT STDMETHODCALLTYPE GetEmbeddedFragmentRoots(SAFEARRAY** roots) override;
  HRESULT STDMETHODCALLTYPE SetFocus() override;
  HRESULT STDMETHODCALLTYPE get_FragmentRoot(IRawElementProviderFragmentRoot** root) override;

  HRESULT STDMETHODCALLTYPE ElementProviderFromPoint(double x, double y,
                                                     IRawElementProviderFragment** element) override;
  HRESULT STDMETHODCALLTYPE GetFocus(IRawElementProviderFragment** element) override;

  HRESULT STDMETHODCALLTYPE Toggle() override;
  HRESULT STDMETHODCALLTYPE get_ToggleState(TToggleState* state) override;
  HRESULT STDMETHODCALLTYPE Invoke() override;

private:
  ~TUiaElement() = default;
  // Runs body on the window's thread, the only one the tree may be read
  // from, once it is known to be connected; no exception leaves it.
  HRESULT Call(const std::function<HRESULT()>& body);
  HRESULT Present() const;
  HRESULT Property(PROPERTYID property, VARIANT* value);
  HRESULT Act(fmx::TAccessibleAction action);

  std::atomic<ULONG> FReferences{1};
  // Written on the window's thread only; read elsewhere only to answer
  // whether the element is still there.
  std::atomic<TUiaBridge*> FBridge;
  std::atomic<fmx::TAccessible*> FObject;
  const int FId;
  const bool FIsRoot;
  const bool FToggles;
  const bool FInvokes;
  const HWND FWindow;
  HRESULT(WINAPI* const FHostProvider)(HWND, IRawElementProviderSimple**);
  const HWND FCallWindow;
  const DWORD FThread;
};

// The UI Automation control type of a role; a switch is a check box.
CONTROLTYPEID ControlTypeOf(fmx::TAccessibleRole role);

}  // namespace uia
