// Fuzzes the number text ("%2.2f", "%3.2f") and the degrees-minutes-seconds
// text against properties they must hold for every double. The input is
// read as a number by strtod (decimal, exponent or hexadecimal notation,
// "nan", "inf"), so every double can be reached from a readable corpus.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "rtl/format.h"
#include "ui/angle_text.h"

namespace {

[[noreturn]] void Fail(const char* what, double x, const std::string& text) {
  std::fprintf(stderr, "%s: %a (%.17g) gave \"%s\"\n", what, x, x, text.c_str());
  std::abort();
}

void CheckNumberText(double x) {
  for (const char* format : {"%2.2f", "%3.2f"}) {
    const std::string text = rtl::Format(format, x);
    const std::string negated = rtl::Format(format, -x);
    if (text == "-0.00" || negated == "-0.00") Fail("a negative zero", x, text);
    if (std::isnan(x)) {
      if (text != "NAN") Fail("not a number", x, text);
      continue;
    }
    // x and -x agree apart from a leading minus sign (none on a zero).
    const std::string& positive = x < 0 ? negated : text;
    const std::string& negative = x < 0 ? text : negated;
    const bool zero = positive == "0.00";
    if (positive.empty() || positive[0] == '-') Fail("a sign on a positive value", std::fabs(x), positive);
    if (negative != (zero ? positive : "-" + positive)) Fail("the texts of x and -x differ", x, text);
    if (std::isinf(x)) {
      if (positive != "INF") Fail("an infinity", x, text);
      continue;
    }
    // Digits, a full stop and exactly two decimals, within half a hundredth.
    const std::size_t dot = positive.find('.');
    if (dot == std::string::npos || dot == 0 || positive.size() != dot + 3) Fail("not fixed-point", x, text);
    for (std::size_t i = 0; i < positive.size(); ++i)
      if (i != dot && (positive[i] < '0' || positive[i] > '9')) Fail("not digits", x, text);
    const double back = std::strtod(positive.c_str(), nullptr);
    const double magnitude = std::fabs(x);
    if (std::fabs(back - magnitude) > 0.005 * (1 + 1e-9) + magnitude * 1e-15) Fail("not rounded to x", x, text);
  }
}

unsigned TwoDigits(const std::string& text, std::size_t at, double x) {
  if (at + 2 > text.size() || text[at] < '0' || text[at] > '9' || text[at + 1] < '0' || text[at + 1] > '9')
    Fail("not two digits", x, text);
  return unsigned(text[at] - '0') * 10 + unsigned(text[at + 1] - '0');
}

void CheckAngleText(double x) {
  const std::string text = ui::DecimalToDMSText(x);
  if (text != ui::DecimalToDMSText(-x)) Fail("the angle texts of x and -x differ", x, text);
  if (!std::isfinite(x)) return;
  // D°MM'SS"T with minutes and seconds below 60 and thousandths below 1000.
  const std::size_t degree = text.find("\u00B0");
  if (degree == std::string::npos || degree == 0) Fail("no degrees", x, text);
  const std::size_t minutes = degree + 2;
  if (TwoDigits(text, minutes, x) >= 60 || text.compare(minutes + 2, 1, "'") != 0) Fail("bad minutes", x, text);
  if (TwoDigits(text, minutes + 3, x) >= 60 || text.compare(minutes + 5, 1, "\"") != 0) Fail("bad seconds", x, text);
  const std::string thousandths = text.substr(minutes + 6);
  if (thousandths.empty() || thousandths.size() > 3 || (thousandths.size() > 1 && thousandths[0] == '0'))
    Fail("bad thousandths", x, text);
  for (char c : thousandths)
    if (c < '0' || c > '9') Fail("bad thousandths", x, text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 64) return -1;
  const std::string input(reinterpret_cast<const char*>(data), size);
  char* end = nullptr;
  const double x = std::strtod(input.c_str(), &end);
  if (end == input.c_str()) return 0;
  CheckNumberText(x);
  CheckAngleText(x);
  return 0;
}
