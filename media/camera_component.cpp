/*
 * Registers the camera component and its two enumerations with the class registry during static
 * initialisation, and builds the component on top of the capture device manager. The component
 * caches the device it finds for its Kind in FDevice. Device() fills that cache, Active reads it
 * without filling it, and SetKind empties it so that the next lookup uses the new kind.
 */
#include "media/camera_component.h"

#include "rtl/class_registry.h"

namespace media {

namespace {
// The comma expression runs the three registrations in order while the file's statics are
// initialised; the bool only gives them a variable to initialise.
const bool registered =
    (rtl::RegisterEnum<TTorchMode>(
         {{"ModeOff", TTorchMode::ModeOff}, {"ModeOn", TTorchMode::ModeOn}, {"ModeAuto", TTorchMode::ModeAuto}}),
     rtl::RegisterEnum<TCameraKind>({{"Default", TCameraKind::Default},
                                     {"FrontCamera", TCameraKind::FrontCamera},
                                     {"BackCamera", TCameraKind::BackCamera}}),
     rtl::TRegisterClass<TCameraComponent>("TCameraComponent", "TComponent")
         .Property("Kind", &TCameraComponent::SetKind)
         .Property("TorchMode", &TCameraComponent::SetTorchMode)
         .Property("Active", &TCameraComponent::SetActive),
     true);
}  // namespace

TCameraComponent::TCameraComponent(rtl::TComponent* owner) : rtl::TComponent(owner) {}

TCaptureDevice* TCameraComponent::Device() const {
  // Only a found device is kept: the manager owns it to the end, and a
  // machine without one may get one before the next look.
  if (FDevice) return FDevice;
  auto& manager = TCaptureDeviceManager::Current();
  switch (FKind) {
    case TCameraKind::Default: FDevice = manager.TorchCaptureDevice(); break;
    case TCameraKind::FrontCamera: FDevice = manager.VideoCaptureDevice(TDevicePosition::Front); break;
    case TCameraKind::BackCamera: FDevice = manager.VideoCaptureDevice(TDevicePosition::Back); break;
  }
  return FDevice;
}

// Reads only the cache, so asking whether the camera is active never enumerates devices; before
// any lookup it answers false.
bool TCameraComponent::Active() const { return FDevice && FDevice->IsCapturing(); }

void TCameraComponent::SetActive(bool active) {
  if (active == Active()) return;
  TCaptureDevice* device = Device();
  if (!device) return;
  if (active)
    device->StartCapture();
  else
    device->StopCapture();
}

void TCameraComponent::SetKind(TCameraKind kind) {
  if (kind == FKind) return;
  // For example, an active front camera switched to BackCamera is stopped and the cache is
  // cleared. SetActive then looks up the back device and starts it; with no back device, the
  // capture stays stopped.
  const bool wasActive = Active();
  if (wasActive) FDevice->StopCapture();
  FKind = kind;
  FDevice = nullptr;
  if (wasActive) SetActive(true);
}

bool TCameraComponent::HasTorch() const {
  TCaptureDevice* device = Device();
  return device && device->HasTorch();
}

TTorchMode TCameraComponent::TorchMode() const {
  TCaptureDevice* device = Device();
  return device ? device->TorchMode() : TTorchMode::ModeOff;
}

void TCameraComponent::SetTorchMode(TTorchMode mode) {
  if (TCaptureDevice* device = Device()) device->SetTorchMode(mode);
}

}  // namespace media
