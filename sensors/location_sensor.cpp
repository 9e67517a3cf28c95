#include "sensors/location_sensor.h"

#include <cmath>

namespace sensors {

namespace {
// Two unknown altitudes are the same; an unknown one and a known one are not.
bool SameAltitude(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }
}  // namespace

bool TCustomLocationSensor::IsPosition(double latitude, double longitude) {
  // The comparisons are false for NaN, and infinities fail the bounds.
  return latitude >= -90 && latitude <= 90 && longitude >= -180 && longitude <= 180;
}

void TCustomLocationSensor::ReportLocation(double latitude, double longitude, double altitude) {
  if (!IsPosition(latitude, longitude)) return;
  const TLocationCoord2D previous = FLocation;
  const double previousAltitude = FAltitude;
  FLocation = {latitude, longitude};
  FAltitude = std::fabs(altitude) <= AltitudeLimit ? altitude : std::numeric_limits<double>::quiet_NaN();
  // A NaN previous position compares unequal, so the first report counts. A
  // receiver at a fixed telescope may keep its latitude and longitude while
  // the altitude settles: that too is a new position.
  const bool moved = previous.Latitude != latitude || previous.Longitude != longitude ||
                     !SameAltitude(previousAltitude, FAltitude);
  if (moved && FOnLocationChanged) FOnLocationChanged(this, previous, FLocation);
}

void TCustomLocationSensor::ForgetLocation() {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  FLocation = {nan, nan};
  FAltitude = nan;
}

}  // namespace sensors
