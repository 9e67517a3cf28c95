#pragma once
// Writing pixels to a PNG file through WIC.

#include <string>

#include "fmx/canvas.h"

namespace win_d2d {

// pixels: premultiplied ARGB, written with straight alpha as PNG wants.
// Throws rtl::Exception on failure.
void SavePng(const fmx::TBitmapData& pixels, const std::string& path);

}  // namespace win_d2d
