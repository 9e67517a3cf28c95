// Drawing into memory with Direct2D: the raster device of builds whose
// windows draw with Direct2D, used by the headless windows on Windows.

#include <memory>

#include "backends/windows/direct2d/d2d_surface.h"
#include "backends/windows/direct2d/wic_png.h"
#include "backends/windows/direct2d/wic_png_writer.h"
#include "fmx/raster.h"

namespace win_d2d {

namespace {

class TD2DRasterDevice : public fmx::IRasterDevice {
public:
  void Paint(fmx::TBitmapData& pixels, float scale, const std::vector<fmx::TRectF>& dirty,
             const std::string& defaultFamily,
             const std::function<void(fmx::TCanvas&, const fmx::TRectF&)>& paint) override {
    if (dirty.empty() || pixels.Width() == 0 || pixels.Height() == 0) return;
    // A render target costs a device: one is kept for the size last drawn.
    // Only the dirty rectangles come back, so the rest of pixels stays.
    if (!FSurface || FSurface->Width() != pixels.Width() || FSurface->Height() != pixels.Height())
      FSurface = std::make_unique<TD2DSurface>(pixels.Width(), pixels.Height());
    // A lost device may have dropped this paint: the new target paints it again.
    if (!FSurface->Paint(dirty, scale, defaultFamily, paint)) FSurface->Paint(dirty, scale, defaultFamily, paint);
    FSurface->CopyPixels(pixels, dirty, scale);
  }

  std::shared_ptr<fmx::TBitmapData> DecodePng(std::span<const unsigned char> bytes) override {
    return win_d2d::DecodePng(bytes);
  }

  void SavePng(const fmx::TBitmapData& pixels, const std::string& path) override { win_d2d::SavePng(pixels, path); }

private:
  std::unique_ptr<TD2DSurface> FSurface;
};

}  // namespace

}  // namespace win_d2d

std::unique_ptr<fmx::IRasterDevice> fmx::CreateRasterDevice() {
  return std::make_unique<win_d2d::TD2DRasterDevice>();
}
