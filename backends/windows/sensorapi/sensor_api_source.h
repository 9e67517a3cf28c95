#pragma once
// The sensor source of the Windows program over the Sensor API: every
// sensor that the system's sensor manager lists, in its order, under the
// framework's category; environmental ones with their readings. None where
// the manager's class is not registered (wine, a system without it).

#include <functional>
#include <memory>
#include <vector>

#include "backends/windows/com/com_ptr.h"
#include "sensors/sensor_manager.h"

#include <sensorsapi.h>

namespace sensor_api {

// Makes the sensor manager; the default asks COM for CLSID_SensorManager.
// Tests hand in their own.
using TSensorManagerFactory = std::function<HRESULT(ISensorManager** manager)>;
HRESULT CreateSystemSensorManager(ISensorManager** manager);

class TSensorApiSource : public sensors::ISensorSource {
public:
  explicit TSensorApiSource(TSensorManagerFactory factory = CreateSystemSensorManager)
      : FFactory(std::move(factory)) {}
  std::vector<std::unique_ptr<sensors::TCustomSensor>> Enumerate() override;

private:
  TSensorManagerFactory FFactory;
  // Kept while the sensors are in use: the system's manager serves them.
  wincom::TComPtr<ISensorManager> FManager;
};

// Adds the source to the process-wide manager; call before its Activate.
void RegisterSensorApiSource();

}  // namespace sensor_api
