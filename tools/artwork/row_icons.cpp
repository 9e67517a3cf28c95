/*
 * Renders icon-font glyphs as white-on-transparent PNGs, one for every glyph at every scale in
 * Scales. WriteRowIcons opens the font with FreeType and wraps it in a cairo font face that owns
 * the FT_Face. It checks that ascender minus descender spans the em square, then calls WriteGlyph
 * for each glyph and scale. WriteGlyph sets the font size to the bitmap size and puts the baseline
 * at the ascender's depth, so the em square fills the bitmap.
 */
#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>
#include <memory>
#include <stdexcept>

#include "tools/artwork/artwork.h"

namespace artwork {

namespace {

struct TGlyph {
  const char* Name;
  unsigned CodePoint;  // as the font's stylesheet lists it
};

constexpr TGlyph Glyphs[] = {
    {"flashlight", 0xF244},
    {"brightness", 0xF0DF},  // brightness-6
    {"map-marker", 0xF34E},
    {"thermometer", 0xF50F},
};

struct TScale {
  const char* Suffix;
  int Pixels;
};

constexpr TScale Scales[] = {{"1", 48}, {"1.5", 72}, {"2", 96}, {"3", 144}, {"4", 192}};

// The glyphs are drawn on the font's em square, which is the icon's design
// box: it maps onto the whole bitmap.
void WriteGlyph(FT_Face face, cairo_font_face_t* fontFace, const TGlyph& glyph, int pixels,
                const std::string& file) {
  // Index 0 is FreeType's missing-glyph result, so one absent code point stops the whole run.
  const unsigned index = FT_Get_Char_Index(face, glyph.CodePoint);
  if (index == 0) throw std::runtime_error("the font has no glyph U+" + std::to_string(glyph.CodePoint));
  std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixels, pixels), cairo_surface_destroy);
  cairo_t* cr = cairo_create(surface.get());
  cairo_set_font_face(cr, fontFace);
  // With the font size equal to the pixel count, one em spans the bitmap, for example 96 pixels at
  // scale 2.
  cairo_set_font_size(cr, pixels);
  cairo_font_options_t* options = cairo_font_options_create();
  // With hinting off, outlines stay at their exact scaled positions, so every scale draws the same
  // shape.
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  cairo_set_font_options(cr, options);
  cairo_font_options_destroy(options);
  const double emUnits = face->units_per_EM;
  // Placing the baseline at the ascender's depth puts the em's top on the bitmap's top edge. An
  // ascender of 0.8 em at 48 pixels puts the baseline at 38.4.
  const double baseline = pixels * face->ascender / emUnits;
  cairo_glyph_t g{index, 0, baseline};
  cairo_set_source_rgba(cr, 1, 1, 1, 1);
  cairo_show_glyphs(cr, &g, 1);
  cairo_destroy(cr);
  SavePng(surface.get(), file);
}

}  // namespace

void WriteRowIcons(const std::string& fontFile, const std::string& outDir) {
  // The library lives as long as the process: cairo may keep the face in its
  // caches after the last reference is gone.
  static FT_Library library = nullptr;
  // FreeType is initialised once, and later calls reuse the library.
  if (!library && FT_Init_FreeType(&library)) throw std::runtime_error("FreeType does not start");
  FT_Face face;
  if (FT_New_Face(library, fontFile.c_str(), 0, &face)) throw std::runtime_error(fontFile + ": not a readable font");
  cairo_font_face_t* fontFace = cairo_ft_font_face_create_for_ft_face(face, 0);
  static const cairo_user_data_key_t faceKey{};
  // The face is attached as user data, so cairo calls FT_Done_Face only when it destroys the font
  // face. That may happen later than the guard's release.
  cairo_font_face_set_user_data(fontFace, &faceKey, face, [](void* f) { FT_Done_Face(static_cast<FT_Face>(f)); });
  std::unique_ptr<cairo_font_face_t, decltype(&cairo_font_face_destroy)> guard(fontFace, cairo_font_face_destroy);
  // This check is what lets WriteGlyph treat the ascender as the em's top: ascender minus
  // descender must fill exactly one em.
  if (face->ascender - face->descender != face->units_per_EM)
    throw std::runtime_error(fontFile + ": ascender and descender do not span the em square");
  for (const TGlyph& glyph : Glyphs)
    for (const TScale& scale : Scales)
      WriteGlyph(face, fontFace, glyph, scale.Pixels, outDir + "/" + glyph.Name + "@" + scale.Suffix + "x.png");
}

}  // namespace artwork
