#pragma once
// Lists the machine's video capture devices through Media Foundation, in the
// order MFEnumDeviceSources gives: the first is the default camera. Where
// Media Foundation is missing (Windows "N" editions) or lists nothing (wine),
// there is no device.

#include <memory>
#include <vector>

#include "backends/windows/mediafoundation/mf_library.h"
#include "media/capture_device.h"

namespace media_foundation {

class TMfDeviceProvider : public media::ICaptureDeviceProvider {
public:
  using TLoader = const TMediaFoundation* (*)();
  explicit TMfDeviceProvider(TLoader load = LoadMediaFoundation) : FLoad(load) {}
  std::vector<std::unique_ptr<media::TCaptureDevice>> Enumerate() override;

private:
  TLoader FLoad;
};

// Adds the provider to the process's capture device manager; the
// application calls it once before its window is made.
void RegisterMediaFoundationCaptureDevices();

}  // namespace media_foundation
