// The user's decimal separator through the C and C++ libraries' locales,
// where the C++ library knows every locale the system has (glibc), or
// through the reader that the system's backend registered.

#include <clocale>
#include <locale>
#include <stdexcept>
#include <string>

#include "rtl/format.h"

namespace rtl {

namespace {

TLocaleReader& RegisteredReader() {
  static TLocaleReader reader{nullptr, nullptr};
  return reader;
}

char32_t LibrarySeparator(const char* localeName) {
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

char32_t LibraryUserSeparator() {
  // Asking for "" lets the C library pick from LC_ALL, LC_NUMERIC and LANG;
  // the numeric locale goes straight back to "C" so that nothing else in the
  // process starts writing commas.
  const char* chosen = std::setlocale(LC_NUMERIC, "");
  std::string name = chosen ? chosen : "C";
  std::setlocale(LC_NUMERIC, "C");
  return LibrarySeparator(name.c_str());
}

}  // namespace

void InitFormatSettingsFromLocale() {
  const TLocaleReader& reader = RegisteredReader();
  FormatSettings.DecimalSeparator = reader.UserSeparator ? reader.UserSeparator() : LibraryUserSeparator();
}

char32_t LocaleDecimalSeparator(const char* localeName) {
  if (!localeName) return U'.';
  const TLocaleReader& reader = RegisteredReader();
  return reader.NamedSeparator ? reader.NamedSeparator(localeName) : LibrarySeparator(localeName);
}

bool RegisterLocaleReader(TLocaleReader reader) {
  RegisteredReader() = reader;
  return true;
}

}  // namespace rtl
