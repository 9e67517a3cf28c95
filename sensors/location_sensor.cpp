#include "sensors/location_sensor.h"

#include <cmath>

namespace sensors {

void TCustomLocationSensor::ReportLocation(double latitude, double longitude, double altitude) {
  if (!std::isfinite(latitude) || !std::isfinite(longitude)) return;
  const TLocationCoord2D previous = FLocation;
  FLocation = {latitude, longitude};
  FAltitude = altitude;
  // A NaN previous position compares unequal, so the first report counts.
  const bool moved = previous.Latitude != latitude || previous.Longitude != longitude;
  if (moved && FOnLocationChanged) FOnLocationChanged(this, previous, FLocation);
}

void TCustomLocationSensor::ForgetLocation() {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  FLocation = {nan, nan};
  FAltitude = nan;
}

}  // namespace sensors
