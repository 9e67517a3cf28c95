/*
 * Checks cairo_backend::DecodePng against PNG bytes that cairo writes itself. EncodePng fills an
 * image surface with one pixel value and streams it into memory; each test then decodes those
 * bytes and checks the size, the premultiplied colour, full alpha for RGB24 images, or a null
 * result for bytes that are no PNG.
 */
#include "backends/cairo/png_decoder.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <vector>

namespace {

// The pixel is in cairo's native 32-bit layout: premultiplied ARGB for ARGB32, with the top byte
// ignored for RGB24.
std::vector<unsigned char> EncodePng(cairo_format_t format, int width, int height, std::uint32_t pixel) {
  cairo_surface_t* surface = cairo_image_surface_create(format, width, height);
  // cairo requires a flush before its data is written directly, and mark_dirty afterwards.
  cairo_surface_flush(surface);
  for (int y = 0; y < height; ++y) {
    // Rows are addressed by the surface's stride, which can be larger than width × 4.
    auto* row = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(surface) +
                                                 y * cairo_image_surface_get_stride(surface));
    for (int x = 0; x < width; ++x) row[x] = pixel;
  }
  cairo_surface_mark_dirty(surface);
  std::vector<unsigned char> bytes;
  cairo_surface_write_to_png_stream(
      surface,
      [](void* closure, const unsigned char* data, unsigned int length) {
        auto* out = static_cast<std::vector<unsigned char>*>(closure);
        out->insert(out->end(), data, data + length);
        return CAIRO_STATUS_SUCCESS;
      },
      &bytes);
  cairo_surface_destroy(surface);
  return bytes;
}

TEST(PngDecoder, TranslucentPixelsComeBackPremultiplied) {
  // Half-transparent teal, premultiplied.
  const auto bytes = EncodePng(CAIRO_FORMAT_ARGB32, 3, 2, 0x80104F57);
  auto bitmap = cairo_backend::DecodePng(bytes);
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(bitmap->Width(), 3);
  EXPECT_EQ(bitmap->Height(), 2);
  EXPECT_EQ(bitmap->Pixel(2, 1), 0x80104F57u);
}

TEST(PngDecoder, OpaqueImageGetsFullAlpha) {
  // The top byte of an RGB24 pixel carries no alpha, so the decoder must report the pixel fully
  // opaque.
  const auto bytes = EncodePng(CAIRO_FORMAT_RGB24, 2, 2, 0x00282F3B);
  auto bitmap = cairo_backend::DecodePng(bytes);
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(bitmap->Pixel(1, 1), 0xFF282F3Bu);
}

TEST(PngDecoder, UnreadableBytesGiveNoBitmap) {
  const auto good = EncodePng(CAIRO_FORMAT_ARGB32, 4, 4, 0xFFFFFFFF);
  const std::vector<unsigned char> cases[] = {
      {},
      {'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g'},
      std::vector<unsigned char>(good.begin(), good.begin() + 8),            // signature only
      std::vector<unsigned char>(good.begin(), good.begin() + good.size() / 2),  // cut in the middle
  };
  // The byte count in the failure message tells which of the four cases failed.
  for (const auto& bytes : cases) EXPECT_EQ(cairo_backend::DecodePng(bytes), nullptr) << bytes.size() << " bytes";
}

}  // namespace
