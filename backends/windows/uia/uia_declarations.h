#pragma once
// The parts of UI Automation's provider side that mingw-w64's headers leave
// out: the Toggle and Invoke pattern interfaces, the control types, the
// events and the structure changes; and the few values of
// uiautomationcoreapi.h we use, whose declarations do not compile as C++
// (a parameter named "new"). Values and interface ids as Windows
// defines them; a later mingw that declares them has its own in the global
// namespace, ours stay in uia.

#include <windows.h>
#include <ole2.h>
#include <uiautomationclient.h>
#include <uiautomationcore.h>

namespace uia {

constexpr HRESULT ElementNotEnabled = static_cast<HRESULT>(0x80040200);
constexpr HRESULT ElementNotAvailable = static_cast<HRESULT>(0x80040201);
constexpr HRESULT NotSupported = static_cast<HRESULT>(0x80040204);
constexpr HRESULT InvalidOperation = static_cast<HRESULT>(0x80131509);
constexpr HRESULT Timeout = static_cast<HRESULT>(0x80131505);
constexpr int AppendRuntimeId = 3;
constexpr LONG RootObjectId = -25;

enum TToggleState { ToggleState_Off = 0, ToggleState_On = 1, ToggleState_Indeterminate = 2 };

enum TStructureChangeType {
  StructureChangeType_ChildAdded = 0,
  StructureChangeType_ChildRemoved = 1,
  StructureChangeType_ChildrenInvalidated = 2,
};

constexpr CONTROLTYPEID ButtonControlType = 50000;
constexpr CONTROLTYPEID CheckBoxControlType = 50002;
constexpr CONTROLTYPEID ImageControlType = 50006;
constexpr CONTROLTYPEID TextControlType = 50020;
constexpr CONTROLTYPEID CustomControlType = 50025;
constexpr CONTROLTYPEID GroupControlType = 50026;
constexpr CONTROLTYPEID WindowControlType = 50032;
constexpr CONTROLTYPEID PaneControlType = 50033;

constexpr EVENTID StructureChangedEvent = 20002;
constexpr EVENTID FocusChangedEvent = 20005;
constexpr EVENTID WindowOpenedEvent = 20016;

struct IToggleProvider : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Toggle() = 0;
  virtual HRESULT STDMETHODCALLTYPE get_ToggleState(TToggleState* state) = 0;
};

struct IInvokeProvider : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Invoke() = 0;
};

}  // namespace uia

__CRT_UUID_DECL(uia::IToggleProvider, 0x56d00bd0, 0xc4f4, 0x433c, 0xa8, 0x36, 0x1a, 0x52, 0xa5, 0x7e, 0x08, 0x92)
__CRT_UUID_DECL(uia::IInvokeProvider, 0x54fcb24b, 0xe18e, 0x47a2, 0xb4, 0xd3, 0xec, 0xcb, 0xe7, 0x75, 0x99, 0xa2)
