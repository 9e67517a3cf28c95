#pragma once
// The camera's lamp through the extended camera control of the kernel
// streaming driver (KSPROPERTY_CAMERACONTROL_EXTENDED_TORCHMODE), reached
// with IKsControl on the media source. mingw's headers lack the property set
// and its payload, so they are written here after Microsoft's driver
// documentation.

#include <windows.h>
#include <devicetopology.h>

#include <cstdint>
#include <optional>

namespace media_foundation {

// {1CB79112-C0D2-4213-9CA6-CD4FDB927972}
inline constexpr GUID ExtendedCameraControlSet = {
    0x1cb79112, 0xc0d2, 0x4213, {0x9c, 0xa6, 0xcd, 0x4f, 0xdb, 0x92, 0x79, 0x72}};
inline constexpr ULONG TorchModeProperty = 8;
// Filter scope: the control belongs to the camera, not to one of its pins.
inline constexpr ULONG FilterPin = 0xFFFFFFFF;
inline constexpr std::uint64_t TorchOff = 0;
inline constexpr std::uint64_t TorchOn = 1;
inline constexpr std::uint64_t TorchOnAdjustablePower = 2;

// KSCAMERA_EXTENDEDPROP_HEADER followed by a KSCAMERA_EXTENDEDPROP_VALUE.
#pragma pack(push, 8)
struct TTorchPayload {
  ULONG Version = 1;
  ULONG PinId = FilterPin;
  ULONG Size = sizeof(TTorchPayload);
  ULONG Result = 0;
  std::uint64_t Flags = 0;       // the current mode
  std::uint64_t Capability = 0;  // the modes the device offers
  std::uint64_t Value = 0;
};
#pragma pack(pop)
static_assert(sizeof(TTorchPayload) == 40);

// The full power of KSCAMERA_EXTENDEDPROP_VIDEOTORCH_ON_ADJUSTABLEPOWER,
// whose value is a percentage.
inline constexpr std::uint64_t FullPower = 100;

struct TTorchState {
  bool On;
  std::uint64_t Capability;  // the modes offered
};

// The lamp's state, or nothing when the device has no torch control (or
// offers no mode but off).
std::optional<TTorchState> QueryTorch(IKsControl* control);
// Lights or darkens the lamp in a mode the device offers (capability, as
// queried): plain on where offered, otherwise adjustable power at full
// power. False when the device refuses.
bool SetTorch(IKsControl* control, bool on, std::uint64_t capability);

}  // namespace media_foundation
