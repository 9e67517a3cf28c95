#pragma once
// Reading a PNG's size without decoding it, and shrinking decoded pixels.

#include <memory>
#include <span>

#include "fmx/canvas.h"
#include "fmx/types.h"

namespace fmx {

// Width and height from a PNG's header; {0, 0} when the bytes are no PNG.
struct TPixelSize {
  int Width = 0;
  int Height = 0;
};
TPixelSize PngSize(std::span<const unsigned char> png);
// A position in pixels within a larger image.
struct TPixelOffset {
  int Left = 0;
  int Top = 0;
};

// Averages each output pixel over the source area it covers. width and
// height must be positive and no larger than the source's.
std::shared_ptr<TBitmapData> ShrinkBitmap(const TBitmapData& source, int width, int height);

}  // namespace fmx
