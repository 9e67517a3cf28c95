/*
 * Looks up the UI Automation functions in the system folder's copy of uiautomationcore.dll, once
 * per process. LoadUiaCore keeps the outcome of the first attempt in a function-local static, so a
 * failed load is never tried again. Load publishes the filled table through an atomic only on
 * success, and LoadedUiaCore reads it without loading anything.
 */
#include "backends/windows/uia/uia_core.h"

#include <atomic>

namespace uia {

namespace {

template <class F>
void Find(HMODULE module, const char* name, F& function) {
  function = reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

std::atomic<const TUiaCore*> Loaded{nullptr};

const TUiaCore* Load() {
  HMODULE module = LoadLibraryExW(L"uiautomationcore.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (!module) return nullptr;
  static TUiaCore core;
  Find(module, "UiaReturnRawElementProvider", core.ReturnRawElementProvider);
  Find(module, "UiaHostProviderFromHwnd", core.HostProviderFromHwnd);
  Find(module, "UiaRaiseAutomationEvent", core.RaiseAutomationEvent);
  Find(module, "UiaRaiseAutomationPropertyChangedEvent", core.RaisePropertyChangedEvent);
  Find(module, "UiaRaiseStructureChangedEvent", core.RaiseStructureChangedEvent);
  Find(module, "UiaClientsAreListening", core.ClientsAreListening);
  Find(module, "UiaDisconnectProvider", core.DisconnectProvider);
  // Only these two are required; any other entry the library lacks stays null in the table.
  if (!core.ReturnRawElementProvider || !core.HostProviderFromHwnd) return nullptr;
  Loaded = &core;
  return &core;
}

}  // namespace

const TUiaCore* LoadUiaCore() {
  static const TUiaCore* core = Load();
  return core;
}

const TUiaCore* LoadedUiaCore() { return Loaded.load(); }

}  // namespace uia
