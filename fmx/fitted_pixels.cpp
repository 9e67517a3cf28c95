/*
 * Reads and writes a pixel buffer with a 32-byte header. The header holds a four-byte mark, then
 * width, height, left and top as little-endian 32-bit values, padded with zeros; after it come
 * width × height 32-bit pixels. ReadFittedPixels checks the buffer and returns a view that points
 * into the caller's bytes, so those bytes must outlive the result. FittedPixelsBytes writes the
 * same layout from a bitmap part and an offset.
 */
#include "fmx/fitted_pixels.h"

#include <bit>
#include <cstring>

namespace fmx {

namespace {

constexpr unsigned char Mark[4] = {'V', 'P', 'I', 'X'};
constexpr std::size_t HeaderBytes = 32;

std::uint32_t Le32(std::span<const unsigned char> bytes, std::size_t at) {
  return std::uint32_t(bytes[at]) | (std::uint32_t(bytes[at + 1]) << 8) | (std::uint32_t(bytes[at + 2]) << 16) |
         (std::uint32_t(bytes[at + 3]) << 24);
}

void PutLe32(std::vector<unsigned char>& out, std::uint32_t v) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<unsigned char>(v >> shift));
}

}  // namespace

std::optional<TFittedPixels> ReadFittedPixels(std::span<const unsigned char> bytes) {
  // The pixels are read in place as native 32-bit words.
  if constexpr (std::endian::native != std::endian::little) return std::nullopt;
  if (bytes.size() < HeaderBytes || std::memcmp(bytes.data(), Mark, sizeof Mark) != 0) return std::nullopt;
  const std::uint32_t w = Le32(bytes, 4), h = Le32(bytes, 8), left = Le32(bytes, 12), top = Le32(bytes, 16);
  if (w == 0 || h == 0 || w > 0x7FFF || h > 0x7FFF || left > 0x7FFF || top > 0x7FFF) return std::nullopt;
  // The size must match exactly: w = 2 and h = 3 need 24 bytes after the header. The limits
  // checked above keep the product from overflowing.
  if (bytes.size() - HeaderBytes != std::uint64_t(w) * h * 4) return std::nullopt;
  const unsigned char* pixels = bytes.data() + HeaderBytes;
  // The pixels are reinterpreted as 32-bit words, so a misaligned buffer is refused.
  if (reinterpret_cast<std::uintptr_t>(pixels) % alignof(std::uint32_t) != 0) return std::nullopt;
  return TFittedPixels{{int(w), int(h)}, {int(left), int(top)}, reinterpret_cast<const std::uint32_t*>(pixels)};
}

std::vector<unsigned char> FittedPixelsBytes(const TBitmapData& part, TPixelOffset offset) {
  std::vector<unsigned char> out(Mark, Mark + sizeof Mark);
  PutLe32(out, std::uint32_t(part.Width()));
  PutLe32(out, std::uint32_t(part.Height()));
  PutLe32(out, std::uint32_t(offset.Left));
  PutLe32(out, std::uint32_t(offset.Top));
  // Pads the 20 bytes written so far with zeros up to the header size.
  out.resize(HeaderBytes, 0);
  out.reserve(HeaderBytes + std::size_t(part.Width()) * std::size_t(part.Height()) * 4);
  const std::uint32_t* p = part.Pixels();
  // Each pixel is written as little-endian, which matches the reader's native read on the hosts it
  // accepts.
  for (std::size_t i = 0; i < std::size_t(part.Width()) * std::size_t(part.Height()); ++i) PutLe32(out, p[i]);
  return out;
}

}  // namespace fmx
