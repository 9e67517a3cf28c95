#pragma once
// Device bitmaps of the framework's decoded images, kept for one render
// target: uploading the window's photograph at every paint would cost more
// than drawing it.

#include <d2d1.h>

#include <map>
#include <tuple>

#include "backends/windows/com/com_ptr.h"
#include "fmx/canvas.h"

namespace win_d2d {

class TBitmapCache {
public:
  // The image at deviceWidth × deviceHeight pixels: the image itself, or
  // one shrunk with a box filter (Direct2D's bilinear filter drops the
  // strokes of an icon shrunk by half or more). With a mask colour, every
  // pixel takes that colour at its own alpha. nullptr when the target
  // cannot make the bitmap.
  ID2D1Bitmap* Find(ID2D1RenderTarget& target, const fmx::TBitmapData& image, int deviceWidth, int deviceHeight,
                    bool mask, fmx::TAlphaColor maskColor);
  void Clear() { FBitmaps.clear(); }

private:
  // The image's address, with its size and a sample of its pixels, so that
  // another image made later at the same address is not taken for it.
  using TKey = std::tuple<const void*, int, int, std::uint64_t, int, int, bool, fmx::TAlphaColor>;
  std::map<TKey, wincom::TComPtr<ID2D1Bitmap>> FBitmaps;
};

}  // namespace win_d2d
