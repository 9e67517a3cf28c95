/*
 * Runs the DoStart and DoStop hooks only when the started flag actually changes.
 */
#include "sensors/sensor.h"

namespace sensors {

void TCustomSensor::Start() {
  if (FStarted) return;
  DoStart();
  FStarted = true;
}

void TCustomSensor::Stop() {
  if (!FStarted) return;
  DoStop();
  FStarted = false;
}

}  // namespace sensors
