/*
 * Reads and writes the camera torch mode through IKsControl with one KSPROPERTY that differs only
 * by its get or set flag. QueryTorch checks the driver's answer and reports on or off plus the
 * offered modes; SetTorch picks its mode from those queried capabilities.
 */
#include "backends/windows/mediafoundation/torch_control.h"

namespace media_foundation {

namespace {

KSPROPERTY TorchProperty(ULONG flags) {
  KSPROPERTY property{};
  property.Set = ExtendedCameraControlSet;
  property.Id = TorchModeProperty;
  property.Flags = flags;
  return property;
}

}  // namespace

std::optional<TTorchState> QueryTorch(IKsControl* control) {
  if (!control) return std::nullopt;
  KSPROPERTY property = TorchProperty(KSPROPERTY_TYPE_GET);
  TTorchPayload payload;
  ULONG returned = 0;
  if (FAILED(control->KsProperty(&property, sizeof property, &payload, sizeof payload, &returned))) return std::nullopt;
  // A driver that answers with less than the header gives nothing to trust.
  if (returned < offsetof(TTorchPayload, Value) || payload.Size < offsetof(TTorchPayload, Value)) return std::nullopt;
  // A capability with neither on mode means only off is offered, which counts as no torch.
  if (!(payload.Capability & (TorchOn | TorchOnAdjustablePower))) return std::nullopt;
  return TTorchState{(payload.Flags & (TorchOn | TorchOnAdjustablePower)) != 0, payload.Capability};
}

bool SetTorch(IKsControl* control, bool on, std::uint64_t capability) {
  if (!control) return false;
  KSPROPERTY property = TorchProperty(KSPROPERTY_TYPE_SET);
  TTorchPayload payload;
  // Example: capability 2 (adjustable only) with on sends flags 2 and value 100; capability 3
  // sends plain on, flags 1; off always sends flags 0.
  if (on && !(capability & TorchOn) && (capability & TorchOnAdjustablePower)) {
    payload.Flags = TorchOnAdjustablePower;
    payload.Value = FullPower;
  } else {
    payload.Flags = on ? TorchOn : TorchOff;
  }
  ULONG returned = 0;
  return SUCCEEDED(control->KsProperty(&property, sizeof property, &payload, sizeof payload, &returned));
}

}  // namespace media_foundation
