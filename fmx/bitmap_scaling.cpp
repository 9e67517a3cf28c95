/*
 * Reads a PNG's dimensions straight from its header bytes, and shrinks premultiplied ARGB pixels
 * by box averaging. ShrinkBitmap splits the source into column and row spans, one per output
 * pixel. It sums each channel of every source pixel in an output pixel's span, then divides with
 * rounding.
 */
#include "fmx/bitmap_scaling.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace fmx {

TPixelSize PngSize(std::span<const unsigned char> png) {
  static constexpr std::array<unsigned char, 8> Signature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // Signature, then the IHDR chunk: length, "IHDR", width, height (big-endian).
  if (png.size() < 24 || !std::equal(Signature.begin(), Signature.end(), png.begin())) return {};
  if (png[12] != 'I' || png[13] != 'H' || png[14] != 'D' || png[15] != 'R') return {};
  auto be32 = [&](std::size_t at) {
    return (std::uint32_t(png[at]) << 24) | (std::uint32_t(png[at + 1]) << 16) | (std::uint32_t(png[at + 2]) << 8) |
           std::uint32_t(png[at + 3]);
  };
  const std::uint32_t w = be32(16), h = be32(20);
  // Zero sizes are rejected, and the upper bound keeps the cast to int from overflowing.
  if (w == 0 || h == 0 || w > 0x7FFFFFFF || h > 0x7FFFFFFF) return {};
  return {static_cast<int>(w), static_cast<int>(h)};
}

std::shared_ptr<TBitmapData> ShrinkBitmap(const TBitmapData& source, int width, int height) {
  // A size larger than the source is clamped down to it, so the bitmap never grows; an empty
  // source yields a 1 × 1 result left at zero.
  width = std::clamp(width, 1, std::max(1, source.Width()));
  height = std::clamp(height, 1, std::max(1, source.Height()));
  auto result = std::make_shared<TBitmapData>(width, height);
  if (source.Width() == 0 || source.Height() == 0) return result;
  // Source columns and rows that fall into each output column and row.
  auto spans = [](int from, int to) {
    std::vector<int> start(std::size_t(to) + 1);
    // start[i] is the first source index of output i: shrinking 10 columns to 3 gives 0, 3, 6, 10,
    // so the outputs cover 3, 3 and 4 columns.
    for (int i = 0; i <= to; ++i) start[std::size_t(i)] = int(std::int64_t(i) * from / to);
    return start;
  };
  const std::vector<int> xs = spans(source.Width(), width), ys = spans(source.Height(), height);
  // Four 64-bit sums per output column, in alpha, red, green, blue order, reset for each output
  // row.
  std::vector<std::uint64_t> sums(std::size_t(width) * 4);
  for (int oy = 0; oy < height; ++oy) {
    std::fill(sums.begin(), sums.end(), 0);
    // At least one source row per output row, even if a span came out empty.
    const int y0 = ys[std::size_t(oy)], y1 = std::max(ys[std::size_t(oy) + 1], y0 + 1);
    for (int y = y0; y < y1; ++y) {
      const std::uint32_t* row = source.Pixels() + std::size_t(y) * std::size_t(source.Width());
      for (int ox = 0; ox < width; ++ox) {
        const int x0 = xs[std::size_t(ox)], x1 = std::max(xs[std::size_t(ox) + 1], x0 + 1);
        std::uint64_t* s = &sums[std::size_t(ox) * 4];
        for (int x = x0; x < x1; ++x) {
          const std::uint32_t p = row[x];
          s[0] += p >> 24;
          s[1] += (p >> 16) & 0xFF;
          s[2] += (p >> 8) & 0xFF;
          s[3] += p & 0xFF;
        }
      }
    }
    std::uint32_t* out = result->Pixels() + std::size_t(oy) * std::size_t(width);
    for (int ox = 0; ox < width; ++ox) {
      // n is the count of source pixels summed, using the same spans and the same at-least-one
      // rule as the loops above.
      const std::uint64_t n = std::uint64_t(std::max(xs[std::size_t(ox) + 1] - xs[std::size_t(ox)], 1)) *
                              std::uint64_t(y1 - y0);
      const std::uint64_t* s = &sums[std::size_t(ox) * 4];
      // Adding n / 2 rounds to nearest: a sum of 10 over 4 pixels gives 3, not 2.
      auto channel = [&](int i) { return std::uint32_t((s[i] + n / 2) / n); };
      out[ox] = (channel(0) << 24) | (channel(1) << 16) | (channel(2) << 8) | channel(3);
    }
  }
  return result;
}

}  // namespace fmx
