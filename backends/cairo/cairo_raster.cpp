// Drawing into memory with cairo: the raster device of builds whose windows
// draw with cairo.

#include <cairo.h>

#include <cstdint>

#include "backends/cairo/cairo_canvas.h"
#include "backends/cairo/png_decoder.h"
#include "fmx/raster.h"
#include "rtl/exception.h"

namespace cairo_backend {

namespace {

// cairo reads and writes the bitmap's own pixels: its premultiplied ARGB
// words are cairo's ARGB32 format.
cairo_surface_t* WrapPixels(const fmx::TBitmapData& pixels) {
  // The const is cast away because Paint has cairo write straight into the bitmap's pixels, while
  // SavePng only reads them; the stride is four bytes per pixel.
  auto* data = reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(pixels.Pixels()));
  return cairo_image_surface_create_for_data(data, CAIRO_FORMAT_ARGB32, pixels.Width(), pixels.Height(),
                                             pixels.Width() * 4);
}

class TCairoRasterDevice : public fmx::IRasterDevice {
public:
  void Paint(fmx::TBitmapData& pixels, float scale, const std::vector<fmx::TRectF>& dirty,
             const std::string& defaultFamily,
             const std::function<void(fmx::TCanvas&, const fmx::TRectF&)>& paint) override {
    // An empty dirty list or a zero-sized bitmap paints nothing.
    if (dirty.empty() || pixels.Width() == 0 || pixels.Height() == 0) return;
    cairo_surface_t* surface = WrapPixels(pixels);
    // FCache lives as long as the device, so shaped layouts and gradient images carry over from
    // one Paint to the next.
    PaintClearedRects(surface, scale, dirty, defaultFamily, FCache, paint);
    cairo_surface_destroy(surface);
  }

  std::shared_ptr<fmx::TBitmapData> DecodePng(std::span<const unsigned char> bytes) override {
    return cairo_backend::DecodePng(bytes);
  }

  void SavePng(const fmx::TBitmapData& pixels, const std::string& path) override {
    // A zero-sized image is refused before cairo is called.
    if (pixels.Width() == 0 || pixels.Height() == 0) throw rtl::EInvalidOperation("l'image n'a aucun pixel");
    cairo_surface_t* surface = WrapPixels(pixels);
    const cairo_status_t status = cairo_surface_write_to_png(surface, path.c_str());
    cairo_surface_destroy(surface);
    // The status is kept before the surface is destroyed, and cairo's own description of the error
    // goes into the message.
    if (status != CAIRO_STATUS_SUCCESS)
      throw rtl::Exception("impossible d'écrire " + path + " : " + cairo_status_to_string(status));
  }

private:
  // The device owns its drawing cache and lends it to each canvas that PaintClearedRects makes.
  TDrawingCache FCache;
};

}  // namespace

}  // namespace cairo_backend

std::unique_ptr<fmx::IRasterDevice> fmx::CreateRasterDevice() {
  return std::make_unique<cairo_backend::TCairoRasterDevice>();
}
