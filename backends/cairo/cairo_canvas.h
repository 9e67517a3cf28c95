#pragma once
// The cairo canvas of the GTK and headless windows: draws with cairo in
// logical units on a cairo context whose user space is device pixels.

#include <cairo.h>

#include <functional>
#include <string>
#include <vector>

#include "backends/cairo/drawing_cache.h"
#include "fmx/canvas.h"

namespace cairo_backend {

// Clears each rectangle (logical units at scale, on whole device pixels) of
// the image surface to transparent and hands paint a canvas clipped to it.
// A window system hands over undefined pixels; clearing keeps a missed paint
// visible as transparency.
void PaintClearedRects(cairo_surface_t* surface, float scale, const std::vector<fmx::TRectF>& rects,
                       const std::string& defaultFamily, TDrawingCache& cache,
                       const std::function<void(fmx::TCanvas&, const fmx::TRectF&)>& paint);

class TCairoCanvas : public fmx::TCanvas {
public:
  // cr: a context on the target, with device pixels as user space; the
  // canvas scales it once by scale and restores it when destroyed.
  // defaultFamily: the family of fonts that name none. cache: what its
  // owner keeps between paints; it outlives the canvas.
  TCairoCanvas(cairo_t* cr, float scale, std::string defaultFamily, TDrawingCache& cache);
  ~TCairoCanvas() override;
  TCairoCanvas(const TCairoCanvas&) = delete;
  TCairoCanvas& operator=(const TCairoCanvas&) = delete;

  cairo_t* Context() const { return FContext; }

  float Scale() const override { return FScale; }
  void Save() override;
  void Restore() override;
  void Translate(float dx, float dy) override;
  void IntersectClip(const fmx::TRectF& rect) override;

  void FillRect(const fmx::TRectF& rect, const fmx::TBrush& brush, float opacity) override;
  void FillRoundRect(const fmx::TRectF& rect, float radius, const fmx::TBrush& brush, float opacity) override;
  void StrokeRect(const fmx::TRectF& rect, fmx::TAlphaColor color, float thickness, float opacity) override;
  void StrokeLine(fmx::TPointF from, fmx::TPointF to, fmx::TAlphaColor color, float thickness,
                  float opacity) override;
  void DrawBitmap(const fmx::TBitmapData& bitmap, const fmx::TRectF& dest, float opacity) override;
  void DrawBitmapMask(const fmx::TBitmapData& bitmap, const fmx::TRectF& dest, fmx::TAlphaColor color,
                      float opacity) override;
  void FillText(const fmx::TRectF& rect, std::string_view text, const fmx::TTextLayout& layout,
                float opacity) override;
  fmx::TSizeF MeasureText(std::string_view text, const fmx::TFontSpec& font, float maxWidth) override;
  void DrawLayer(std::unique_ptr<fmx::TCanvasLayer>& layer, std::uint64_t version, const fmx::TRectF& area,
                 const std::function<void(fmx::TCanvas&)>& paint) override;

private:
  struct TScaled {};
  // A canvas on cr whose transform is already the one to draw with.
  TCairoCanvas(cairo_t* cr, float scale, std::string defaultFamily, TDrawingCache& cache, TScaled);

  // Sets the brush as source over rect; false when nothing would show.
  bool SetBrush(const fmx::TRectF& rect, const fmx::TBrush& brush, float opacity);
  void SetColor(fmx::TAlphaColor color, float opacity);
  cairo_pattern_t* BitmapPattern(const fmx::TBitmapData& bitmap, const fmx::TRectF& dest);

  // The pattern of a gradient filling a w × h rectangle at the origin.
  cairo_pattern_t* GradientPattern(const fmx::TGradient& gradient, double w, double h, double opacity);

  cairo_t* FContext;
  float FScale;
  std::string FDefaultFamily;
  TDrawingCache& FCache;
  int FSaveDepth = 0;
};

}  // namespace cairo_backend
