/*
 * Implements the capture device's state changes and the process-wide manager that gathers devices
 * from providers. A device moves to Capturing only when its start hook reports success, and back
 * to Stopped after its stop hook. The manager enumerates lazily through EnsureDevices on each
 * query and owns every device until a reset or process end.
 */
#include "media/capture_device.h"

#include "rtl/program.h"

namespace media {

namespace {
// The message ends without a full stop: the error dialog appends one.
constexpr const char* kNoTorchMessage = "Flash n'existe pas sur ce périphérique";
constexpr const char* kAccessRefusedMessage = "Accès à la caméra refusé";
}  // namespace

TCaptureDevice::TCaptureDevice(std::string uniqueId, std::string name, TDevicePosition position)
    : FUniqueID(std::move(uniqueId)), FName(std::move(name)), FPosition(position) {}

void TCaptureDevice::StartCapture() {
  if (IsCapturing()) return;
  if (DoStartCapture()) FState = TCaptureDeviceState::Capturing;
}

void TCaptureDevice::StopCapture() {
  if (!IsCapturing()) return;
  DoStopCapture();
  FState = TCaptureDeviceState::Stopped;
}

void TCaptureDevice::SetTorchMode(TTorchMode mode) {
  if (!HasTorch()) throw ECaptureDeviceException(AccessRefused() ? kAccessRefusedMessage : kNoTorchMessage);
  // The mode is recorded only after DoSetTorchMode returns, so a throw from either step leaves the
  // previous mode in place.
  DoSetTorchMode(mode);
  FTorchMode = mode;
}

TCaptureDeviceManager& TCaptureDeviceManager::Current() {
  static TCaptureDeviceManager manager;
  return manager;
}

TCaptureDeviceManager::~TCaptureDeviceManager() { ResetForTesting(); }

// A provider added once devices are known is not asked until a reset empties the device list.
void TCaptureDeviceManager::AddProvider(std::unique_ptr<ICaptureDeviceProvider> provider) {
  FProviders.push_back(std::move(provider));
}

// Null devices from a provider are dropped. If every provider returns none, the list stays empty
// and the next query asks again.
void TCaptureDeviceManager::EnsureDevices() {
  if (!FDevices.empty()) return;
  for (auto& provider : FProviders)
    for (auto& device : provider->Enumerate())
      if (device) FDevices.push_back(std::move(device));
}

int TCaptureDeviceManager::Count() {
  EnsureDevices();
  return static_cast<int>(FDevices.size());
}

TCaptureDevice* TCaptureDeviceManager::Devices(int index) {
  EnsureDevices();
  // at throws std::out_of_range for an index past the end. A negative index, cast to size_t,
  // becomes a huge value, so it is past the end too.
  return FDevices.at(static_cast<std::size_t>(index)).get();
}

TCaptureDevice* TCaptureDeviceManager::DefaultVideoCaptureDevice() {
  EnsureDevices();
  return FDevices.empty() ? nullptr : FDevices.front().get();
}

TCaptureDevice* TCaptureDeviceManager::TorchCaptureDevice() {
  EnsureDevices();
  // A lone device is not asked: asking may open it.
  if (FDevices.size() > 1)
    for (auto& device : FDevices)
      if (device->HasTorch()) return device.get();
  return DefaultVideoCaptureDevice();
}

TCaptureDevice* TCaptureDeviceManager::VideoCaptureDevice(TDevicePosition position) {
  EnsureDevices();
  for (auto& device : FDevices)
    if (device->Position() == position) return device.get();
  return nullptr;
}

void TCaptureDeviceManager::ResetForTesting() {
  // Last found first, as owners free what they own.
  while (!FDevices.empty()) FDevices.pop_back();
  FProviders.clear();
}

namespace {
const bool registered = rtl::AddProcessStateReset([] { TCaptureDeviceManager::Current().ResetForTesting(); });
}

}  // namespace media
