/*
 * Builds the sensor list from the system's sensor manager: the factory makes the manager, which
 * stays in FManager, all sensors come from one category query, and each is wrapped according to
 * its category. Any failure before the loop gives an empty list; a sensor that cannot be fetched,
 * or whose category is unreadable or unknown, is skipped on its own.
 */
#include "backends/windows/sensorapi/sensor_api_source.h"

#include <sensors.h>

#include "backends/windows/com/com_apartment.h"
#include "backends/windows/sensorapi/sensor_api_sensors.h"

namespace sensor_api {

HRESULT CreateSystemSensorManager(ISensorManager** manager) {
  // Without a COM apartment CoCreateInstance cannot run, so this answers CO_E_NOTINITIALIZED
  // instead.
  if (!wincom::JoinComApartment()) return CO_E_NOTINITIALIZED;
  return CoCreateInstance(CLSID_SensorManager, nullptr, CLSCTX_INPROC_SERVER, __uuidof(ISensorManager),
                          reinterpret_cast<void**>(manager));
}

std::vector<std::unique_ptr<sensors::TCustomSensor>> TSensorApiSource::Enumerate() {
  std::vector<std::unique_ptr<sensors::TCustomSensor>> result;
  // REGDB_E_CLASSNOTREG and every other failure: no sensor support here.
  if (FAILED(FFactory(FManager.Put())) || !FManager) return result;
  wincom::TComPtr<ISensorCollection> found;
  // A machine without sensors answers ERROR_NOT_FOUND.
  if (FAILED(FManager->GetSensorsByCategory(SENSOR_CATEGORY_ALL, found.Put())) || !found) return result;
  ULONG count = 0;
  if (FAILED(found->GetCount(&count))) return result;
  for (ULONG i = 0; i < count; ++i) {
    wincom::TComPtr<ISensor> sensor;
    if (FAILED(found->GetAt(i, sensor.Put())) || !sensor) continue;
    SENSOR_CATEGORY_ID categoryId;
    if (FAILED(sensor->GetCategory(&categoryId))) continue;
    const auto category = CategoryOf(categoryId);
    if (!category) continue;
    // Only environmental sensors get readings; every other known category is listed with its state
    // alone.
    if (*category == sensors::TSensorCategory::Environmental)
      result.push_back(std::make_unique<TSensorApiEnvironmentalSensor>(std::move(sensor)));
    else
      result.push_back(std::make_unique<TSensorApiSensor>(*category, std::move(sensor)));
  }
  return result;
}

void RegisterSensorApiSource() {
  sensors::TSensorManager::Current().AddSource(std::make_unique<TSensorApiSource>());
}

}  // namespace sensor_api
