/*
 * Holds one process-wide manager that owns all sources and sensors: Activate moves each source's
 * enumerated sensors into FSensors once, AddSensor appends later ones, and the lookups hand out
 * raw pointers into that owned list.
 */
#include "sensors/sensor_manager.h"

#include "rtl/program.h"

namespace sensors {

TSensorManager& TSensorManager::Current() {
  static TSensorManager* manager = new TSensorManager;
  return *manager;
}

void TSensorManager::Activate() {
  if (FActive) return;
  FActive = true;
  for (auto& source : FSources)
    for (auto& sensor : source->Enumerate()) FSensors.push_back(std::move(sensor));
}

TSensorArray TSensorManager::GetSensorsByCategory(TSensorCategory category) const {
  TSensorArray result;
  for (auto& sensor : FSensors)
    if (sensor->Category() == category) result.push_back(sensor.get());
  return result;
}

void TSensorManager::AddSource(std::unique_ptr<ISensorSource> source) { FSources.push_back(std::move(source)); }

TCustomSensor* TSensorManager::AddSensor(std::unique_ptr<TCustomSensor> sensor) {
  FSensors.push_back(std::move(sensor));
  return FSensors.back().get();
}

void TSensorManager::ResetForTesting() {
  FSensors.clear();
  FSources.clear();
  FActive = false;
}

namespace {
// Initializing this namespace-scope constant performs the registration during static
// initialization.
const bool registered = rtl::AddProcessStateReset([] { TSensorManager::Current().ResetForTesting(); });
}

}  // namespace sensors
