#pragma once
// PNG decoding through WIC, to the framework's premultiplied ARGB pixels.

#include <memory>
#include <span>

#include "fmx/canvas.h"

namespace win_d2d {

// nullptr when the bytes are not a PNG WIC can read, or too large to hold.
std::shared_ptr<fmx::TBitmapData> DecodePng(std::span<const unsigned char> bytes);

}  // namespace win_d2d
