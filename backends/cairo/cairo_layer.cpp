// Layers of the cairo canvas: an image surface on the device grid, drawn
// with the transform the canvas had, shifted by whole device pixels, so
// that copying it back gives the very pixels that painting would have.

#include <cmath>

#include "backends/cairo/cairo_canvas.h"

namespace cairo_backend {

namespace {

struct TCairoLayer : fmx::TCanvasLayer {
  cairo_surface_t* Surface = nullptr;
  std::uint64_t Version = 0;
  cairo_matrix_t Matrix{};
  fmx::TRectF Area;
  int Left = 0, Top = 0;

  ~TCairoLayer() override {
    if (Surface) cairo_surface_destroy(Surface);
  }

  bool Holds(std::uint64_t version, const cairo_matrix_t& m, const fmx::TRectF& area) const {
    return Surface && Version == version && Area == area && Matrix.xx == m.xx && Matrix.yy == m.yy &&
           Matrix.xy == m.xy && Matrix.yx == m.yx && Matrix.x0 == m.x0 && Matrix.y0 == m.y0;
  }
};

// Past this many device pixels a layer would take more memory than the
// window's own pixels are worth keeping twice.
constexpr double MaxLayerPixels = 8192.0 * 8192.0;

}  // namespace

TCairoCanvas::TCairoCanvas(cairo_t* cr, float scale, std::string defaultFamily, TDrawingCache& cache, TScaled)
    : FContext(cr), FScale(scale), FDefaultFamily(std::move(defaultFamily)), FCache(cache) {
  cairo_save(FContext);
}

void TCairoCanvas::DrawLayer(std::unique_ptr<fmx::TCanvasLayer>& layer, std::uint64_t version,
                             const fmx::TRectF& area, const std::function<void(fmx::TCanvas&)>& paint) {
  if (!(std::isfinite(area.Left) && std::isfinite(area.Top) && std::isfinite(area.Right) &&
        std::isfinite(area.Bottom)) ||
      area.IsEmpty())
    return;
  cairo_matrix_t m;
  cairo_get_matrix(FContext, &m);
  double x0 = area.Left, y0 = area.Top, x1 = area.Right, y1 = area.Bottom;
  cairo_user_to_device(FContext, &x0, &y0);
  cairo_user_to_device(FContext, &x1, &y1);
  const double left = std::floor(std::min(x0, x1)), top = std::floor(std::min(y0, y1));
  const double width = std::ceil(std::max(x0, x1)) - left, height = std::ceil(std::max(y0, y1)) - top;
  // Only a plain shift and scale keeps the device grid.
  if (m.xy != 0 || m.yx != 0 || !(width * height <= MaxLayerPixels) || width > 16384 || height > 16384) {
    paint(*this);
    return;
  }
  auto* kept = dynamic_cast<TCairoLayer*>(layer.get());
  if (!kept) {
    layer = std::make_unique<TCairoLayer>();
    kept = static_cast<TCairoLayer*>(layer.get());
  }
  if (!kept->Holds(version, m, area)) {
    const int w = static_cast<int>(width), h = static_cast<int>(height);
    if (kept->Surface && cairo_image_surface_get_width(kept->Surface) == w &&
        cairo_image_surface_get_height(kept->Surface) == h) {
      cairo_t* clear = cairo_create(kept->Surface);
      cairo_set_operator(clear, CAIRO_OPERATOR_CLEAR);
      cairo_paint(clear);
      cairo_destroy(clear);
    } else {
      if (kept->Surface) cairo_surface_destroy(kept->Surface);
      kept->Surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    }
    kept->Version = 0;
    if (cairo_surface_status(kept->Surface) != CAIRO_STATUS_SUCCESS) {
      paint(*this);
      return;
    }
    cairo_t* cr = cairo_create(kept->Surface);
    cairo_matrix_t shifted = m;
    shifted.x0 -= left;
    shifted.y0 -= top;
    cairo_set_matrix(cr, &shifted);
    {
      TCairoCanvas canvas(cr, FScale, FDefaultFamily, FCache, TScaled{});
      paint(canvas);
    }
    cairo_destroy(cr);
    kept->Version = version;
    kept->Matrix = m;
    kept->Area = area;
    kept->Left = static_cast<int>(left);
    kept->Top = static_cast<int>(top);
  }
  cairo_save(FContext);
  cairo_identity_matrix(FContext);
  cairo_set_source_surface(FContext, kept->Surface, kept->Left, kept->Top);
  cairo_rectangle(FContext, kept->Left, kept->Top, width, height);
  cairo_fill(FContext);
  cairo_restore(FContext);
}

}  // namespace cairo_backend
