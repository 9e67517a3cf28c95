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

  // Whether a latitude and longitude name a place on Earth: finite, within
  // ±90° and ±180°. Every source's report passes this one check, so a
  // broken or hostile source never puts an absurd number on screen.
  static bool IsPosition(double latitude, double longitude);
  // Altitudes beyond this many metres from sea level are taken as unknown:
  // no receiver at a telescope reads them, and a garbled report can.
  static constexpr double AltitudeLimit = 100000;

  // Called on the user-interface thread when the reported latitude or
  // longitude differs from the previous report.
  void SetOnLocationChanged(TLocationChangedEvent handler) { FOnLocationChanged = std::move(handler); }

protected:
  TCustomLocationSensor() : TCustomSensor(TSensorCategory::Location) {}
  // For sources, on the user-interface thread: stores a report and raises
  // the event when the position moved. A report that is not a position
  // (see IsPosition) is ignored; an altitude that is not finite or lies
  // beyond AltitudeLimit is stored as unknown (NaN).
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
