#include "backends/windows/location/location_api_source.h"

#include "backends/windows/com/com_apartment.h"
#include "backends/windows/location/location_api_sensor.h"

namespace location_api {

HRESULT CreateSystemLocation(ILocation** location) {
  if (!wincom::JoinComApartment()) return CO_E_NOTINITIALIZED;
  return CoCreateInstance(CLSID_Location, nullptr, CLSCTX_INPROC_SERVER, IID_ILocation,
                          reinterpret_cast<void**>(location));
}

std::vector<std::unique_ptr<sensors::TCustomSensor>> TLocationApiSource::Enumerate() {
  std::vector<std::unique_ptr<sensors::TCustomSensor>> sensors;
  wincom::TComPtr<ILocation> location;
  // REGDB_E_CLASSNOTREG and every other failure: no location support here,
  // which is the ordinary case of a machine without it.
  if (FAILED(FFactory(location.Put())) || !location) return sensors;
  sensors.push_back(std::make_unique<TLocationApiSensor>(std::move(location)));
  return sensors;
}

void RegisterLocationApiSource() {
  sensors::TSensorManager::Current().AddSource(std::make_unique<TLocationApiSource>());
}

}  // namespace location_api
