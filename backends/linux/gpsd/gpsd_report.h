#pragma once
// What one line of gpsd's JSON protocol (gpsd_json(5)) tells a location
// client. Only two classes matter: WATCH, gpsd's answer to our watch
// request, and TPV, the time-position-velocity report. Everything else, and
// every line that is not a JSON object, tells nothing.

#include <string_view>

namespace gpsd {

struct TGpsdReport {
  enum class TKind { Nothing, WatchAccepted, Fix };
  TKind Kind = TKind::Nothing;
  // For a Fix: decimal degrees as sent, and the altitude above mean sea
  // level in metres, NaN for a 2D fix or when gpsd sent none. Whether the
  // numbers name a place on Earth is the location sensor's check.
  double Latitude = 0;
  double Longitude = 0;
  double Altitude = 0;
};

// The request that starts the stream of JSON reports, with its newline.
extern const std::string_view WatchRequest;

// Reads one line, without its newline. Never throws; a TPV counts as a Fix
// only with mode 2 or 3 and numeric lat and lon, and a line holding a NUL
// byte is malformed, like any line that is not one JSON object.
TGpsdReport ReadGpsdLine(std::string_view line);

}  // namespace gpsd
