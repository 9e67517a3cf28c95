/*
 * Each Enumerate makes a fresh gpsd location sensor for the stored host and port. Registration
 * adds a source built with the header's default host and port to the current sensor manager.
 */
#include "backends/linux/gpsd/gpsd_location_source.h"

#include "backends/linux/gpsd/gpsd_location_sensor.h"

namespace gpsd {

TGpsdLocationSource::TGpsdLocationSource(std::string host, std::string port)
    : FHost(std::move(host)), FPort(std::move(port)) {}

std::vector<std::unique_ptr<sensors::TCustomSensor>> TGpsdLocationSource::Enumerate() {
  std::vector<std::unique_ptr<sensors::TCustomSensor>> sensors;
  // The source keeps no reference to the sensor it hands over.
  sensors.push_back(std::make_unique<TGpsdLocationSensor>(FHost, FPort));
  return sensors;
}

void RegisterGpsdLocationSource() {
  sensors::TSensorManager::Current().AddSource(std::make_unique<TGpsdLocationSource>());
}

}  // namespace gpsd
