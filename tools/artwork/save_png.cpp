/*
 * Flushes pending drawing on a cairo surface and writes it as a PNG file, throwing runtime_error
 * with the file name and cairo's status text on failure.
 */
#include <cairo.h>

#include <stdexcept>

#include "tools/artwork/artwork.h"

namespace artwork {

void SavePng(cairo_surface_t* surface, const std::string& file) {
  cairo_surface_flush(surface);
  const cairo_status_t status = cairo_surface_write_to_png(surface, file.c_str());
  if (status != CAIRO_STATUS_SUCCESS)
    throw std::runtime_error(file + ": " + cairo_status_to_string(status));
}

}  // namespace artwork
