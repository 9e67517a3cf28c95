#pragma once
// Number text: one double as fixed-point text, as the readouts show it.

#include <string>

namespace rtl {

// The process-wide number format settings.
struct TFormatSettings {
  char32_t DecimalSeparator = U'.';
};
extern TFormatSettings FormatSettings;

// Reads the user's locale (LC_NUMERIC) into FormatSettings; called once at start.
void InitFormatSettingsFromLocale();
// The decimal separator of a named locale, or '.' when it is unknown.
char32_t LocaleDecimalSeparator(const char* localeName);

// Where the two above read the locale: the C++ library's locales, unless the
// system's own reader is registered, for a C++ library that knows no locale
// but "C" (mingw's on Windows).
struct TLocaleReader {
  char32_t (*UserSeparator)();
  char32_t (*NamedSeparator)(const char* localeName);  // never given nullptr
};
bool RegisterLocaleReader(TLocaleReader reader);

// Formats one double with a "%W.Pf" format ("%2.2f", "%3.2f"): fixed point,
// P decimals, ties rounded away from zero on the exact binary value, no minus
// sign on a zero result, no grouping, "NAN", "INF", "-INF", and the separator
// of FormatSettings. A width pads on the left with spaces as printf's does,
// which "%2.2f" and "%3.2f" never do since "0.00" already has four
// characters. Throws EConvertError on any other format.
std::string Format(const std::string& format, double value);
std::string FormatFixed(double value, int decimals, char32_t separator);

// UTF-8 encoding of one character.
std::string Utf8(char32_t c);

}  // namespace rtl
