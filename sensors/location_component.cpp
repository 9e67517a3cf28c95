#include "sensors/location_component.h"

#include "rtl/class_registry.h"
#include "rtl/program.h"
#include "sensors/sensor_manager.h"

namespace sensors {

namespace {
const bool registered = (rtl::TRegisterClass<TLocationSensor>("TLocationSensor", "TComponent")
                             .Property("Active", &TLocationSensor::SetActive)
                             .Event("OnLocationChanged", &TLocationSensor::SetOnLocationChanged),
                         true);
}

TLocationSensor::TLocationSensor(rtl::TComponent* owner) : rtl::TComponent(owner) {}

// The sensor object belongs to the manager: it outlives this component and
// must not call back into it any more.
TLocationSensor::~TLocationSensor() {
  if (FSensor) FSensor->SetOnLocationChanged(nullptr);
}

void TLocationSensor::SetActive(bool active) {
  if (active == FActive) return;
  if (!active) {
    Release();
    FActive = false;
    return;
  }
  FActive = true;
  auto& manager = TSensorManager::Current();
  manager.Activate();
  for (TCustomSensor* s : manager.GetSensorsByCategory(TSensorCategory::Location)) {
    FSensor = dynamic_cast<TCustomLocationSensor*>(s);
    if (FSensor) break;
  }
  if (!FSensor) return;
  FSensor->SetOnLocationChanged([this](rtl::TObject*, const TLocationCoord2D& o, const TLocationCoord2D& n) {
    // Once the message loop has ended, no handler of the program may run.
    if (FOnLocationChanged && !rtl::ProgramEventsEnded()) FOnLocationChanged(this, o, n);
  });
  FSensor->Start();
}

void TLocationSensor::Release() {
  if (!FSensor) return;
  FSensor->SetOnLocationChanged(nullptr);
  FSensor->Stop();
  FSensor = nullptr;
}

}  // namespace sensors
