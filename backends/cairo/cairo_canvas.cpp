/*
 * Implements the fmx canvas on a cairo context in logical units, the constructor having scaled the
 * context once by the display scale. Each drawing call checks its coordinates, sets a source (a
 * solid colour, a gradient or a bitmap pattern), then fills, strokes or masks. Save and Restore
 * are counted, so the destructor unwinds any saves left open as well as its own. Large gradients
 * are drawn once at a quarter of the resolution into an image kept in the shared TDrawingCache and
 * sampled bilinearly on later paints. PaintClearedRects drives a paint: for each dirty rectangle
 * it clears the pixels, builds a canvas clipped to it and calls the paint callback.
 */
#include "backends/cairo/cairo_canvas.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "backends/cairo/text_layout.h"

namespace cairo_backend {

namespace {

// A non-finite opacity counts as 0, so callers that test it draw nothing.
double Clamp01(float v) { return std::isfinite(v) ? std::clamp(static_cast<double>(v), 0.0, 1.0) : 0.0; }

bool Drawable(const fmx::TRectF& r) {
  return std::isfinite(r.Left) && std::isfinite(r.Top) && std::isfinite(r.Right) && std::isfinite(r.Bottom) &&
         !r.IsEmpty();
}

// Channels are scaled from 0..255 to 0..1, and the colour's own alpha is multiplied by the
// opacity.
void AddColorStop(cairo_pattern_t* pattern, double offset, fmx::TAlphaColor c, double opacity) {
  cairo_pattern_add_color_stop_rgba(pattern, offset, fmx::RedOf(c) / 255.0, fmx::GreenOf(c) / 255.0,
                                    fmx::BlueOf(c) / 255.0, fmx::AlphaOf(c) / 255.0 * opacity);
}

void RoundRectPath(cairo_t* cr, const fmx::TRectF& r, float radius) {
  // The radius is capped at half the shorter side: a 100 × 20 rectangle with radius 15 gets 10, so
  // its ends become half-circles.
  const double rad = std::clamp(static_cast<double>(radius), 0.0, std::min(r.Width(), r.Height()) / 2.0);
  // A zero or negative radius gives a plain rectangle.
  if (!(rad > 0)) {
    cairo_rectangle(cr, r.Left, r.Top, r.Width(), r.Height());
    return;
  }
  const double deg = std::numbers::pi / 180.0;
  cairo_new_sub_path(cr);
  // The four corner arcs run clockwise in y-down space, from the top-right corner round to the
  // top-left.
  cairo_arc(cr, r.Right - rad, r.Top + rad, rad, -90 * deg, 0);
  cairo_arc(cr, r.Right - rad, r.Bottom - rad, rad, 0, 90 * deg);
  cairo_arc(cr, r.Left + rad, r.Bottom - rad, rad, 90 * deg, 180 * deg);
  cairo_arc(cr, r.Left + rad, r.Top + rad, rad, 180 * deg, 270 * deg);
  cairo_close_path(cr);
}

// A linear gradient in the unit square of a w × h rectangle at its origin.
cairo_pattern_t* LinearGradient(const fmx::TGradient& g, double w, double h, double opacity) {
  cairo_pattern_t* pattern =
      cairo_pattern_create_linear(g.StartPosition.X, g.StartPosition.Y, g.StopPosition.X, g.StopPosition.Y);
  cairo_matrix_t toUnitSquare;
  // The pattern matrix maps user space to pattern space: with w = 200 and h = 100, the point (100,
  // 50) lands on (0.5, 0.5) of the unit square.
  cairo_matrix_init_scale(&toUnitSquare, 1 / w, 1 / h);
  cairo_pattern_set_matrix(pattern, &toUnitSquare);
  AddColorStop(pattern, 0, g.StartColor, opacity);
  AddColorStop(pattern, 1, g.StopColor, opacity);
  // PAD repeats the end colours beyond the start and stop positions.
  cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
  return pattern;
}

// Below 128 × 128 device pixels the gradient is computed directly at every paint.
constexpr double CachedGradientPixels = 128.0 * 128.0;
// Interpolating between samples of a linear ramp gives the ramp back: an
// image of a gradient sampled at every fourth device pixel gives the same
// colours (within two levels of 255, where rounding and the bend at a stop
// inside the rectangle add up) from a sixteenth of the memory that the
// window's own pixels take, and copying it costs a fraction of computing it.
constexpr int GradientImageStep = 4;

}  // namespace

cairo_pattern_t* TCairoCanvas::GradientPattern(const fmx::TGradient& g, double w, double h, double opacity) {
  const double scale = FScale;
  // The device size is rounded up: a width of 300 at scale 1.5 gives 450 pixels.
  const int pw = int(std::ceil(w * scale)), ph = int(std::ceil(h * scale));
  if (double(pw) * double(ph) < CachedGradientPixels || pw > 16384 || ph > 16384)
    return LinearGradient(g, w, h, opacity);
  // Sample (i, j) of the image is the gradient at the centre of device
  // pixel (i * step, j * step): image coordinates are device coordinates
  // divided by the step and moved so that the centres meet.
  constexpr double step = GradientImageStep;
  // With a step of 4 the shift is 0.375. Device pixel 8, centred at 8.5, maps to 8.5 / 4 + 0.375 =
  // 2.5, the centre of sample 2.
  constexpr double shift = 0.5 - 0.5 / step;
  if (!FCache.Gradient().Matches(g, w, h, opacity, scale)) {
    // Samples sit at device pixels 0, step, 2·step and so on, up to at least the last pixel. For
    // pw = 450 that is (449 + 3) / 4 + 1 = 114 samples, the last at device 452.
    const int iw = (pw - 1 + GradientImageStep - 1) / GradientImageStep + 1;
    const int ih = (ph - 1 + GradientImageStep - 1) / GradientImageStep + 1;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, iw, ih);
    cairo_t* cr = cairo_create(surface);
    // The image is drawn with user space mapped to user · scale / step + shift, the same mapping
    // the returned pattern uses below.
    cairo_translate(cr, shift, shift);
    cairo_scale(cr, scale / step, scale / step);
    cairo_pattern_t* linear = LinearGradient(g, w, h, opacity);
    cairo_set_source(cr, linear);
    // cairo holds its own reference to a source, so the local one can be dropped before painting.
    cairo_pattern_destroy(linear);
    cairo_paint(cr);
    cairo_destroy(cr);
    // The cache takes over the surface and destroys the one it held before.
    FCache.KeepGradient({g, w, h, opacity, scale, surface});
  }
  cairo_pattern_t* pattern = cairo_pattern_create_for_surface(FCache.Gradient().Surface);
  cairo_matrix_t toImage;
  cairo_matrix_init_translate(&toImage, shift, shift);
  // cairo_matrix_scale applies its scale before the existing translation, giving user · scale /
  // step + shift as in the drawing above.
  cairo_matrix_scale(&toImage, scale / step, scale / step);
  cairo_pattern_set_matrix(pattern, &toImage);
  // Bilinear filtering between samples rebuilds the linear ramp.
  cairo_pattern_set_filter(pattern, CAIRO_FILTER_BILINEAR);
  cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
  return pattern;
}

// A non-finite or non-positive scale falls back to 1.
TCairoCanvas::TCairoCanvas(cairo_t* cr, float scale, std::string defaultFamily, TDrawingCache& cache)
    : FContext(cr),
      FScale(std::isfinite(scale) && scale > 0 ? scale : 1.0f),
      FDefaultFamily(std::move(defaultFamily)),
      FCache(cache) {
  // The save comes before the scale, so the destructor's last restore removes the scale along with
  // everything the canvas changed.
  cairo_save(FContext);
  cairo_scale(FContext, FScale, FScale);
}

TCairoCanvas::~TCairoCanvas() {
  // Unbalanced Save calls must not leak into the caller's context.
  while (FSaveDepth-- > 0) cairo_restore(FContext);
  cairo_restore(FContext);
}

void TCairoCanvas::Save() {
  cairo_save(FContext);
  ++FSaveDepth;
}

void TCairoCanvas::Restore() {
  // A Restore without a matching Save is ignored, so it can never pop the constructor's own save.
  if (FSaveDepth == 0) return;
  cairo_restore(FContext);
  --FSaveDepth;
}

void TCairoCanvas::Translate(float dx, float dy) {
  // Non-finite offsets are dropped, leaving the transform unchanged.
  if (std::isfinite(dx) && std::isfinite(dy)) cairo_translate(FContext, dx, dy);
}

void TCairoCanvas::IntersectClip(const fmx::TRectF& rect) {
  // An undrawable rectangle clips to an empty area, so nothing shows until the matching Restore.
  if (Drawable(rect))
    cairo_rectangle(FContext, rect.Left, rect.Top, rect.Width(), rect.Height());
  else
    cairo_rectangle(FContext, 0, 0, 0, 0);
  cairo_clip(FContext);
}

void TCairoCanvas::SetColor(fmx::TAlphaColor c, float opacity) {
  cairo_set_source_rgba(FContext, fmx::RedOf(c) / 255.0, fmx::GreenOf(c) / 255.0, fmx::BlueOf(c) / 255.0,
                        fmx::AlphaOf(c) / 255.0 * Clamp01(opacity));
}

bool TCairoCanvas::SetBrush(const fmx::TRectF& rect, const fmx::TBrush& brush, float opacity) {
  // A rectangle that cannot be drawn or an opacity of 0 sets no source, and the caller then skips
  // its fill.
  if (!Drawable(rect) || !(Clamp01(opacity) > 0)) return false;
  switch (brush.Kind) {
    case fmx::TBrushKind::None: return false;
    case fmx::TBrushKind::Solid: SetColor(brush.Color, opacity); return true;
    case fmx::TBrushKind::Gradient: {
      // The positions live in the rectangle's unit square, and so does the
      // gradient: a diagonal one meets the other two corners half-way,
      // whatever the rectangle's proportions.
      const auto& g = brush.Gradient;
      const double w = rect.Width(), h = rect.Height();
      // The sum is non-finite whenever any of the four positions is non-finite.
      if (!std::isfinite(double(g.StartPosition.X) + g.StartPosition.Y + g.StopPosition.X + g.StopPosition.Y))
        return false;
      cairo_pattern_t* pattern = GradientPattern(brush.Gradient, w, h, Clamp01(opacity));
      cairo_matrix_t toPattern;
      cairo_pattern_get_matrix(pattern, &toPattern);
      cairo_matrix_t fromRect;
      cairo_matrix_init_translate(&fromRect, -rect.Left, -rect.Top);
      // The translation is applied first, then the gradient's own matrix. For a rectangle at (50,
      // 20), the point (50, 20) reaches the gradient as the origin.
      cairo_matrix_multiply(&toPattern, &fromRect, &toPattern);
      cairo_pattern_set_matrix(pattern, &toPattern);
      cairo_set_source(FContext, pattern);
      cairo_pattern_destroy(pattern);
      return true;
    }
  }
  // A kind outside the three cases draws nothing.
  return false;
}

void TCairoCanvas::FillRect(const fmx::TRectF& rect, const fmx::TBrush& brush, float opacity) {
  if (!SetBrush(rect, brush, opacity)) return;
  cairo_rectangle(FContext, rect.Left, rect.Top, rect.Width(), rect.Height());
  cairo_fill(FContext);
}

void TCairoCanvas::FillRoundRect(const fmx::TRectF& rect, float radius, const fmx::TBrush& brush, float opacity) {
  if (!SetBrush(rect, brush, opacity)) return;
  RoundRectPath(FContext, rect, std::isfinite(radius) ? radius : 0);
  cairo_fill(FContext);
}

void TCairoCanvas::StrokeRect(const fmx::TRectF& rect, fmx::TAlphaColor color, float thickness, float opacity) {
  if (!Drawable(rect) || !std::isfinite(thickness) || thickness <= 0) return;
  // The frame lies inside the edges: the outer rectangle less the inner one.
  const float t = std::min({thickness, rect.Width() / 2, rect.Height() / 2});
  SetColor(color, opacity);
  cairo_save(FContext);
  // Under even-odd, only the area inside the outer rectangle and outside the inner one is filled;
  // save and restore keep the rule from outlasting this call.
  cairo_set_fill_rule(FContext, CAIRO_FILL_RULE_EVEN_ODD);
  cairo_rectangle(FContext, rect.Left, rect.Top, rect.Width(), rect.Height());
  cairo_rectangle(FContext, rect.Left + t, rect.Top + t, rect.Width() - 2 * t, rect.Height() - 2 * t);
  cairo_fill(FContext);
  cairo_restore(FContext);
}

void TCairoCanvas::StrokeLine(fmx::TPointF from, fmx::TPointF to, fmx::TAlphaColor color, float thickness,
                              float opacity) {
  if (!std::isfinite(from.X + from.Y + to.X + to.Y) || !std::isfinite(thickness) || thickness <= 0) return;
  SetColor(color, opacity);
  cairo_set_line_width(FContext, thickness);
  // Butt caps end the line exactly at from and to.
  cairo_set_line_cap(FContext, CAIRO_LINE_CAP_BUTT);
  cairo_move_to(FContext, from.X, from.Y);
  cairo_line_to(FContext, to.X, to.Y);
  cairo_stroke(FContext);
}

cairo_pattern_t* TCairoCanvas::BitmapPattern(const fmx::TBitmapData& bitmap, const fmx::TRectF& dest) {
  // cairo only reads a source surface; the cast lets it wrap const pixels.
  auto* data = reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(bitmap.Pixels()));
  cairo_surface_t* surface = cairo_image_surface_create_for_data(data, CAIRO_FORMAT_ARGB32, bitmap.Width(),
                                                                 bitmap.Height(), bitmap.Width() * 4);
  cairo_pattern_t* pattern = cairo_pattern_create_for_surface(surface);
  // The pattern keeps its own reference to the surface. The bitmap's pixels are read only while
  // the pattern lives, within the drawing call.
  cairo_surface_destroy(surface);
  // The pattern maps user space to bitmap pixels.
  cairo_matrix_t m;
  // The translation applies first, then the scale: with dest from 10 to 42 and a 64-pixel-wide
  // bitmap, user x = 26 maps to (26 − 10) · 2 = 32, the bitmap's middle column.
  cairo_matrix_init_scale(&m, bitmap.Width() / static_cast<double>(dest.Width()),
                          bitmap.Height() / static_cast<double>(dest.Height()));
  cairo_matrix_translate(&m, -dest.Left, -dest.Top);
  cairo_pattern_set_matrix(pattern, &m);
  // Shrinking by half or more needs GOOD's box filter, or icons lose their
  // strokes; above that bilinear looks the same and costs a tenth (the
  // window's photograph, shrunk by 1.6, takes 1 ms instead of 10).
  const double shrink = std::max(bitmap.Width() / static_cast<double>(dest.Width() * FScale),
                                 bitmap.Height() / static_cast<double>(dest.Height() * FScale));
  cairo_pattern_set_filter(pattern, shrink >= 2 ? CAIRO_FILTER_GOOD : CAIRO_FILTER_BILINEAR);
  // PAD keeps bilinear sampling from fading the edges to transparent.
  cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
  return pattern;
}

void TCairoCanvas::DrawBitmap(const fmx::TBitmapData& bitmap, const fmx::TRectF& dest, float opacity) {
  if (!Drawable(dest) || bitmap.Width() <= 0 || bitmap.Height() <= 0 || !(Clamp01(opacity) > 0)) return;
  cairo_pattern_t* pattern = BitmapPattern(bitmap, dest);
  cairo_save(FContext);
  // The clip keeps the padded edges from spreading past dest.
  cairo_rectangle(FContext, dest.Left, dest.Top, dest.Width(), dest.Height());
  cairo_clip(FContext);
  cairo_set_source(FContext, pattern);
  cairo_paint_with_alpha(FContext, Clamp01(opacity));
  cairo_restore(FContext);
  cairo_pattern_destroy(pattern);
}

void TCairoCanvas::DrawBitmapMask(const fmx::TBitmapData& bitmap, const fmx::TRectF& dest, fmx::TAlphaColor color,
                                  float opacity) {
  if (!Drawable(dest) || bitmap.Width() <= 0 || bitmap.Height() <= 0 || !(Clamp01(opacity) > 0)) return;
  cairo_pattern_t* pattern = BitmapPattern(bitmap, dest);
  cairo_save(FContext);
  cairo_rectangle(FContext, dest.Left, dest.Top, dest.Width(), dest.Height());
  cairo_clip(FContext);
  SetColor(color, opacity);
  // The bitmap's alpha masks the solid colour, so only the bitmap's shape is painted, in that
  // colour.
  cairo_mask(FContext, pattern);
  cairo_restore(FContext);
  cairo_pattern_destroy(pattern);
}

void TCairoCanvas::FillText(const fmx::TRectF& rect, std::string_view text, const fmx::TTextLayout& layout,
                            float opacity) {
  if (!Drawable(rect) || text.empty() || !(Clamp01(opacity) > 0)) return;
  DrawText(FCache, FContext, rect, text, layout, opacity, FDefaultFamily);
}

fmx::TSizeF TCairoCanvas::MeasureText(std::string_view text, const fmx::TFontSpec& font, float maxWidth) {
  // A non-finite maximum width is passed on as 0.
  return cairo_backend::MeasureText(FCache, FContext, text, font, std::isfinite(maxWidth) ? maxWidth : 0,
                                    FDefaultFamily);
}

void PaintClearedRects(cairo_surface_t* surface, float scale, const std::vector<fmx::TRectF>& rects,
                       const std::string& defaultFamily, TDrawingCache& cache,
                       const std::function<void(fmx::TCanvas&, const fmx::TRectF&)>& paint) {
  cairo_t* cr = cairo_create(surface);
  for (const fmx::TRectF& rect : rects) {
    cairo_save(cr);
    // The rectangles are logical and the context is still in device pixels, so they are scaled
    // here.
    cairo_rectangle(cr, rect.Left * scale, rect.Top * scale, rect.Width() * scale, rect.Height() * scale);
    cairo_clip(cr);
    // CLEAR makes each pixel in the clip transparent; OVER is restored so the canvas draws over
    // that transparency.
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    {
      // The canvas lives in its own scope so that its destructor restores its state before
      // cairo_restore pops the clip.
      TCairoCanvas canvas(cr, scale, defaultFamily, cache);
      paint(canvas, rect);
    }
    cairo_restore(cr);
  }
  cairo_destroy(cr);
  // The flush completes drawing on the surface before the caller reads its memory.
  cairo_surface_flush(surface);
}

}  // namespace cairo_backend
