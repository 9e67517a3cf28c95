#include "backends/windows/direct2d/d2d_factories.h"

#include <wrl/client.h>

#include <cstdio>

#include "rtl/exception.h"

using Microsoft::WRL::ComPtr;

namespace win_d2d {

void Check(HRESULT hr, const char* what) {
  if (SUCCEEDED(hr)) return;
  char code[16];
  std::snprintf(code, sizeof code, "%08lX", static_cast<unsigned long>(hr));
  throw rtl::Exception(std::string(what) + " a échoué (erreur 0x" + code + ")");
}

ID2D1Factory& D2DFactory() {
  static ComPtr<ID2D1Factory> factory = [] {
    ComPtr<ID2D1Factory> f;
    Check(D2D1CreateFactory(D2D1_FACTORY_TYPE_SINGLE_THREADED, f.GetAddressOf()), "D2D1CreateFactory");
    return f;
  }();
  return *factory.Get();
}

IDWriteFactory& DWriteFactory() {
  static ComPtr<IDWriteFactory> factory = [] {
    ComPtr<IDWriteFactory> f;
    Check(DWriteCreateFactory(DWRITE_FACTORY_TYPE_SHARED, __uuidof(IDWriteFactory),
                              reinterpret_cast<IUnknown**>(f.GetAddressOf())),
          "DWriteCreateFactory");
    return f;
  }();
  return *factory.Get();
}

IWICImagingFactory& WicFactory() {
  static ComPtr<IWICImagingFactory> factory = [] {
    // WIC is a COM server: the thread needs COM, which the platform starts;
    // a test that draws without the platform gets it here.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    ComPtr<IWICImagingFactory> f;
    Check(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(f.GetAddressOf())),
          "la création de la fabrique WIC");
    return f;
  }();
  return *factory.Get();
}

std::wstring Widen(std::string_view utf8) {
  if (utf8.empty()) return {};
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n > 0 ? n : 0), L'\0');
  if (n > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
  return out;
}

std::string Narrow(std::wstring_view utf16) {
  if (utf16.empty()) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), nullptr, 0, nullptr,
                                    nullptr);
  std::string out(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
  if (n > 0)
    WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), out.data(), n, nullptr, nullptr);
  return out;
}

}  // namespace win_d2d
