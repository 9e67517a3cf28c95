/*
 * Shapes, draws and measures text with pango on cairo. NewLayout builds a layout from a font spec
 * and normalized text, and BuildLayout adds width, wrapping, alignment and ellipsis from a
 * TTextLayout. CreateTextLayout keeps built layouts in the TDrawingCache under a key made from
 * every input, so a label drawn again reuses its layout. DrawText places the layout's logical
 * extents inside the rect and paints it in the layout's colour scaled by opacity. MeasureText
 * builds an uncached layout only to read its extents.
 */
#include "backends/cairo/text_layout.h"

#include <algorithm>
#include <cmath>

namespace cairo_backend {

namespace {

// Windows line breaks are one break, not two.
std::string NormalizeBreaks(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      result += '\n';
      // A "\r\n" pair becomes one '\n' and a lone '\r' becomes '\n' too: "a\r\nb\rc" gives
      // "a\nb\nc".
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      result += text[i];
    }
  }
  return result;
}

PangoFontDescription* FontDescription(const fmx::TFontSpec& font, const std::string& defaultFamily) {
  PangoFontDescription* desc = pango_font_description_new();
  // An empty family falls back to defaultFamily, and to "Sans" when that is empty as well.
  const std::string& family = font.Family.empty() ? defaultFamily : font.Family;
  pango_font_description_set_family(desc, family.empty() ? "Sans" : family.c_str());
  // A non-finite, zero or negative size becomes 12. It is set as an absolute size, so it is in
  // cairo user units rather than points.
  const float size = std::isfinite(font.Size) && font.Size > 0 ? font.Size : 12.0f;
  pango_font_description_set_absolute_size(desc, static_cast<double>(size) * PANGO_SCALE);
  pango_font_description_set_weight(desc, font.Bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_font_description_set_style(desc, font.Italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  return desc;
}

int PangoUnits(float v) {
  if (!std::isfinite(v) || v <= 0) return 0;
  // Pango lengths are in 1/PANGO_SCALE units (1024), so 10.5 becomes 10752. Zero, negative or
  // non-finite input gives 0.
  return static_cast<int>(std::lround(static_cast<double>(v) * PANGO_SCALE));
}

PangoLayout* NewLayout(TDrawingCache& cache, cairo_t* cr, std::string_view text, const fmx::TFontSpec& font,
                       const std::string& defaultFamily) {
  PangoContext* context = cache.TextContext();
  pango_cairo_update_context(cr, context);
  PangoLayout* layout = pango_layout_new(context);
  PangoFontDescription* desc = FontDescription(font, defaultFamily);
  pango_layout_set_font_description(layout, desc);
  pango_font_description_free(desc);
  const std::string normalized = NormalizeBreaks(text);
  pango_layout_set_text(layout, normalized.c_str(), static_cast<int>(normalized.size()));
  // A word cut at a character ends there, without pango's hyphen.
  PangoAttrList* attributes = pango_attr_list_new();
  pango_attr_list_insert(attributes, pango_attr_insert_hyphens_new(FALSE));
  pango_layout_set_attributes(layout, attributes);
  pango_attr_list_unref(attributes);
  return layout;
}

PangoLayout* BuildLayout(TDrawingCache& cache, cairo_t* cr, std::string_view text, const fmx::TTextLayout& layout,
                         float width, float height, const std::string& defaultFamily) {
  PangoLayout* result = NewLayout(cache, cr, text, layout.Font, defaultFamily);
  // Only wrapped or ellipsized layouts get a width and an alignment; DrawText positions the
  // unbounded ones itself.
  if (layout.WordWrap || layout.Ellipsis) {
    pango_layout_set_width(result, PangoUnits(width));
    pango_layout_set_wrap(result, PANGO_WRAP_WORD_CHAR);
    switch (layout.HorzAlign) {
      case fmx::TTextAlign::Leading: pango_layout_set_alignment(result, PANGO_ALIGN_LEFT); break;
      case fmx::TTextAlign::Center: pango_layout_set_alignment(result, PANGO_ALIGN_CENTER); break;
      case fmx::TTextAlign::Trailing: pango_layout_set_alignment(result, PANGO_ALIGN_RIGHT); break;
    }
  }
  if (layout.Ellipsis) {
    pango_layout_set_ellipsize(result, PANGO_ELLIPSIZE_END);
    // Without wrapping each paragraph is one line, cut to the width.
    pango_layout_set_height(result, layout.WordWrap ? PangoUnits(height) : -1);
  }
  return result;
}

}  // namespace

// Shaping and line breaking cost most of a label's drawing, and labels are
// drawn again with the same text far more often than their text changes:
// layouts are kept by everything that shapes them. The context tells its
// layouts when the display's transform changes them.
PangoLayout* CreateTextLayout(TDrawingCache& cache, cairo_t* cr, std::string_view text, const fmx::TTextLayout& layout,
                              float width, float height, const std::string& defaultFamily) {
  const std::string key = fmx::TextLayoutKey(text, layout, width, height, defaultFamily);
  // The context is updated even when a kept layout is returned, so a cached layout follows cr's
  // current transform before it is shown.
  pango_cairo_update_context(cr, cache.TextContext());
  if (PangoLayout* kept = cache.FindLayout(key)) return kept;
  PangoLayout* result = BuildLayout(cache, cr, text, layout, width, height, defaultFamily);
  cache.KeepLayout(key, result);
  return result;
}

void DrawText(TDrawingCache& cache, cairo_t* cr, const fmx::TRectF& rect, std::string_view text, const fmx::TTextLayout& layout,
              float opacity, const std::string& defaultFamily) {
  if (text.empty()) return;
  PangoLayout* pango = CreateTextLayout(cache, cr, text, layout, rect.Width(), rect.Height(), defaultFamily);
  PangoRectangle logical;
  pango_layout_get_extents(pango, nullptr, &logical);
  // Logical extents come back in pango units and are scaled down to user units.
  const float textWidth = static_cast<float>(logical.width) / PANGO_SCALE;
  const float textHeight = static_cast<float>(logical.height) / PANGO_SCALE;

  float x = rect.Left;
  // A layout with a width aligns its lines itself; an unbounded one is
  // placed here.
  if (!layout.WordWrap && !layout.Ellipsis) {
    // With a rect 100 wide and text 60 wide, centred text starts at Left+20 and trailing text at
    // Left+40. Text wider than the rect gets a negative offset and spills to the left.
    if (layout.HorzAlign == fmx::TTextAlign::Center) x += (rect.Width() - textWidth) / 2;
    if (layout.HorzAlign == fmx::TTextAlign::Trailing) x += rect.Width() - textWidth;
  }
  float y = rect.Top;
  // Vertical alignment applies in every mode, using the height of all lines together.
  if (layout.VertAlign == fmx::TTextAlign::Center) y += (rect.Height() - textHeight) / 2;
  if (layout.VertAlign == fmx::TTextAlign::Trailing) y += rect.Height() - textHeight;

  const fmx::TAlphaColor c = layout.Color;
  cairo_set_source_rgba(cr, fmx::RedOf(c) / 255.0, fmx::GreenOf(c) / 255.0, fmx::BlueOf(c) / 255.0,
                        fmx::AlphaOf(c) / 255.0 * std::clamp(opacity, 0.0f, 1.0f));
  cairo_move_to(cr, x, y);
  pango_cairo_show_layout(cr, pango);
  // Clears the current point set by cairo_move_to, so later drawing on cr does not start from it.
  cairo_new_path(cr);
  g_object_unref(pango);
}

fmx::TSizeF MeasureText(TDrawingCache& cache, cairo_t* cr, std::string_view text, const fmx::TFontSpec& font, float maxWidth,
                        const std::string& defaultFamily) {
  PangoLayout* layout = NewLayout(cache, cr, text, font, defaultFamily);
  // A maxWidth of 0 or less leaves the width unset, so each paragraph is measured as one line.
  if (maxWidth > 0) {
    pango_layout_set_width(layout, PangoUnits(maxWidth));
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
  }
  PangoRectangle logical;
  pango_layout_get_extents(layout, nullptr, &logical);
  g_object_unref(layout);
  return {static_cast<float>(logical.width) / PANGO_SCALE, static_cast<float>(logical.height) / PANGO_SCALE};
}

}  // namespace cairo_backend
