/*
 * Owns what cairo drawing keeps between paints: one pango context set for unhinted metrics and
 * unrounded glyph positions, a map of shaped layouts holding one reference each, and one gradient
 * image surface. Layouts are handed out with an extra reference that the caller releases. When the
 * map reaches MaxLayouts it is emptied whole before the next layout is added. The destructor
 * releases the layouts, the gradient surface and the context.
 */
#include "backends/cairo/drawing_cache.h"

namespace cairo_backend {

TDrawingCache::TDrawingCache() : FTextContext(pango_font_map_create_context(pango_cairo_font_map_get_default())) {
  // Unhinted metrics and unrounded positions keep a text's size the same
  // at every display scale, so layouts do not reflow when the scale changes.
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
  pango_cairo_context_set_font_options(FTextContext, options);
  cairo_font_options_destroy(options);
  pango_context_set_round_glyph_positions(FTextContext, FALSE);
}

TDrawingCache::~TDrawingCache() {
  ForgetLayouts();
  if (FGradient.Surface) cairo_surface_destroy(FGradient.Surface);
  g_object_unref(FTextContext);
}

PangoLayout* TDrawingCache::FindLayout(const std::string& key) const {
  auto it = FLayouts.find(key);
  // The returned layout carries a reference of its own, so the caller unrefs it while the map
  // keeps its own.
  return it == FLayouts.end() ? nullptr : static_cast<PangoLayout*>(g_object_ref(it->second));
}

void TDrawingCache::KeepLayout(const std::string& key, PangoLayout* layout) {
  // At 128 layouts the whole map is dropped, not just one entry.
  if (FLayouts.size() >= MaxLayouts) ForgetLayouts();
  auto [it, added] = FLayouts.emplace(key, layout);
  // For a key already present, emplace keeps the old layout and no reference is taken on the new
  // one.
  if (added) g_object_ref(layout);
}

void TDrawingCache::ForgetLayouts() {
  for (auto& entry : FLayouts) g_object_unref(entry.second);
  FLayouts.clear();
}

bool TDrawingCache::TGradientImage::Matches(const fmx::TGradient& g, double w, double h, double opacity,
                                            double scale) const {
  // Every field is compared exactly, so any change in size, scale, opacity, colour or position
  // rebuilds the image.
  return Surface && Width == w && Height == h && Opacity == opacity && Scale == scale &&
         Gradient.StartColor == g.StartColor && Gradient.StopColor == g.StopColor &&
         Gradient.StartPosition == g.StartPosition && Gradient.StopPosition == g.StopPosition;
}

void TDrawingCache::KeepGradient(const TGradientImage& image) {
  // Keeping the same surface again does not destroy it.
  if (FGradient.Surface && FGradient.Surface != image.Surface) cairo_surface_destroy(FGradient.Surface);
  FGradient = image;
}

}  // namespace cairo_backend
