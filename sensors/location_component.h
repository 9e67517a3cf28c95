#pragma once
// The location sensor component that a form holds: while active it takes the
// first location sensor that the manager lists, starts it and passes its
// position changes on to OnLocationChanged.

#include "rtl/classes.h"
#include "sensors/location_sensor.h"

namespace sensors {

class TLocationSensor : public rtl::TComponent {
public:
  explicit TLocationSensor(rtl::TComponent* owner);
  ~TLocationSensor() override;

  bool Active() const { return FActive; }
  // True takes and starts the first location sensor; with none, nothing
  // happens and nothing is reported. False stops it and lets go of it.
  void SetActive(bool active);
  // The sensor in use while active; nullptr otherwise.
  TCustomLocationSensor* Sensor() const { return FSensor; }

  const TLocationChangedEvent& OnLocationChanged() const { return FOnLocationChanged; }
  void SetOnLocationChanged(TLocationChangedEvent handler) { FOnLocationChanged = std::move(handler); }

private:
  void Release();

  bool FActive = false;
  TCustomLocationSensor* FSensor = nullptr;
  TLocationChangedEvent FOnLocationChanged;
};

}  // namespace sensors
