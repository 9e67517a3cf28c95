/*
 * Covers two helpers. ShrinkBitmap averages each output pixel over the source area it covers, and
 * PngSize reads a width and height from the start of PNG data and reports width 0 for data it
 * refuses.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "fmx/bitmap_scaling.h"

namespace {

using fmx::TBitmapData;

TEST(ShrinkBitmap, AveragesEachOutputPixelOverTheAreaItCovers) {
  TBitmapData source(4, 2);
  const std::uint32_t left = 0xFF0000FF, right = 0x80400000;
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) source.Pixels()[y * 4 + x] = x < 2 ? left : right;
  auto shrunk = fmx::ShrinkBitmap(source, 2, 1);
  ASSERT_EQ(shrunk->Width(), 2);
  ASSERT_EQ(shrunk->Height(), 1);
  EXPECT_EQ(shrunk->Pixel(0, 0), left);
  EXPECT_EQ(shrunk->Pixel(1, 0), right);
  // Worked for the top byte: 0xFF and 0x80 are 255 and 128, whose mean 191.5 rounds to 192, or
  // 0xC0. The lowest byte goes from 0xFF and 0x00 to 0x80 the same way.
  auto one = fmx::ShrinkBitmap(source, 1, 1);
  EXPECT_EQ(one->Pixel(0, 0), 0xC0200080u);  // each channel half-way, rounded
}

TEST(ShrinkBitmap, UnevenRatiosCoverEverySourcePixel) {
  TBitmapData source(7, 5);
  for (int i = 0; i < 35; ++i) source.Pixels()[i] = 0xFFFFFFFF;
  // 7 by 5 into 3 by 2 gives non-whole ratios. Because the source is all white, an output pixel
  // with missed coverage or wrong weights would come out below 0xFFFFFFFF.
  auto shrunk = fmx::ShrinkBitmap(source, 3, 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(shrunk->Pixel(x, y), 0xFFFFFFFFu) << x << "," << y;
}

TEST(PngSize, ReadsTheHeaderAndRefusesWhatIsNoPng) {
  const unsigned char header[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                                  0,    0,   6,   0x40, 0,   0,   5,   0xD6};
  auto size = fmx::PngSize(header);
  EXPECT_EQ(size.Width, 1600);
  EXPECT_EQ(size.Height, 1494);
  EXPECT_EQ(fmx::PngSize(std::span(header, 20)).Width, 0);  // cut short
  unsigned char wrong[sizeof header];
  std::copy(std::begin(header), std::end(header), wrong);
  // A single changed letter in the signature is enough for the data to be refused.
  wrong[1] = 'Q';
  EXPECT_EQ(fmx::PngSize(wrong).Width, 0);
  wrong[1] = 'P';
  wrong[16] = 0x80;  // a width past what a signed int holds
  EXPECT_EQ(fmx::PngSize(wrong).Width, 0);
}

}  // namespace
