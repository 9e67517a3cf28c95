#include "ui/angle_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>

namespace ui {

namespace {

constexpr double TwoTo52 = 4503599627370496.0;
constexpr double TwoTo63 = 9223372036854775808.0;

// The whole part of a finite value below 2^63 in magnitude, cut toward zero.
std::int64_t Truncate(double x) { return static_cast<std::int64_t>(x); }

// The part after the whole part, keeping the sign; exact.
double Fraction(double x) {
  const double magnitude = std::fabs(x);
  if (magnitude < 1) return x;
  if (magnitude >= TwoTo52) return 0;
  return x - static_cast<double>(Truncate(x));
}

std::string WholeMagnitude(std::int64_t v) {
  // Every |v| here is below 2^63, so negating is defined.
  return std::to_string(v < 0 ? -v : v);
}

std::string PadTwoDigits(const std::string& text) { return text.size() == 1 ? "0" + text : text; }

}  // namespace

std::string DecimalToDMSText(double angle) {
  if (std::isnan(angle)) return "NAN";
  if (std::isinf(angle)) return "INF";
  std::string degrees;
  if (std::fabs(angle) >= TwoTo63) {
    // Past a 64-bit whole part: the exact whole value of the double.
    char buffer[400];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(angle), std::chars_format::fixed, 0);
    degrees.assign(buffer, ec == std::errc() ? end : buffer);
  } else {
    degrees = WholeMagnitude(Truncate(angle));
  }
  const double m = Fraction(angle) * 60.0;
  const double s = Fraction(m) * 60.0;
  const double t = Fraction(s) * 1000.0;
  return degrees + "°" + PadTwoDigits(WholeMagnitude(Truncate(m))) + "'" + PadTwoDigits(WholeMagnitude(Truncate(s))) +
         "\"" + WholeMagnitude(Truncate(t));
}

}  // namespace ui
