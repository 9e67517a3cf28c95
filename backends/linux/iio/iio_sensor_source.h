#pragma once
// The sensor source over the kernel's IIO devices
// (<root>/bus/iio/devices/iio:deviceN): one sensor per device whose channels
// fit a category of the sensor framework, in device-number order.
//
// Pressure or humidity channels make a device environmental, with its
// temperature if it has one. A temperature alone is environmental too, but
// beside motion (accel, anglvel, gravity), orientation (magn, rot, incli),
// light (illuminance, intensity) or electrical (voltage, current) channels it
// is the chip's own and the device takes that category without it. Devices
// with none of these (proximity, gas concentration...) are left out.

#include <memory>
#include <string>
#include <vector>

#include "sensors/sensor_manager.h"

namespace iio {

class TIioSensorSource : public sensors::ISensorSource {
public:
  explicit TIioSensorSource(std::string sysfsRoot = "/sys") : FRoot(std::move(sysfsRoot)) {}
  // Empty, quietly, on a machine without IIO support.
  std::vector<std::unique_ptr<sensors::TCustomSensor>> Enumerate() override;

private:
  std::string FRoot;
};

// Adds the source to the process-wide manager; call before its Activate.
void RegisterIioSensorSource(const std::string& sysfsRoot = "/sys");

}  // namespace iio
