#pragma once
// A part of a large picture fitted in advance to the size the window draws
// it at, stored in the executable as the very pixels the canvas draws: it
// is drawn where it lies, with nothing to decode and no copy to hold.
// Layout, little-endian 32-bit numbers:
//   "VPIX", width, height, left, top, three zero words, then width x height
//   pixels, premultiplied ARGB, row by row;
// left and top place the part in the fitted picture. The header keeps the
// pixels as aligned as the bytes that hold them.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "fmx/bitmap_scaling.h"
#include "fmx/canvas.h"

namespace fmx {

struct TFittedPixels {
  TPixelSize Size;
  TPixelOffset Offset;
  const std::uint32_t* Pixels = nullptr;
};

// Nothing when the bytes are not such a part (wrong mark or length, pixels
// not aligned for 32-bit reads, or a big-endian machine).
std::optional<TFittedPixels> ReadFittedPixels(std::span<const unsigned char> bytes);

// The bytes of a part, as the artwork tool writes them.
std::vector<unsigned char> FittedPixelsBytes(const TBitmapData& part, TPixelOffset offset);

}  // namespace fmx
