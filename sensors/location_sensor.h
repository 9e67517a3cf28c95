#pragma once
// Sensors of the machine's position.

#include <functional>
#include <limits>

#include "sensors/sensor.h"

namespace sensors {

// A position in decimal degrees, north and east positive.
struct TLocationCoord2D {
  double Latitude = 0;
  double Longitude = 0;
};

using TLocationChangedEvent =
    std::function<void(rtl::TObject* sender, const TLocationCoord2D& oldLocation, const TLocationCoord2D& newLocation)>;

class TCustomLocationSensor : public TCustomSensor {
public:
  // The last reported position; NaN before the first report.
  double Latitude() const { return FLocation.Latitude; }
  double Longitude() const { return FLocation.Longitude; }
  // Height above mean sea level in metres; NaN when unknown.
  virtual double Altitude() const { return FAltitude; }

  // Called on the user-interface thread when the reported latitude or
  // longitude differs from the previous report.
  void SetOnLocationChanged(TLocationChangedEvent handler) { FOnLocationChanged = std::move(handler); }

protected:
  TCustomLocationSensor() : TCustomSensor(TSensorCategory::Location) {}
  // For sources, on the user-interface thread: stores a report and raises
  // the event when the position moved. A report whose latitude or longitude
  // is not finite is ignored.
  void ReportLocation(double latitude, double longitude, double altitude);
  // Forgets the previous report, so the first report after a start always
  // raises the event.
  void ForgetLocation();

private:
  TLocationCoord2D FLocation{std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN()};
  double FAltitude = std::numeric_limits<double>::quiet_NaN();
  TLocationChangedEvent FOnLocationChanged;
};

}  // namespace sensors
