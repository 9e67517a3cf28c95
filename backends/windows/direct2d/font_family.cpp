/*
 * Resolves a requested font family to one DirectWrite has installed. It tries the family asked
 * for, then the system message font, then a sans family found by name or by scanning the system
 * collection. The system collection is fetched once and kept; when fetching fails, every lookup
 * falls through to the fallbacks.
 */
#include "backends/windows/direct2d/font_family.h"

#include "backends/windows/com/com_ptr.h"
#include "backends/windows/direct2d/d2d_factories.h"

using wincom::TComPtr;

namespace win_d2d {

namespace {

IDWriteFontCollection* SystemFonts() {
  static TComPtr<IDWriteFontCollection> fonts = [] {
    TComPtr<IDWriteFontCollection> c;
    // FALSE asks for no check for newly installed fonts. A failure leaves c null for the rest of
    // the process.
    DWriteFactory().GetSystemFontCollection(c.Put(), FALSE);
    return c;
  }();
  return fonts.Get();
}

bool Installed(const std::wstring& family) {
  // An empty name, or no collection, counts as not installed.
  if (family.empty() || !SystemFonts()) return false;
  UINT32 index = 0;
  BOOL exists = FALSE;
  return SUCCEEDED(SystemFonts()->FindFamilyName(family.c_str(), &index, &exists)) && exists;
}

std::wstring MessageFontFamily() {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  // The message font comes from the non-client metrics; an empty name is returned when they cannot
  // be read.
  if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) return {};
  return metrics.lfMessageFont.lfFaceName;
}

// The first installed family of a list of common sans families, else the
// first family whose name says "Sans", else the first family at all.
std::wstring AnySansFamily() {
  for (const wchar_t* name : {L"Segoe UI", L"Tahoma", L"Arial", L"DejaVu Sans", L"Liberation Sans", L"Noto Sans"})
    if (Installed(name)) return name;
  IDWriteFontCollection* fonts = SystemFonts();
  if (!fonts) return L"Arial";
  std::wstring first;
  // Families are scanned in collection order, reading the name at index 0 of each family's
  // localized names.
  for (UINT32 i = 0; i < fonts->GetFontFamilyCount(); ++i) {
    TComPtr<IDWriteFontFamily> family;
    TComPtr<IDWriteLocalizedStrings> names;
    if (FAILED(fonts->GetFontFamily(i, family.Put())) ||
        FAILED(family->GetFamilyNames(names.Put())) || names->GetCount() == 0)
      continue;
    UINT32 length = 0;
    if (FAILED(names->GetStringLength(0, &length))) continue;
    // The extra unit holds GetString's terminator, and the resize drops it.
    std::wstring name(length + 1, L'\0');
    if (FAILED(names->GetString(0, name.data(), length + 1))) continue;
    name.resize(length);
    if (name.find(L"Sans") != std::wstring::npos) return name;
    if (first.empty()) first = name;
  }
  return first.empty() ? L"Arial" : first;
}

}  // namespace

std::wstring InstalledFamily(const std::wstring& asked) {
  std::wstring family = asked;
  // If "Tahoma" is asked but missing, and the message font is missing too, the result is the first
  // installed name of AnySansFamily's list.
  if (!Installed(family)) family = MessageFontFamily();
  if (!Installed(family)) family = AnySansFamily();
  return family;
}

std::string InterfaceFontFamily() { return Narrow(InstalledFamily(L"Segoe UI")); }

}  // namespace win_d2d
