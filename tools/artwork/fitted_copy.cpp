/*
 * Produces a precomputed piece of a shrunk image. It decodes a PNG into an fmx::TBitmapData,
 * shrinks it with fmx::ShrinkBitmap, copies the requested rectangle out of the result and writes
 * it with fmx::FittedPixelsBytes together with the rectangle's top-left corner. The sizes and the
 * rectangle are checked before any shrinking. A non-opaque pixel inside the kept part stops the
 * run with std::runtime_error.
 */
#include <cairo.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

#include "fmx/bitmap_scaling.h"
#include "fmx/fitted_pixels.h"
#include "tools/artwork/artwork.h"

namespace artwork {

namespace {

// Copies row by row because cairo's stride may be larger than width x 4. Each 32-bit pixel goes
// over unchanged.
fmx::TBitmapData ReadOpaque(const std::string& inFile) {
  cairo_surface_t* in = cairo_image_surface_create_from_png(inFile.c_str());
  if (cairo_surface_status(in) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(in);
    throw std::runtime_error(inFile + ": not a readable PNG");
  }
  const int w = cairo_image_surface_get_width(in), h = cairo_image_surface_get_height(in);
  fmx::TBitmapData source(w, h);
  for (int y = 0; y < h; ++y) {
    const unsigned char* row = cairo_image_surface_get_data(in) + std::size_t(y) * cairo_image_surface_get_stride(in);
    std::uint32_t* to = source.Pixels() + std::size_t(y) * std::size_t(w);
    std::memcpy(to, row, std::size_t(w) * 4);
    // An RGB24 surface leaves the top byte undefined; the decoder reads it as opaque.
    if (cairo_image_surface_get_format(in) == CAIRO_FORMAT_RGB24)
      for (int x = 0; x < w; ++x) to[x] |= 0xFF000000u;
  }
  cairo_surface_destroy(in);
  return source;
}

}  // namespace

// The same pixels as the program's own shrink of the decoded original: the
// copy replaces that work at start-up, so it must not differ by one bit.
void WriteFittedCopy(const std::string& inFile, int width, int height, TArea area, const std::string& outFile) {
  const fmx::TBitmapData source = ReadOpaque(inFile);
  // The fitted size may equal the original but never exceed it, and zero or negative sizes are
  // refused.
  if (width <= 0 || height <= 0 || width > source.Width() || height > source.Height())
    throw std::runtime_error(inFile + ": a fitted copy must be smaller than the original");
  // The area is half-open, so Right may equal width. For width 400, Left 0 and Right 400 pass but
  // Right 401 fails, and an empty area is rejected too.
  if (area.Left < 0 || area.Top < 0 || area.Right > width || area.Bottom > height || area.Left >= area.Right ||
      area.Top >= area.Bottom)
    throw std::runtime_error("the part kept must lie inside the fitted size");
  const auto fitted = fmx::ShrinkBitmap(source, width, height);
  fmx::TBitmapData part(area.Right - area.Left, area.Bottom - area.Top);
  for (int y = area.Top; y < area.Bottom; ++y)
    for (int x = area.Left; x < area.Right; ++x) {
      const std::uint32_t p = fitted->Pixel(x, y);
      if ((p >> 24) != 0xFF) throw std::runtime_error(inFile + ": only an opaque image can be fitted");
      // Indexes relative to the area's corner, so fitted pixel (Left, Top) lands at index 0 of the
      // part.
      part.Pixels()[std::size_t(y - area.Top) * std::size_t(part.Width()) + std::size_t(x - area.Left)] = p;
    }
  const std::vector<unsigned char> bytes = fmx::FittedPixelsBytes(part, {area.Left, area.Top});
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(outFile.c_str(), "wb"), std::fclose);
  // A short write counts as failure, and so does a failed flush. The unique_ptr closes the file in
  // every case.
  if (!file || std::fwrite(bytes.data(), 1, bytes.size(), file.get()) != bytes.size() || std::fflush(file.get()) != 0)
    throw std::runtime_error(outFile + ": cannot be written");
}

}  // namespace artwork
