#pragma once

#include <memory>
#include <span>

#include "fmx/canvas.h"

namespace cairo_backend {

// Decodes a PNG held in memory into premultiplied ARGB pixels; nullptr when
// the bytes are not a readable PNG.
std::shared_ptr<fmx::TBitmapData> DecodePng(std::span<const unsigned char> bytes);

}  // namespace cairo_backend
