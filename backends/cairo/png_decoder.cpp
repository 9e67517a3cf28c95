#include "backends/cairo/png_decoder.h"

#include <png.h>

#include <bit>
#include <cstdint>

namespace cairo_backend {

namespace {
// Past this a PNG is a decompression bomb rather than an image of ours.
constexpr png_uint_32 MaxSide = 16384;

// The rounding cairo uses, so that pixels match what cairo would decode.
inline std::uint32_t MultiplyAlpha(std::uint32_t alpha, std::uint32_t color) {
  const std::uint32_t t = alpha * color + 0x80;
  return (t + (t >> 8)) >> 8;
}
}  // namespace

// libpng's own reader straight into the bitmap: cairo's PNG loader costs a
// third more on the window's large photograph, and a copy on top.
std::shared_ptr<fmx::TBitmapData> DecodePng(std::span<const unsigned char> bytes) {
  if (bytes.empty()) return nullptr;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return nullptr;
  if (image.width == 0 || image.height == 0 || image.width > MaxSide || image.height > MaxSide) {
    png_image_free(&image);
    return nullptr;
  }
  // Little-endian BGRA bytes are the 0xAARRGGBB words of the bitmap.
  static_assert(std::endian::native == std::endian::little);
  image.format = PNG_FORMAT_BGRA;
  auto bitmap = std::make_shared<fmx::TBitmapData>(static_cast<int>(image.width), static_cast<int>(image.height));
  if (!png_image_finish_read(&image, nullptr, bitmap->Pixels(), 0, nullptr)) {
    png_image_free(&image);
    return nullptr;
  }
  const std::size_t count = std::size_t(image.width) * image.height;
  std::uint32_t* p = bitmap->Pixels();
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint32_t a = p[i] >> 24;
    if (a == 0xFF) continue;
    if (a == 0) {
      p[i] = 0;
      continue;
    }
    p[i] = (a << 24) | (MultiplyAlpha(a, (p[i] >> 16) & 0xFF) << 16) | (MultiplyAlpha(a, (p[i] >> 8) & 0xFF) << 8) |
           MultiplyAlpha(a, p[i] & 0xFF);
  }
  return bitmap;
}

}  // namespace cairo_backend
