#include <cairo.h>
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

#include "fmx/bitmap_scaling.h"
#include "tools/artwork/artwork.h"

namespace artwork {

namespace {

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

// RGB, no filter, no compression: decoding it is little more than a copy.
void WriteStoredPng(const fmx::TBitmapData& image, int left, int top, const std::string& outFile) {
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(outFile.c_str(), "wb"), std::fclose);
  if (!file) throw std::runtime_error(outFile + ": cannot be written");
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) throw std::runtime_error("libpng: out of memory");
  std::vector<png_byte> row(std::size_t(image.Width()) * 3);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    throw std::runtime_error(outFile + ": libpng failed");
  }
  png_init_io(png, file.get());
  png_set_compression_level(png, 0);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_set_IHDR(png, info, png_uint_32(image.Width()), png_uint_32(image.Height()), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
  png_set_oFFs(png, info, left, top, PNG_OFFSET_PIXEL);
  png_write_info(png, info);
  for (int y = 0; y < image.Height(); ++y) {
    for (int x = 0; x < image.Width(); ++x) {
      const std::uint32_t p = image.Pixel(x, y);
      row[std::size_t(x) * 3] = png_byte(p >> 16);
      row[std::size_t(x) * 3 + 1] = png_byte(p >> 8);
      row[std::size_t(x) * 3 + 2] = png_byte(p);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
}

}  // namespace

// The same pixels as the program's own shrink of the decoded original: the
// copy replaces that work at start-up, so it must not differ by one bit.
// The photograph is opaque, so RGB without alpha is lossless here.
void WriteFittedCopy(const std::string& inFile, int width, int height, TArea area, const std::string& outFile) {
  const fmx::TBitmapData source = ReadOpaque(inFile);
  if (width <= 0 || height <= 0 || width > source.Width() || height > source.Height())
    throw std::runtime_error(inFile + ": a fitted copy must be smaller than the original");
  if (area.Left < 0 || area.Top < 0 || area.Right > width || area.Bottom > height || area.Left >= area.Right ||
      area.Top >= area.Bottom)
    throw std::runtime_error("the part kept must lie inside the fitted size");
  const auto fitted = fmx::ShrinkBitmap(source, width, height);
  fmx::TBitmapData part(area.Right - area.Left, area.Bottom - area.Top);
  for (int y = area.Top; y < area.Bottom; ++y)
    for (int x = area.Left; x < area.Right; ++x) {
      const std::uint32_t p = fitted->Pixel(x, y);
      if ((p >> 24) != 0xFF) throw std::runtime_error(inFile + ": only an opaque image can be fitted");
      part.Pixels()[std::size_t(y - area.Top) * std::size_t(part.Width()) + std::size_t(x - area.Left)] = p;
    }
  WriteStoredPng(part, area.Left, area.Top, outFile);
}

}  // namespace artwork
