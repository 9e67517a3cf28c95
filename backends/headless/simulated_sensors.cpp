/*
 * Queues location reports to the main loop, and makes altitude reads run the test's failure hook
 * first.
 */
#include "backends/headless/simulated_sensors.h"

#include "rtl/main_thread.h"
#include "rtl/program.h"

namespace headless {

void TSimulatedLocationSensor::Report(double latitude, double longitude, double altitude) {
  // The Started check drops a report that lands after the sensor stopped; this must outlive the
  // queued call.
  rtl::MainThread().Queue([this, latitude, longitude, altitude] {
    if (Started()) ReportLocation(latitude, longitude, altitude);
  });
}

double TSimulatedLocationSensor::Altitude() const {
  if (FAltitudeFailure) FAltitudeFailure();
  return TCustomLocationSensor::Altitude();
}

}  // namespace headless
