#include "rtl/format.h"

#include <charconv>
#include <cmath>

#include "rtl/exception.h"

namespace rtl {

TFormatSettings FormatSettings;

namespace {

// The smallest subnormal, 2^-1074, has 1074 decimals: with that many every
// double prints exactly, so rounding works on its true value.
constexpr int MaxExactDecimals = 1074;
constexpr int MaxWidth = 1000;

std::string ExactDecimalText(double magnitude) {
  // 309 integer digits at most, the point, then the decimals.
  std::string text(320 + MaxExactDecimals, '\0');
  auto result = std::to_chars(text.data(), text.data() + text.size(), magnitude, std::chars_format::fixed,
                              MaxExactDecimals);
  if (result.ec != std::errc()) throw EConvertError("nombre impossible à écrire");
  text.resize(static_cast<std::size_t>(result.ptr - text.data()));
  return text;
}

// Adds one unit in the last place of a string of decimal digits.
void IncrementDigits(std::string& digits) {
  for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
    if (*it != '9') {
      ++*it;
      return;
    }
    *it = '0';
  }
  digits.insert(digits.begin(), '1');
}

struct TFixedFormat {
  int Width = 0;
  int Decimals = 0;
};

[[noreturn]] void BadFormat(const std::string& format) {
  throw EConvertError("Le format « " + format + " » est incorrect ou incompatible avec l'argument");
}

// Reads the digits at pos; false when there are none or they exceed limit.
bool ReadNumber(const std::string& format, std::size_t& pos, int limit, int& number) {
  std::size_t start = pos;
  number = 0;
  while (pos < format.size() && format[pos] >= '0' && format[pos] <= '9') {
    number = number * 10 + (format[pos] - '0');
    if (number > limit) return false;
    ++pos;
  }
  return pos > start;
}

TFixedFormat ParseFixedFormat(const std::string& format) {
  TFixedFormat f;
  std::size_t pos = 0;
  if (format.empty() || format[pos++] != '%') BadFormat(format);
  if (!ReadNumber(format, pos, MaxWidth, f.Width)) BadFormat(format);
  if (pos >= format.size() || format[pos++] != '.') BadFormat(format);
  if (!ReadNumber(format, pos, MaxExactDecimals, f.Decimals)) BadFormat(format);
  if (pos + 1 != format.size() || format[pos] != 'f') BadFormat(format);
  return f;
}

std::size_t CharacterCount(const std::string& utf8) {
  std::size_t count = 0;
  for (unsigned char c : utf8)
    if ((c & 0xC0) != 0x80) ++count;
  return count;
}

}  // namespace

std::string FormatFixed(double value, int decimals, char32_t separator) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
  if (decimals < 0 || decimals > MaxExactDecimals)
    throw EConvertError("nombre de décimales hors limites : " + std::to_string(decimals));

  std::string exact = ExactDecimalText(std::fabs(value));
  std::size_t point = exact.find('.');
  std::string digits = exact.substr(0, point) + exact.substr(point + 1, static_cast<std::size_t>(decimals));
  // The exact text holds every decimal, so a first dropped digit of 5 or more
  // means at least half a unit: away from zero, ties included.
  std::size_t dropped = point + 1 + static_cast<std::size_t>(decimals);
  if (dropped < exact.size() && exact[dropped] >= '5') IncrementDigits(digits);

  std::string out;
  if (std::signbit(value) && digits.find_first_not_of('0') != std::string::npos) out += '-';
  std::size_t integerDigits = digits.size() - static_cast<std::size_t>(decimals);
  out.append(digits, 0, integerDigits);
  if (decimals > 0) {
    out += Utf8(separator);
    out.append(digits, integerDigits, std::string::npos);
  }
  return out;
}

std::string Format(const std::string& format, double value) {
  TFixedFormat f = ParseFixedFormat(format);
  std::string text = FormatFixed(value, f.Decimals, FormatSettings.DecimalSeparator);
  std::size_t length = CharacterCount(text);
  if (length < static_cast<std::size_t>(f.Width)) text.insert(0, static_cast<std::size_t>(f.Width) - length, ' ');
  return text;
}

std::string Utf8(char32_t c) {
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

}  // namespace rtl
