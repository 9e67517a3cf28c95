#pragma once
// Text with pango, shared by every canvas of the process: one pango context
// (and the process's one cairo font map) instead of one per frame.

#include <cairo.h>
#include <pango/pangocairo.h>

#include <string>
#include <string_view>

#include "fmx/canvas.h"

namespace cairo_backend {

// Builds a layout for text in rect's width, ready to be shown at its top-left
// corner; the caller unrefs it. rect's height limits the lines when the
// layout asks for an ellipsis. The layout's context follows cr's transform.
PangoLayout* CreateTextLayout(cairo_t* cr, std::string_view text, const fmx::TTextLayout& layout, float width,
                              float height, const std::string& defaultFamily);

// Draws text into rect with the layout's alignment and colour.
void DrawText(cairo_t* cr, const fmx::TRectF& rect, std::string_view text, const fmx::TTextLayout& layout,
              float opacity, const std::string& defaultFamily);

// The size text takes (logical extents), wrapped at maxWidth when it is > 0.
fmx::TSizeF MeasureText(cairo_t* cr, std::string_view text, const fmx::TFontSpec& font, float maxWidth,
                        const std::string& defaultFamily);

}  // namespace cairo_backend
