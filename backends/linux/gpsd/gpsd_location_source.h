#pragma once
// The gpsd location source and its registration with the sensor manager.

#include <memory>
#include <string>
#include <vector>

#include "sensors/sensor_manager.h"

namespace gpsd {

// Lists one location sensor bound to a gpsd daemon. The sensor is listed
// even when no gpsd runs, so a daemon started later is picked up.
class TGpsdLocationSource : public sensors::ISensorSource {
public:
  explicit TGpsdLocationSource(std::string host = "localhost", std::string port = "2947");
  std::vector<std::unique_ptr<sensors::TCustomSensor>> Enumerate() override;

private:
  std::string FHost;
  std::string FPort;
};

// Adds a source for the local gpsd on its default port to the process-wide
// manager; call before the manager is activated.
void RegisterGpsdLocationSource();

}  // namespace gpsd
