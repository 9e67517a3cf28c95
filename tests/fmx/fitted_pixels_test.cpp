/*
 * Covers the fitted-pixels encoding. FittedPixelsBytes writes a bitmap and its offset as a 32-byte
 * header followed by four bytes per pixel. ReadFittedPixels parses those bytes back without
 * copying them, pointing Pixels into the buffer it was given. A TBitmapData built over borrowed
 * pixels reads them in place and copies them on the first write.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "fmx/fitted_pixels.h"

namespace {

fmx::TBitmapData Part() {
  fmx::TBitmapData part(3, 2);
  // Each pixel differs in its low bits, so a swapped or shifted pixel shows up.
  for (int i = 0; i < 6; ++i) part.Pixels()[i] = 0xFF102030u + std::uint32_t(i);
  return part;
}

TEST(FittedPixels, ReadsThePixelsWhereTheyLie) {
  const fmx::TBitmapData part = Part();
  const std::vector<unsigned char> bytes = fmx::FittedPixelsBytes(part, {292, 175});
  // 32 header bytes plus six 4-byte pixels make 56.
  ASSERT_EQ(bytes.size(), 32u + 6 * 4);
  const std::optional<fmx::TFittedPixels> read = fmx::ReadFittedPixels(bytes);
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->Size.Width, 3);
  EXPECT_EQ(read->Size.Height, 2);
  EXPECT_EQ(read->Offset.Left, 292);
  EXPECT_EQ(read->Offset.Top, 175);
  // Pixels points 32 bytes into bytes itself, so bytes must outlive read.
  EXPECT_EQ(static_cast<const void*>(read->Pixels), static_cast<const void*>(bytes.data() + 32));
  const fmx::TBitmapData view(read->Size.Width, read->Size.Height, read->Pixels);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(view.Pixel(x, y), part.Pixel(x, y)) << x << "," << y;
}

TEST(FittedPixels, RefusesWhatIsNoSuchPart) {
  const std::vector<unsigned char> good = fmx::FittedPixelsBytes(Part(), {1, 2});
  // Each call copies the good encoding and changes one byte, so each case breaks a single rule.
  auto with = [&](std::size_t at, unsigned char value) {
    std::vector<unsigned char> bytes = good;
    bytes[at] = value;
    return bytes;
  };
  // Drops the last byte of the last pixel.
  const std::vector<unsigned char> cut(good.begin(), good.end() - 1);
  std::vector<unsigned char> longer = good;
  longer.push_back(0);
  const struct {
    const char* Name;
    std::vector<unsigned char> Bytes;
  } cases[] = {
      {"empty", {}},
      {"a header cut short", std::vector<unsigned char>(good.begin(), good.begin() + 31)},
      {"another mark", with(0, 'X')},
      {"a pixel short", cut},
      {"a byte too many", longer},
      {"no width", with(4, 0)},
      {"a width past the limit", with(7, 0x80)},
      {"an offset past the limit", with(15, 0x80)},
  };
  // Every case, the empty one included, must give no value at all rather than a partial read.
  for (const auto& c : cases) EXPECT_FALSE(fmx::ReadFittedPixels(c.Bytes).has_value()) << c.Name;

  // Pixels that 32-bit reads cannot take where they lie.
  std::vector<unsigned char> shifted(good.size() + 1);
  // The copy starts one byte past the start of the allocation, which puts the pixels off 4-byte
  // alignment.
  std::memcpy(shifted.data() + 1, good.data(), good.size());
  EXPECT_FALSE(fmx::ReadFittedPixels({shifted.data() + 1, good.size()}).has_value());
}

TEST(FittedPixels, AWriteGoesToACopyAndLeavesTheBorrowedPixels) {
  const std::uint32_t borrowed[2] = {0xFF000001u, 0xFF000002u};
  fmx::TBitmapData bitmap(2, 1, borrowed);
  // Read through a const bitmap, Pixels() returns the borrowed array itself.
  EXPECT_EQ(std::as_const(bitmap).Pixels(), borrowed);
  // The non-const Pixels() writes into a copy: borrowed[0] is unchanged, and pixel 1 carries over
  // into the copy.
  bitmap.Pixels()[0] = 0xFFFFFFFFu;
  EXPECT_EQ(borrowed[0], 0xFF000001u);
  EXPECT_EQ(bitmap.Pixel(0, 0), 0xFFFFFFFFu);
  EXPECT_EQ(bitmap.Pixel(1, 0), 0xFF000002u);
}

}  // namespace
