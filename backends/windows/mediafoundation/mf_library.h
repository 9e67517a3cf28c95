#pragma once
// Media Foundation, loaded when the camera is first wanted. Windows "N"
// editions come without it until the user adds it: linking its DLLs would
// keep the program from starting there, so the functions are looked up at
// run time, and without them the machine simply has no camera.

#include <windows.h>
#include <mfidl.h>
#include <mfreadwrite.h>

namespace media_foundation {

struct TMediaFoundation {
  HRESULT(WINAPI* CreateAttributes)(IMFAttributes** attributes, UINT32 initialSize) = nullptr;
  HRESULT(WINAPI* EnumDeviceSources)(IMFAttributes* attributes, IMFActivate*** sources, UINT32* count) = nullptr;
  HRESULT(WINAPI* CreateSourceReaderFromMediaSource)(IMFMediaSource* source, IMFAttributes* attributes,
                                                     IMFSourceReader** reader) = nullptr;
};

// The functions of a started Media Foundation, or nullptr where it is
// missing or does not start. Loaded and started once; never unloaded, as
// devices live to the end of the process.
const TMediaFoundation* LoadMediaFoundation();

}  // namespace media_foundation
