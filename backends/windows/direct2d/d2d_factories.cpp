/*
 * Builds the process's Direct2D, DirectWrite and WIC factories lazily, each as a function-local
 * static filled by a lambda on first call, and turns failing HRESULTs into rtl::Exception through
 * Check. If a lambda throws, the static stays uninitialised and the next call tries again. Widen
 * and Narrow convert between UTF-8 and UTF-16 with the Win32 conversion calls.
 */
#include "backends/windows/direct2d/d2d_factories.h"

#include "backends/windows/com/com_apartment.h"

#include <cstdio>

#include "backends/windows/com/com_ptr.h"
#include "rtl/exception.h"

using wincom::TComPtr;

namespace win_d2d {

// The code is printed as eight hex digits; E_FAIL, for example, gives "80004005" after the name of
// the failed step.
void Check(HRESULT hr, const char* what) {
  if (SUCCEEDED(hr)) return;
  char code[16];
  std::snprintf(code, sizeof code, "%08lX", static_cast<unsigned long>(hr));
  throw rtl::Exception(std::string(what) + " a échoué (erreur 0x" + code + ")");
}

ID2D1Factory& D2DFactory() {
  static TComPtr<ID2D1Factory> factory = [] {
    TComPtr<ID2D1Factory> f;
    // A single-threaded factory does no locking of its own, so its resources must stay on the
    // thread that uses them.
    Check(D2D1CreateFactory(D2D1_FACTORY_TYPE_SINGLE_THREADED, f.Put()), "D2D1CreateFactory");
    return f;
  }();
  return *factory.Get();
}

IDWriteFactory& DWriteFactory() {
  static TComPtr<IDWriteFactory> factory = [] {
    TComPtr<IDWriteFactory> f;
    // The shared factory type shares its font data with other DirectWrite users in the process.
    Check(DWriteCreateFactory(DWRITE_FACTORY_TYPE_SHARED, __uuidof(IDWriteFactory),
                              reinterpret_cast<IUnknown**>(f.Put())),
          "DWriteCreateFactory");
    return f;
  }();
  return *factory.Get();
}

IWICImagingFactory& WicFactory() {
  static TComPtr<IWICImagingFactory> factory = [] {
    // WIC is a COM server: the thread needs the apartment, which the
    // platform joins first; drawing without the platform (the headless
    // windows) joins it here. Joined before this factory is made, it is left
    // after the factory is released.
    if (!wincom::JoinComApartment()) Check(CO_E_NOTINITIALIZED, "la création de la fabrique WIC");
    TComPtr<IWICImagingFactory> f;
    Check(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(f.Put())),
          "la création de la fabrique WIC");
    return f;
  }();
  return *factory.Get();
}

std::wstring Widen(std::string_view utf8) {
  if (utf8.empty()) return {};
  // The first call only counts the UTF-16 units, and the second fills the string; a count of zero
  // or less gives an empty string. For example, "é" is 2 UTF-8 bytes and gives 1 unit.
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n > 0 ? n : 0), L'\0');
  if (n > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
  return out;
}

std::string Narrow(std::wstring_view utf16) {
  if (utf16.empty()) return {};
  // Same two-pass sizing as Widen, from UTF-16 to UTF-8.
  const int n = WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), nullptr, 0, nullptr,
                                    nullptr);
  std::string out(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
  if (n > 0)
    WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), out.data(), n, nullptr, nullptr);
  return out;
}

}  // namespace win_d2d
