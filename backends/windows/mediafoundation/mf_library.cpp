/*
 * Resolves the Media Foundation entry points from the system folder at run time and starts the
 * platform in lite mode, so a machine without these DLLs gets nullptr instead of a program that
 * fails to start. Load fills one static table, and LoadMediaFoundation runs it once through a
 * function-local static, giving every caller the same answer.
 */
#include "backends/windows/mediafoundation/mf_library.h"

#include <mfapi.h>

namespace media_foundation {

namespace {

template <class F>
bool Find(HMODULE module, const char* name, F& function) {
  // A DLL that did not load leaves a null handle, so one chained condition covers a missing DLL
  // and a missing export alike.
  if (!module) return false;
  function = reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
  return function != nullptr;
}

const TMediaFoundation* Load() {
  // Looked up in the system folder only, never beside the executable.
  const DWORD flags = LOAD_LIBRARY_SEARCH_SYSTEM32;
  HMODULE platform = LoadLibraryExW(L"mfplat.dll", nullptr, flags);
  HMODULE mf = LoadLibraryExW(L"mf.dll", nullptr, flags);
  HMODULE readwrite = LoadLibraryExW(L"mfreadwrite.dll", nullptr, flags);
  static TMediaFoundation functions;
  HRESULT(WINAPI * startup)(ULONG, DWORD) = nullptr;
  if (!Find(platform, "MFStartup", startup) || !Find(platform, "MFCreateAttributes", functions.CreateAttributes) ||
      !Find(mf, "MFEnumDeviceSources", functions.EnumDeviceSources) ||
      !Find(readwrite, "MFCreateSourceReaderFromMediaSource", functions.CreateSourceReaderFromMediaSource))
    return nullptr;
  if (FAILED(startup(MF_VERSION, MFSTARTUP_LITE))) return nullptr;
  return &functions;
}

}  // namespace

const TMediaFoundation* LoadMediaFoundation() {
  static const TMediaFoundation* loaded = Load();
  return loaded;
}

}  // namespace media_foundation
