#pragma once
// The functions of uiautomationcore.dll that the bridge calls, looked up at
// run time: the program must start where the library is missing (Windows
// Server Core, wine prefixes without it). The tests hand the bridge a table
// of their own to see the events raised.

#include "backends/windows/uia/uia_declarations.h"

namespace uia {

struct TUiaCore {
  LRESULT(WINAPI* ReturnRawElementProvider)(HWND, WPARAM, LPARAM, IRawElementProviderSimple*) = nullptr;
  HRESULT(WINAPI* HostProviderFromHwnd)(HWND, IRawElementProviderSimple**) = nullptr;
  HRESULT(WINAPI* RaiseAutomationEvent)(IRawElementProviderSimple*, EVENTID) = nullptr;
  HRESULT(WINAPI* RaisePropertyChangedEvent)(IRawElementProviderSimple*, PROPERTYID, VARIANT, VARIANT) = nullptr;
  HRESULT(WINAPI* RaiseStructureChangedEvent)(IRawElementProviderSimple*, TStructureChangeType, int*, int) = nullptr;
  BOOL(WINAPI* ClientsAreListening)() = nullptr;
  // Windows 8 and later: lets clients holding our providers know they died.
  HRESULT(WINAPI* DisconnectProvider)(IRawElementProviderSimple*) = nullptr;
};

// Loads the library from the system folder on the first call; nullptr when
// it or one of the functions the bridge cannot do without is missing.
const TUiaCore* LoadUiaCore();
// What LoadUiaCore has found so far, without loading anything: nullptr
// until a client has asked a window for its provider.
const TUiaCore* LoadedUiaCore();

}  // namespace uia
