// The user's decimal separator on Windows, registered with the run-time
// library. mingw's C++ library knows no locale but "C", so std::locale
// cannot read it: ask the system, which also honours the separator the user
// set in the regional settings.

#include <windows.h>

#include <string>

#include "rtl/format.h"

namespace win_locale {

namespace {

// The first character of a UTF-16 text, surrogate pairs joined.
char32_t FirstCharacter(const wchar_t* text) {
  char32_t c = static_cast<char16_t>(text[0]);
  if (c >= 0xD800 && c < 0xDC00) {
    char32_t low = static_cast<char16_t>(text[1]);
    if (low >= 0xDC00 && low < 0xE000) return 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
    return U'.';
  }
  return c;
}

char32_t SeparatorOf(const wchar_t* windowsLocaleName) {
  wchar_t text[8] = {};
  if (GetLocaleInfoEx(windowsLocaleName, LOCALE_SDECIMAL, text, 8) <= 1) return U'.';
  return FirstCharacter(text);
}

// "fr_FR.UTF-8" or "ps_AF@latin" as Windows names it: "fr-FR", "ps-AF".
std::wstring WindowsLocaleName(const std::string& posixName) {
  std::wstring name;
  for (char c : posixName) {
    if (c == '.' || c == '@') break;
    if (static_cast<unsigned char>(c) >= 0x80) return {};
    name += c == '_' ? L'-' : static_cast<wchar_t>(c);
  }
  return name;
}

char32_t UserSeparator() { return SeparatorOf(LOCALE_NAME_USER_DEFAULT); }

char32_t NamedSeparator(const char* localeName) {
  std::wstring name = WindowsLocaleName(localeName);
  if (name.empty() || name == L"C" || name == L"POSIX" || !IsValidLocaleName(name.c_str())) return U'.';
  return SeparatorOf(name.c_str());
}

const bool registered = rtl::RegisterLocaleReader({UserSeparator, NamedSeparator});

}  // namespace

}  // namespace win_locale
