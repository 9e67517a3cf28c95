// Fuzzes the gpsd reader's two steps, line framing and report reading, with
// what a peer on gpsd's port may send: the first byte sets how the stream is
// cut into reads. The framer must stay within its bound, and no report may
// put anything but a place on Earth into a location sensor.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "backends/linux/gpsd/gpsd_location_sensor.h"
#include "backends/linux/gpsd/gpsd_report.h"
#include "backends/linux/gpsd/line_framer.h"
#include "sensors/location_sensor.h"

namespace {

class TProbeSensor : public sensors::TCustomLocationSensor {
public:
  void Report(double latitude, double longitude, double altitude) { ReportLocation(latitude, longitude, altitude); }
};

constexpr std::size_t Bound = gpsd::TGpsdLocationSensor::MaxLineBytes;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::size_t chunk = std::size_t(data[0]) * 17 + 1;
  const std::string_view stream(reinterpret_cast<const char*>(data + 1), size - 1);
  gpsd::TLineFramer framer(Bound);
  TProbeSensor sensor;
  std::string line;
  for (std::size_t at = 0; at < stream.size(); at += chunk) {
    const std::string_view piece = stream.substr(at, chunk);
    framer.Append(piece);
    while (framer.Next(line)) {
      if (line.size() > Bound || line.find('\n') != std::string::npos) std::abort();
      const gpsd::TGpsdReport report = gpsd::ReadGpsdLine(line);
      if (report.Kind != gpsd::TGpsdReport::TKind::Fix) continue;
      sensor.Report(report.Latitude, report.Longitude, report.Altitude);
      const double lat = sensor.Latitude(), lon = sensor.Longitude(), alt = sensor.Altitude();
      if (!std::isnan(lat) && !(std::fabs(lat) <= 90 && std::fabs(lon) <= 180)) std::abort();
      if (!std::isnan(alt) && !(std::fabs(alt) <= sensors::TCustomLocationSensor::AltitudeLimit)) std::abort();
    }
    if (framer.Buffered() > Bound + chunk) std::abort();
  }
  return 0;
}
