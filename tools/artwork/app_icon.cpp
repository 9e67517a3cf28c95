/*
 * Renders the program's icon with cairo at each size in Sizes and saves each one through SavePng.
 * WriteAppIcon gives every size its own ARGB32 surface. Draw scales a 256-unit design onto that
 * surface: a rounded tile with a dark gradient, a crescent cut from one disc by another, and one
 * or two sparkles. At 24 pixels or less the tile loses its inset and the main sparkle grows, and
 * only sizes 48 and up get the second sparkle.
 */
#include <cairo.h>

#include <cmath>
#include <memory>
#include <string>

#include "tools/artwork/artwork.h"

namespace artwork {

namespace {

constexpr int Sizes[] = {16, 24, 32, 48, 256};

// Draws four quarter arcs clockwise from the top right, one per corner. cairo joins each arc to
// the previous one with a straight line, and those lines form the sides.
void RoundedSquare(cairo_t* cr, double x, double y, double size, double radius) {
  const double pi = M_PI;
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + size - radius, y + radius, radius, -pi / 2, 0);
  cairo_arc(cr, x + size - radius, y + size - radius, radius, 0, pi / 2);
  cairo_arc(cr, x + radius, y + size - radius, radius, pi / 2, pi);
  cairo_arc(cr, x + radius, y + radius, radius, pi, 3 * pi / 2);
  cairo_close_path(cr);
}

// A four-pointed star with concave sides.
void Sparkle(cairo_t* cr, double cx, double cy, double reach) {
  // waist sets how far the curves pull in toward the centre. Control points at 0.3 and 1 times
  // waist bend each side inward between two tips that lie reach away.
  const double waist = reach * 0.22;
  cairo_move_to(cr, cx, cy - reach);
  cairo_curve_to(cr, cx + waist * 0.3, cy - waist, cx + waist, cy - waist * 0.3, cx + reach, cy);
  cairo_curve_to(cr, cx + waist, cy + waist * 0.3, cx + waist * 0.3, cy + waist, cx, cy + reach);
  cairo_curve_to(cr, cx - waist * 0.3, cy + waist, cx - waist, cy + waist * 0.3, cx - reach, cy);
  cairo_curve_to(cr, cx - waist, cy - waist * 0.3, cx - waist * 0.3, cy - waist, cx, cy - reach);
  cairo_close_path(cr);
}

// Drawn on a 256-unit design grid, scaled to the bitmap.
void Draw(cairo_t* cr, int size) {
  // For example, size 16 gives s = 0.0625, so the 256-unit design becomes 16 pixels.
  const double s = size / 256.0;
  cairo_scale(cr, s, s);
  // At 24 pixels or less the tile fills the bitmap. Larger sizes keep an 8-unit margin, which is
  // 1.5 pixels at 48.
  const double inset = size <= 24 ? 0 : 8;
  RoundedSquare(cr, inset, inset, 256 - 2 * inset, 48);
  cairo_pattern_t* tile = cairo_pattern_create_linear(0, 0, 256, 256);
  cairo_pattern_add_color_stop_rgb(tile, 0, 0x28 / 255.0, 0x2F / 255.0, 0x3B / 255.0);
  cairo_pattern_add_color_stop_rgb(tile, 1, 0x05 / 255.0, 0x07 / 255.0, 0x0C / 255.0);
  cairo_set_source(cr, tile);
  cairo_fill(cr);
  cairo_pattern_destroy(tile);

  // The crescent: a disc less a shifted disc, filled even-odd.
  cairo_save(cr);
  // The clip limits the fill to the first disc. Under even-odd, the full rectangle plus the second
  // disc fills everything outside the second disc, so what is painted is the first disc minus the
  // second.
  cairo_arc(cr, 112, 140, 78, 0, 2 * M_PI);
  cairo_clip(cr);
  cairo_rectangle(cr, 0, 0, 256, 256);
  cairo_new_sub_path(cr);
  cairo_arc(cr, 150, 108, 70, 0, 2 * M_PI);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  cairo_set_source_rgb(cr, 0xF4 / 255.0, 0xE9 / 255.0, 0xC8 / 255.0);
  cairo_fill(cr);
  cairo_restore(cr);

  // The main sparkle grows from 36 to 44 units at small sizes.
  Sparkle(cr, 190, 80, size <= 24 ? 44 : 36);
  cairo_set_source_rgb(cr, 0x20 / 255.0, 0x9E / 255.0, 0xAE / 255.0);
  cairo_fill(cr);
  if (size >= 48) {
    Sparkle(cr, 206, 170, 16);
    cairo_fill(cr);
  }
}

}  // namespace

void WriteAppIcon(const std::string& outDir) {
  for (int size : Sizes) {
    std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size), cairo_surface_destroy);
    cairo_t* cr = cairo_create(surface.get());
    Draw(cr, size);
    cairo_destroy(cr);
    SavePng(surface.get(), outDir + "/veloria-" + std::to_string(size) + ".png");
  }
}

}  // namespace artwork
