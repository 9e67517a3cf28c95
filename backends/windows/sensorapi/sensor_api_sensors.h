#pragma once
// Sensors over the Windows Sensor API (ISensor). An environmental sensor
// keeps the latest data report's values: the system's event threads write
// them, a reading on the user-interface thread takes them under a short
// lock and never waits on the device. Temperature in degrees Celsius,
// pressure in hectopascals (the API gives bars), relative humidity in
// percent.
//
// Start subscribes to the data reports and takes the current one; Stop
// unsubscribes. A sensor that leaves the system reads NaN from then on and
// reports Removed; its object stays with the manager to the end.

#include <memory>
#include <optional>

#include "backends/windows/com/com_ptr.h"
#include "sensors/environmental_sensor.h"

#include <sensorsapi.h>

namespace sensor_api {

// The framework's category for one of the Sensor API; none for a category
// that the framework does not know ("other", "unsupported").
std::optional<sensors::TSensorCategory> CategoryOf(REFGUID category);
sensors::TSensorState StateOf(SensorState state);

// A sensor of a category that this program only lists.
class TSensorApiSensor final : public sensors::TCustomSensor {
public:
  TSensorApiSensor(sensors::TSensorCategory category, wincom::TComPtr<ISensor> sensor)
      : TCustomSensor(category), FSensor(std::move(sensor)) {}
  sensors::TSensorState State() const override;

private:
  wincom::TComPtr<ISensor> FSensor;
};

class TSensorApiEnvironmentalSensor final : public sensors::TCustomEnvironmentalSensor {
public:
  explicit TSensorApiEnvironmentalSensor(wincom::TComPtr<ISensor> sensor);
  ~TSensorApiEnvironmentalSensor() override;

  sensors::TSensorState State() const override;
  TProperties AvailableProperties() const override { return FProperties; }
  double Temperature() const override;
  double Pressure() const override;
  double Humidity() const override;

  // The values shared with the event sink.
  struct TLatest;

protected:
  void DoStart() override;
  void DoStop() override;

private:
  class TEvents;
  void Unsubscribe();

  wincom::TComPtr<ISensor> FSensor;
  TProperties FProperties;
  std::shared_ptr<TLatest> FLatest;
  bool FSubscribed = false;
};

}  // namespace sensor_api
