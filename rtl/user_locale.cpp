// The user's decimal separator through the C and C++ libraries' locales,
// where the C++ library knows every locale the system has (glibc). Windows
// reads it from the system instead: backends/windows/windows_locale.cpp.

#include <clocale>
#include <locale>
#include <stdexcept>
#include <string>

#include "rtl/format.h"

namespace rtl {

void InitFormatSettingsFromLocale() {
  // Asking for "" lets the C library pick from LC_ALL, LC_NUMERIC and LANG;
  // the numeric locale goes straight back to "C" so that nothing else in the
  // process starts writing commas.
  const char* chosen = std::setlocale(LC_NUMERIC, "");
  std::string name = chosen ? chosen : "C";
  std::setlocale(LC_NUMERIC, "C");
  FormatSettings.DecimalSeparator = LocaleDecimalSeparator(name.c_str());
}

char32_t LocaleDecimalSeparator(const char* localeName) {
  if (!localeName) return U'.';
  try {
    // The wide facet holds the whole character even when the locale writes
    // it with several bytes, and reading it changes no global state.
    std::locale locale(localeName);
    wchar_t point = std::use_facet<std::numpunct<wchar_t>>(locale).decimal_point();
    return point > 0 ? static_cast<char32_t>(point) : U'.';
  } catch (const std::runtime_error&) {
    return U'.';
  }
}

}  // namespace rtl
