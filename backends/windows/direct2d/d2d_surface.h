#pragma once
// Pixels in memory drawn with Direct2D: a WIC bitmap and its render target.
// The window keeps its picture in one and copies the painted part to the
// screen; the headless platform hands the same pixels to the tests, so both
// draw through the very same code.

#include <d2d1.h>
#include <wincodec.h>

#include <functional>
#include <cstdint>
#include <string>
#include <vector>

#include "backends/windows/com/com_ptr.h"
#include "backends/windows/direct2d/bitmap_cache.h"
#include "backends/windows/direct2d/text_layout.h"
#include "fmx/canvas.h"

namespace win_d2d {

class TD2DSurface {
public:
  // width × height device pixels, transparent. Throws rtl::Exception when
  // Direct2D cannot draw here (under wine, without a display).
  TD2DSurface(int width, int height);

  int Width() const { return FWidth; }
  int Height() const { return FHeight; }

  // Clears each dirty rectangle (logical units, on whole device pixels) and
  // paints it through a canvas clipped to it. False when the device was
  // lost: the target is made again, and every pixel needs painting anew.
  // An error from paint leaves the target ready for the next paint.
  bool Paint(const std::vector<fmx::TRectF>& dirty, float scale, const std::string& defaultFamily,
             const std::function<void(fmx::TCanvas&, const fmx::TRectF&)>& paint);

  // Copies the pixels (premultiplied ARGB) into out, which must have this
  // size: all of them, or those of the given rectangles (logical units at
  // scale, widened to whole pixels).
  void CopyPixels(fmx::TBitmapData& out) const;
  void CopyPixels(fmx::TBitmapData& out, const std::vector<fmx::TRectF>& rects, float scale) const;
  // Calls use with the pixels in place: premultiplied BGRA rows of stride
  // bytes.
  void WithPixels(const std::function<void(const unsigned char* pixels, unsigned stride)>& use) const;

  // The next paint finds the device lost, as after a driver update.
  void LoseDeviceForTesting() { FLoseDevice = true; }

private:
  void CreateTarget();

  int FWidth;
  int FHeight;
  wincom::TComPtr<IWICBitmap> FBitmap;
  wincom::TComPtr<ID2D1RenderTarget> FTarget;
  std::uint64_t FTargetGeneration = 0;
  TBitmapCache FBitmaps;
  TTextCache FText;
  bool FLoseDevice = false;
};

}  // namespace win_d2d
