/*
 * Implements the COM provider for one accessible object. Methods that read the tree pass their
 * body to Call, which sends it to the window's thread through RunOnWindowThread and runs it only
 * while the bridge and object pointers are still set. Methods UI Automation may ask while that
 * thread is waiting (options, patterns, runtime id, host, embedded roots) check only the atomic
 * object pointer through Present. Neighbouring elements come from the bridge's ElementOf and are
 * handed out by Hand with a reference added. Toggle and Invoke only queue the action with the
 * bridge.
 */
#include "backends/windows/uia/uia_element.h"

#include <algorithm>
#include <new>
#include <string>

#include "backends/windows/uia/uia_bridge.h"
#include "backends/windows/uia/uia_calls.h"
#include "backends/windows/uia/uia_text.h"

namespace uia {

namespace {

using fmx::TAccessible;
using fmx::TAccessibleAction;
using fmx::TAccessibleRole;

// No exception may leave a COM call: the caller is another process's code.
template <class F>
HRESULT Guarded(F&& body) {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    // An allocation failure, such as while building a string, gets its own code; any other
    // exception becomes E_FAIL.
    return E_OUTOFMEMORY;
  } catch (...) {
    return E_FAIL;
  }
}

void SetBool(VARIANT* value, bool b) {
  value->vt = VT_BOOL;
  value->boolVal = b ? VARIANT_TRUE : VARIANT_FALSE;
}

void SetInt(VARIANT* value, int i) {
  value->vt = VT_I4;
  value->lVal = i;
}

// On allocation failure the VARIANT is left as the caller initialised it, and the call reports
// E_OUTOFMEMORY.
HRESULT SetText(VARIANT* value, const std::string& text) {
  BSTR b = NewBstr(text);
  if (!b) return E_OUTOFMEMORY;
  value->vt = VT_BSTR;
  value->bstrVal = b;
  return S_OK;
}

// Builds the two-element id for a fragment: AppendRuntimeId first, then the element's own number,
// so id 7 gives {AppendRuntimeId, 7}; the caller owns the array once it is stored.
HRESULT NewRuntimeId(int own, SAFEARRAY** id) {
  SAFEARRAY* array = SafeArrayCreateVector(VT_I4, 0, 2);
  if (!array) return E_OUTOFMEMORY;
  LONG index = 0;
  int append = AppendRuntimeId;
  SafeArrayPutElement(array, &index, &append);
  index = 1;
  SafeArrayPutElement(array, &index, &own);
  *id = array;
  return S_OK;
}

// Stores the element, or null, with one reference added for the caller, and answers S_OK either
// way, so a missing neighbour is an empty result rather than an error.
template <class I>
HRESULT Hand(TUiaElement* element, I** out) {
  *out = element;
  if (element) element->AddRef();
  return S_OK;
}

}  // namespace

CONTROLTYPEID ControlTypeOf(TAccessibleRole role) {
  switch (role) {
    case TAccessibleRole::Window: case TAccessibleRole::Dialog: return WindowControlType;
    case TAccessibleRole::Group: return GroupControlType;
    case TAccessibleRole::ScrollArea: return PaneControlType;
    // Narrator and NVDA read a check box's name then "checked" or "not
    // checked", and Space toggles it in their browse modes; a button with
    // the toggle pattern reads as a pressed button, which an on/off switch
    // is not. GTK publishes the same switch as a check box on Linux.
    case TAccessibleRole::Switch: return CheckBoxControlType;
    case TAccessibleRole::Label: return TextControlType;
    case TAccessibleRole::Image: return ImageControlType;
    case TAccessibleRole::Button: return ButtonControlType;
    case TAccessibleRole::None: break;
  }
  // Roles not listed, including None, are published as custom controls.
  return CustomControlType;
}

namespace {

bool Offered(const TAccessible& object, TAccessibleAction action) {
  const auto actions = object.Actions();
  return std::find(actions.begin(), actions.end(), action) != actions.end();
}

}  // namespace

// Captures everything that calls off the window's thread may need: whether this is the root, the
// pattern flags from the object's actions at this moment, the window, the host-provider function,
// and the constructing thread, which Call then forwards to. The pattern flags never change
// afterwards.
TUiaElement::TUiaElement(TUiaBridge& bridge, TAccessible& object, int id, HWND callWindow)
    : FBridge(&bridge),
      FObject(&object),
      FId(id),
      FIsRoot(&object == &bridge.Root()),
      FToggles(Offered(object, TAccessibleAction::Toggle)),
      FInvokes(Offered(object, TAccessibleAction::Press)),
      FWindow(bridge.Window()),
      FHostProvider(bridge.Core().HostProviderFromHwnd),
      FCallWindow(callWindow),
      FThread(GetCurrentThreadId()) {}

// Clearing both pointers makes Present and Call answer ElementNotAvailable from now on; the
// element itself lives until clients release their references.
void TUiaElement::Disconnect() {
  FBridge = nullptr;
  FObject = nullptr;
}

ULONG STDMETHODCALLTYPE TUiaElement::AddRef() { return ++FReferences; }

// The count is atomic because clients add and release references from any thread; the destructor
// is private, so reaching zero here is the only way the element ends.
ULONG STDMETHODCALLTYPE TUiaElement::Release() {
  const ULONG left = --FReferences;
  if (left == 0) delete this;
  return left;
}

// The fragment-root interface is offered only by the root, toggle and invoke only when the flags
// from construction allow them; each success adds a reference.
HRESULT STDMETHODCALLTYPE TUiaElement::QueryInterface(REFIID iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (iid == __uuidof(IUnknown) || iid == __uuidof(IRawElementProviderSimple))
    *object = static_cast<IRawElementProviderSimple*>(this);
  else if (iid == __uuidof(IRawElementProviderFragment))
    *object = static_cast<IRawElementProviderFragment*>(this);
  else if (iid == __uuidof(IRawElementProviderFragmentRoot) && FIsRoot)
    *object = static_cast<IRawElementProviderFragmentRoot*>(this);
  else if (iid == __uuidof(IToggleProvider) && FToggles)
    *object = static_cast<IToggleProvider*>(this);
  else if (iid == __uuidof(IInvokeProvider) && FInvokes)
    *object = static_cast<IInvokeProvider*>(this);
  else
    return E_NOINTERFACE;
  AddRef();
  return S_OK;
}

// The connection check and the body run on the same thread as Disconnect, so no disconnect can
// come between them. The body's captures are references; the caller waits until the body has run
// or was abandoned before starting.
HRESULT TUiaElement::Call(const std::function<HRESULT()>& body) {
  return RunOnWindowThread(FCallWindow, FThread, [&] {
    if (!FBridge || !FObject) return ElementNotAvailable;
    return Guarded(body);
  });
}

// Reads only the atomic pointer, so any thread gets an answer without waiting for the window's
// thread.
HRESULT TUiaElement::Present() const { return FObject.load() ? S_OK : ElementNotAvailable; }

HRESULT STDMETHODCALLTYPE TUiaElement::get_ProviderOptions(ProviderOptions* options) {
  if (!options) return E_POINTER;
  *options = ProviderOptions_ServerSideProvider;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE TUiaElement::GetPatternProvider(PATTERNID pattern, IUnknown** provider) {
  if (!provider) return E_POINTER;
  *provider = nullptr;
  if (HRESULT hr = Present(); FAILED(hr)) return hr;
  // An unsupported pattern answers S_OK with a null provider, not an error.
  if (pattern == UIA_TogglePatternId && FToggles)
    *provider = static_cast<IToggleProvider*>(this);
  else if (pattern == UIA_InvokePatternId && FInvokes)
    *provider = static_cast<IInvokeProvider*>(this);
  if (*provider) AddRef();
  return S_OK;
}

HRESULT STDMETHODCALLTYPE TUiaElement::GetPropertyValue(PROPERTYID property, VARIANT* value) {
  if (!value) return E_POINTER;
  // Initialised first, so a property no case fills returns S_OK with an empty VARIANT.
  VariantInit(value);
  return Call([&] { return Property(property, value); });
}

HRESULT TUiaElement::Property(PROPERTYID property, VARIANT* value) {
  TAccessible& object = *FObject.load();
  // One snapshot of the state serves every case in this call.
  const fmx::TAccessibleState state = object.State();
  switch (property) {
    case UIA_ControlTypePropertyId: SetInt(value, ControlTypeOf(object.Role())); break;
    case UIA_NamePropertyId: return SetText(value, object.Name());
    case UIA_IsDialogPropertyId: SetBool(value, object.Role() == TAccessibleRole::Dialog); break;
    case UIA_IsEnabledPropertyId: SetBool(value, state.Enabled); break;
    case UIA_IsKeyboardFocusablePropertyId: SetBool(value, state.Focusable); break;
    case UIA_HasKeyboardFocusPropertyId:
      // The window's own focus comes from its host provider.
      if (!FIsRoot) SetBool(value, state.Focused && ::GetFocus() == FBridge.load()->Window());
      break;
    case UIA_IsOffscreenPropertyId:
      // A hidden object reads as offscreen too; the root leaves this to its host provider.
      if (!FIsRoot) SetBool(value, state.Offscreen || !state.Visible);
      break;
    case UIA_IsControlElementPropertyId:
    case UIA_IsContentElementPropertyId: SetBool(value, true); break;
    case UIA_ToggleToggleStatePropertyId:
      // Without the toggle pattern the value stays empty.
      if (FToggles) SetInt(value, state.Checked ? ToggleState_On : ToggleState_Off);
      break;
    case UIA_IsTogglePatternAvailablePropertyId: SetBool(value, FToggles); break;
    case UIA_IsInvokePatternAvailablePropertyId: SetBool(value, FInvokes); break;
    case UIA_LabeledByPropertyId:
      if (TAccessible* label = object.LabelledBy()) {
        // Filled only when the bridge yields an element for the label; the added reference belongs
        // to the VARIANT, which the client clears.
        if (TUiaElement* element = FBridge.load()->ElementOf(*label)) {
          value->vt = VT_UNKNOWN;
          value->punkVal = element->Simple();
          value->punkVal->AddRef();
        }
      }
      break;
    case UIA_FrameworkIdPropertyId: return SetText(value, "Veloria");
    default: break;
  }
  return S_OK;
}

HRESULT STDMETHODCALLTYPE TUiaElement::get_HostRawElementProvider(IRawElementProviderSimple** provider) {
  if (!provider) return E_POINTER;
  *provider = nullptr;
  // The window's own provider gives the root its frame, process and focus.
  if (HRESULT hr = Present(); FAILED(hr)) return hr;
  // A child answers S_OK with no host provider.
  return FIsRoot ? FHostProvider(FWindow, provider) : S_OK;
}

HRESULT STDMETHODCALLTYPE TUiaElement::Navigate(NavigateDirection direction, IRawElementProviderFragment** element) {
  if (!element) return E_POINTER;
  *element = nullptr;
  return Call([&] {
    TAccessible* target = nullptr;
    switch (direction) {
      case NavigateDirection_Parent:
        target = FBridge.load()->ParentOf(*FObject.load());
        break;
      case NavigateDirection_NextSibling:
      case NavigateDirection_PreviousSibling:
        // Siblings come from the parent's shown children, so hidden ones are skipped: with shown
        // children [a, b, c], NextSibling of b is c and of c is nothing.
        if (TAccessible* parent = FBridge.load()->ParentOf(*FObject.load())) {
          const auto siblings = FBridge.load()->ShownChildren(*parent);
          auto it = std::find(siblings.begin(), siblings.end(), FObject.load());
          // An object no longer among its parent's shown children has no siblings.
          if (it == siblings.end()) break;
          if (direction == NavigateDirection_NextSibling && it + 1 != siblings.end()) target = *(it + 1);
          if (direction == NavigateDirection_PreviousSibling && it != siblings.begin()) target = *(it - 1);
        }
        break;
      case NavigateDirection_FirstChild:
      case NavigateDirection_LastChild: {
        const auto children = FBridge.load()->ShownChildren(*FObject.load());
        if (!children.empty()) target = direction == NavigateDirection_FirstChild ? children.front() : children.back();
        break;
      }
    }
    return Hand(target ? FBridge.load()->ElementOf(*target) : nullptr, element);
  });
}

HRESULT STDMETHODCALLTYPE TUiaElement::GetRuntimeId(SAFEARRAY** id) {
  if (!id) return E_POINTER;
  *id = nullptr;
  // The root's comes from its window.
  if (HRESULT hr = Present(); FAILED(hr)) return hr;
  // The root answers S_OK with no array.
  return FIsRoot ? S_OK : NewRuntimeId(FId, id);
}

HRESULT STDMETHODCALLTYPE TUiaElement::get_BoundingRectangle(UiaRect* rect) {
  if (!rect) return E_POINTER;
  *rect = UiaRect{};
  return Call([&] {
    // The root's is its window's, from the host provider.
    if (FIsRoot) return S_OK;
    const fmx::TAccessibleState state = FObject.load()->State();
    // Bounds are logical; ScreenRect converts them with the bridge's scale.
    if (state.Visible && !state.Offscreen) *rect = FBridge.load()->ScreenRect(FObject.load()->Bounds());
    return S_OK;
  });
}

HRESULT STDMETHODCALLTYPE TUiaElement::GetEmbeddedFragmentRoots(SAFEARRAY** roots) {
  if (!roots) return E_POINTER;
  *roots = nullptr;
  // No embedded roots: S_OK with a null array while the element is present.
  return Present();
}

// The framework moves its focus only through the user's own keys and
// clicks; a screen reader asking for it on another object is refused rather
// than told it happened.
HRESULT STDMETHODCALLTYPE TUiaElement::SetFocus() {
  return Call([&] {
    // For a child, only the object that already has focus succeeds, and nothing changes; the root
    // puts keyboard focus on its window.
    if (!FIsRoot) return FObject.load()->State().Focused ? S_OK : NotSupported;
    ::SetFocus(FBridge.load()->Window());
    return S_OK;
  });
}

HRESULT STDMETHODCALLTYPE TUiaElement::get_FragmentRoot(IRawElementProviderFragmentRoot** root) {
  if (!root) return E_POINTER;
  *root = nullptr;
  // Every element names the root's element, made on first use; it comes back null once the bridge
  // no longer has the root.
  return Call([&] { return Hand(FBridge.load()->ElementOf(FBridge.load()->Root()), root); });
}

HRESULT STDMETHODCALLTYPE TUiaElement::ElementProviderFromPoint(double x, double y,
                                                                IRawElementProviderFragment** element) {
  if (!element) return E_POINTER;
  *element = nullptr;
  return Call([&] {
    const fmx::TPointF p = FBridge.load()->LogicalPoint(x, y);
    // Walks down from this element, which is returned even if the point lies outside it: at each
    // level the last shown, on-screen child containing the point becomes the candidate, until none
    // does. A point inside a button in a group yields the group, then the button.
    TAccessible* found = FObject;
    for (bool deeper = true; deeper;) {
      deeper = false;
      const auto children = FBridge.load()->ShownChildren(*found);
      // The one drawn last lies on top.
      for (auto it = children.rbegin(); it != children.rend(); ++it)
        if (!(*it)->State().Offscreen && (*it)->Bounds().Contains(p)) {
          found = *it;
          deeper = true;
          break;
        }
    }
    return Hand(FBridge.load()->ElementOf(*found), element);
  });
}

HRESULT STDMETHODCALLTYPE TUiaElement::GetFocus(IRawElementProviderFragment** element) {
  if (!element) return E_POINTER;
  *element = nullptr;
  return Call([&] {
    // With nothing focused the answer is S_OK and null.
    TAccessible* focused = FBridge.load()->FocusedObject();
    return Hand(focused ? FBridge.load()->ElementOf(*focused) : nullptr, element);
  });
}

HRESULT TUiaElement::Act(TAccessibleAction action) {
  return Call([&] {
    // An action the element's patterns lack answers InvalidOperation; a disabled object answers
    // ElementNotEnabled.
    if (!(action == TAccessibleAction::Toggle ? FToggles : FInvokes)) return InvalidOperation;
    if (!FObject.load()->State().Enabled) return ElementNotEnabled;
    // Only queued, so the reply reaches the client before the action's handler runs.
    FBridge.load()->RequestAction(*FObject, action);
    return S_OK;
  });
}

HRESULT STDMETHODCALLTYPE TUiaElement::Toggle() { return Act(TAccessibleAction::Toggle); }

HRESULT STDMETHODCALLTYPE TUiaElement::get_ToggleState(TToggleState* state) {
  if (!state) return E_POINTER;
  *state = ToggleState_Off;
  return Call([&] {
    *state = FObject.load()->State().Checked ? ToggleState_On : ToggleState_Off;
    return S_OK;
  });
}

// Invoke is the framework's Press action.
HRESULT STDMETHODCALLTYPE TUiaElement::Invoke() { return Act(TAccessibleAction::Press); }

}  // namespace uia
