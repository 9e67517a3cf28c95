/*
 * Decodes PNG bytes held in memory into an fmx bitmap. Cairo pulls the stream through ReadBytes,
 * which hands out consecutive slices of the span. The decoded surface is then painted into a
 * surface that wraps the bitmap's own pixels. The result is null when decoding fails or the image
 * has no pixels.
 */
#include "backends/linux/cairo/png_decoder.h"

#include <cairo.h>

#include <cstring>

namespace linux_cairo {

namespace {
struct TReader {
  std::span<const unsigned char> Bytes;
  std::size_t Offset = 0;
};

cairo_status_t ReadBytes(void* closure, unsigned char* data, unsigned int length) {
  auto* reader = static_cast<TReader*>(closure);
  // Comparing against the bytes left avoids overflowing Offset plus length; a request past the end
  // fails the decode rather than reading outside the span.
  if (reader->Bytes.size() - reader->Offset < length) return CAIRO_STATUS_READ_ERROR;
  std::memcpy(data, reader->Bytes.data() + reader->Offset, length);
  reader->Offset += length;
  return CAIRO_STATUS_SUCCESS;
}
}  // namespace

std::shared_ptr<fmx::TBitmapData> DecodePng(std::span<const unsigned char> bytes) {
  TReader reader{bytes};
  cairo_surface_t* decoded = cairo_image_surface_create_from_png_stream(ReadBytes, &reader);
  std::shared_ptr<fmx::TBitmapData> bitmap;
  // On failure cairo gives back an error surface, not null, so the status is checked and the
  // surface is still destroyed below.
  if (cairo_surface_status(decoded) == CAIRO_STATUS_SUCCESS) {
    const int width = cairo_image_surface_get_width(decoded);
    const int height = cairo_image_surface_get_height(decoded);
    if (width > 0 && height > 0) {
      // A stride of width * 4 treats the bitmap's pixels as tightly packed 32-bit rows.
      bitmap = std::make_shared<fmx::TBitmapData>(width, height);
      // Painting converts whatever format cairo chose (opaque images come
      // without alpha) into the bitmap's ARGB layout.
      cairo_surface_t* target =
          cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(bitmap->Pixels()), CAIRO_FORMAT_ARGB32,
                                              width, height, width * 4);
      cairo_t* cr = cairo_create(target);
      // SOURCE copies the decoded pixels, alpha included, instead of blending them over the
      // bitmap's initial contents.
      cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
      cairo_set_source_surface(cr, decoded, 0, 0);
      cairo_paint(cr);
      cairo_destroy(cr);
      // Flushing before the target is destroyed makes sure cairo's writes have reached the
      // bitmap's memory.
      cairo_surface_flush(target);
      cairo_surface_destroy(target);
    }
  }
  cairo_surface_destroy(decoded);
  return bitmap;
}

}  // namespace linux_cairo
