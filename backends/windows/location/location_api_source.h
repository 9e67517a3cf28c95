#pragma once
// The location source of the Windows program: one sensor over the system's
// Location API, or none where the API's class is not registered (wine, a
// system without it) or COM is out of reach. A source for the WinRT
// Geolocator could be added beside this one, or replace it, through the same
// sensor-source interface.

#include <functional>
#include <memory>
#include <vector>

#include "sensors/sensor_manager.h"

#include <locationapi.h>

namespace location_api {

// Makes the location object; the default asks COM for CLSID_Location. Tests
// hand in their own.
using TLocationFactory = std::function<HRESULT(ILocation** location)>;
HRESULT CreateSystemLocation(ILocation** location);

class TLocationApiSource : public sensors::ISensorSource {
public:
  explicit TLocationApiSource(TLocationFactory factory = CreateSystemLocation) : FFactory(std::move(factory)) {}
  std::vector<std::unique_ptr<sensors::TCustomSensor>> Enumerate() override;

private:
  TLocationFactory FFactory;
};

// Adds the source to the process-wide manager; call before its Activate.
void RegisterLocationApiSource();

}  // namespace location_api
