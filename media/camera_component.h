#pragma once
// The camera component that a form holds. It works on the capture device
// that its Kind names, taken from the device manager when first needed; with
// no such device every operation does nothing. Kind Default is the first
// device that offers a torch, or the system's first device when none does.

#include "media/capture_device.h"
#include "rtl/classes.h"

namespace media {

enum class TCameraKind { Default, FrontCamera, BackCamera };

class TCameraComponent : public rtl::TComponent {
public:
  explicit TCameraComponent(rtl::TComponent* owner);
  // Leaves the device as it is: the lamp and a running capture are the
  // device's until the manager destroys it at process end.
  ~TCameraComponent() override = default;

  // Whether the device captures. A capture that cannot start leaves it
  // False, so setting True again tries again.
  bool Active() const;
  // Assigning the value Active already has does nothing.
  void SetActive(bool active);

  TCameraKind Kind() const { return FKind; }
  // Moves an active capture over to the device of the new kind.
  void SetKind(TCameraKind kind);

  // False with no device.
  bool HasTorch() const;
  TTorchMode TorchMode() const;
  // No device: nothing happens. A device without a torch raises
  // ECaptureDeviceException.
  void SetTorchMode(TTorchMode mode);

  // The device of this Kind, nullptr when the machine has none.
  TCaptureDevice* Device() const;

private:
  TCameraKind FKind = TCameraKind::Default;
  mutable TCaptureDevice* FDevice = nullptr;
};

}  // namespace media
