#pragma once
// The process's Direct2D, DirectWrite and WIC factories, made on first use
// on the user-interface thread and kept until the process ends.

#include <d2d1.h>
#include <dwrite.h>
#include <wincodec.h>

#include <string>
#include <string_view>

namespace win_d2d {

// Each throws rtl::Exception, with the system's error code, when the
// system cannot give the factory.
ID2D1Factory& D2DFactory();
IDWriteFactory& DWriteFactory();
IWICImagingFactory& WicFactory();

// Throws rtl::Exception naming what failed when hr is a failure.
void Check(HRESULT hr, const char* what);

std::wstring Widen(std::string_view utf8);
std::string Narrow(std::wstring_view utf16);

}  // namespace win_d2d
