#include "backends/linux/gpsd/gpsd_report.h"

#include <limits>
#include <nlohmann/json.hpp>

namespace gpsd {

const std::string_view WatchRequest = "?WATCH={\"enable\":true,\"json\":true}\n";

namespace {

// gpsd's reports are flat objects with a few arrays of flat objects; a value
// nested deeper is dropped while parsing, so a hostile line of brackets
// builds no deep tree.
constexpr int DeepestKept = 3;

double NumberOr(const nlohmann::json& report, const char* key, double absent) {
  const auto it = report.find(key);
  return it != report.end() && it->is_number() ? it->get<double>() : absent;
}

}  // namespace

TGpsdReport ReadGpsdLine(std::string_view line) {
  TGpsdReport result;
  // JSON text never holds a raw NUL, yet the parser stops at one and would
  // take a report followed by a NUL and garbage for a whole line.
  if (line.find('\0') != std::string_view::npos) return result;
  // gpsd sends many more reports than these two (SKY most of all) and writes
  // class names plainly: a line that names neither is not parsed at all.
  const std::size_t start = line.find_first_not_of(" \t\r");
  if (start == std::string_view::npos || line[start] != '{') return result;
  if (line.find("\"TPV\"") == std::string_view::npos && line.find("\"WATCH\"") == std::string_view::npos)
    return result;
  const nlohmann::json::parser_callback_t keepShallow = [](int depth, nlohmann::json::parse_event_t,
                                                           nlohmann::json&) { return depth <= DeepestKept; };
  const nlohmann::json report = nlohmann::json::parse(line, keepShallow, /*allow_exceptions=*/false);
  if (!report.is_object()) return result;
  const auto kind = report.find("class");
  if (kind == report.end() || !kind->is_string()) return result;
  const std::string& name = kind->get_ref<const std::string&>();
  if (name == "WATCH") {
    result.Kind = TGpsdReport::TKind::WatchAccepted;
    return result;
  }
  if (name != "TPV") return result;
  // A report without a fix still comes, with mode 0 or 1 and no position.
  const auto mode = report.find("mode");
  if (mode == report.end() || !mode->is_number_integer()) return result;
  const auto modeValue = mode->get<long long>();
  if (modeValue != 2 && modeValue != 3) return result;
  const auto lat = report.find("lat");
  const auto lon = report.find("lon");
  if (lat == report.end() || lon == report.end() || !lat->is_number() || !lon->is_number()) return result;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  result.Kind = TGpsdReport::TKind::Fix;
  result.Latitude = lat->get<double>();
  result.Longitude = lon->get<double>();
  result.Altitude = modeValue == 3 ? NumberOr(report, "altMSL", nan) : nan;
  return result;
}

}  // namespace gpsd
