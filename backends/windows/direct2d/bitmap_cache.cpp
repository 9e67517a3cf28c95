/*
 * Turns decoded images into Direct2D bitmaps for one render target, keyed by the image's identity,
 * the size drawn and the mask colour. On a miss, Find box-shrinks and colorizes a copy as needed,
 * uploads it and stores it. The whole map is dropped once it reaches its limit.
 */
#include "backends/windows/direct2d/bitmap_cache.h"

#include <memory>

#include "fmx/bitmap_scaling.h"

namespace win_d2d {

namespace {

constexpr std::size_t MaxBitmaps = 64;

// Mixes 16 pixels spread evenly from first to last: with count 100, index 99·i/15 runs 0, 6, 13, …
// 99; an empty image keeps the starting value.
std::uint64_t Sample(const fmx::TBitmapData& image) {
  std::uint64_t h = 1469598103934665603ull;
  const std::size_t count = std::size_t(image.Width()) * std::size_t(image.Height());
  for (std::size_t i = 0; i < 16 && count; ++i) {
    h ^= image.Pixels()[(count - 1) * i / 15];
    h *= 1099511628211ull;
  }
  return h;
}

// The colour at each pixel's alpha, premultiplied.
std::shared_ptr<fmx::TBitmapData> Colorize(const fmx::TBitmapData& image, fmx::TAlphaColor color) {
  auto out = std::make_shared<fmx::TBitmapData>(image.Width(), image.Height());
  const std::uint32_t ca = fmx::AlphaOf(color);
  const std::size_t count = std::size_t(image.Width()) * std::size_t(image.Height());
  for (std::size_t i = 0; i < count; ++i) {
    // Pixel alpha scaled by the colour's alpha, then each channel rounded to nearest: red 255 at a
    // = 128 gives (32640 + 127) / 255 = 128.
    const std::uint32_t a = (image.Pixels()[i] >> 24) * ca / 255;
    auto pre = [a](std::uint32_t c) { return (c * a + 127) / 255; };
    out->Pixels()[i] = (a << 24) | (pre(fmx::RedOf(color)) << 16) | (pre(fmx::GreenOf(color)) << 8) |
                       pre(fmx::BlueOf(color));
  }
  return out;
}

}  // namespace

ID2D1Bitmap* TBitmapCache::Find(ID2D1RenderTarget& target, const fmx::TBitmapData& image, int deviceWidth,
                                 int deviceHeight, bool mask, fmx::TAlphaColor maskColor) {
  if (image.Width() <= 0 || image.Height() <= 0) return nullptr;
  // Shrunk only when Direct2D's filter would skip source pixels.
  const bool shrink = deviceWidth > 0 && deviceHeight > 0 &&
                      (image.Width() >= 2 * deviceWidth || image.Height() >= 2 * deviceHeight);
  // Zero width and height in the key mark the unshrunk image, so every draw size that needs no
  // shrinking shares one entry.
  const int w = shrink ? deviceWidth : 0, h = shrink ? deviceHeight : 0;
  const TKey key{image.Pixels(), image.Width(), image.Height(), Sample(image), w, h, mask, mask ? maskColor : 0};
  auto it = FBitmaps.find(key);
  if (it != FBitmaps.end()) return it->second.Get();

  std::shared_ptr<fmx::TBitmapData> shrunk;
  const fmx::TBitmapData* pixels = &image;
  if (shrink) pixels = (shrunk = fmx::ShrinkBitmap(image, std::min(w, image.Width()), std::min(h, image.Height()))).get();
  std::shared_ptr<fmx::TBitmapData> colored;
  if (mask) pixels = (colored = Colorize(*pixels, maskColor)).get();

  const D2D1_BITMAP_PROPERTIES props =
      D2D1::BitmapProperties(D2D1::PixelFormat(DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_PREMULTIPLIED), 96, 96);
  wincom::TComPtr<ID2D1Bitmap> bitmap;
  if (FAILED(target.CreateBitmap(D2D1::SizeU(UINT32(pixels->Width()), UINT32(pixels->Height())), pixels->Pixels(),
                                 UINT32(pixels->Width()) * 4, &props, bitmap.Put())))
    return nullptr;
  // A returned pointer lives only while the map holds it, so a later Find that clears the map ends
  // it.
  if (FBitmaps.size() >= MaxBitmaps) FBitmaps.clear();
  return FBitmaps.emplace(key, bitmap).first->second.Get();
}

}  // namespace win_d2d
