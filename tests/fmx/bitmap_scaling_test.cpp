#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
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
  auto one = fmx::ShrinkBitmap(source, 1, 1);
  EXPECT_EQ(one->Pixel(0, 0), 0xC0200080u);  // each channel half-way, rounded
}

TEST(ShrinkBitmap, UnevenRatiosCoverEverySourcePixel) {
  TBitmapData source(7, 5);
  for (int i = 0; i < 35; ++i) source.Pixels()[i] = 0xFFFFFFFF;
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
  wrong[1] = 'Q';
  EXPECT_EQ(fmx::PngSize(wrong).Width, 0);
  wrong[1] = 'P';
  wrong[16] = 0x80;  // a width past what a signed int holds
  EXPECT_EQ(fmx::PngSize(wrong).Width, 0);
}

// A PNG made of chunks (length, type, data, a CRC nobody checks here).
std::vector<unsigned char> PngWithChunks(const std::vector<std::pair<std::string, std::vector<unsigned char>>>& chunks) {
  std::vector<unsigned char> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  auto be32 = [&](std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) png.push_back(static_cast<unsigned char>(v >> shift));
  };
  for (const auto& [type, data] : chunks) {
    be32(static_cast<std::uint32_t>(data.size()));
    png.insert(png.end(), type.begin(), type.end());
    png.insert(png.end(), data.begin(), data.end());
    be32(0);
  }
  return png;
}

TEST(PngOffset, ReadsAPixelOffsetBeforeTheImageData) {
  const std::vector<unsigned char> ihdr{0, 0, 2, 0x21, 0, 0, 3, 9, 8, 2, 0, 0, 0};  // 545 x 777
  const std::vector<unsigned char> offs{0, 0, 0, 228, 0, 0, 0, 111, 0};
  std::vector<unsigned char> micrometres = offs;
  micrometres[8] = 1;
  std::vector<unsigned char> negative = offs;
  negative[0] = 0xFF;
  const std::vector<unsigned char> idat{1, 2, 3};
  struct TCase {
    const char* Name;
    std::vector<unsigned char> Png;
    bool Found;
  } cases[] = {
      {"after the header", PngWithChunks({{"IHDR", ihdr}, {"oFFs", offs}, {"IDAT", idat}}), true},
      {"after another chunk", PngWithChunks({{"IHDR", ihdr}, {"gAMA", {0, 1, 0x86, 0xA0}}, {"oFFs", offs}}), true},
      {"none", PngWithChunks({{"IHDR", ihdr}, {"IDAT", idat}}), false},
      {"after the image data", PngWithChunks({{"IHDR", ihdr}, {"IDAT", idat}, {"oFFs", offs}}), false},
      {"in micrometres", PngWithChunks({{"IHDR", ihdr}, {"oFFs", micrometres}}), false},
      {"negative", PngWithChunks({{"IHDR", ihdr}, {"oFFs", negative}}), false},
      {"wrong length", PngWithChunks({{"IHDR", ihdr}, {"oFFs", {0, 0, 0, 1}}}), false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const auto at = fmx::PngOffset(c.Png);
    ASSERT_EQ(at.has_value(), c.Found);
    if (at) {
      EXPECT_EQ(at->Left, 228);
      EXPECT_EQ(at->Top, 111);
    }
  }
  // A chunk whose length runs past the end.
  std::vector<unsigned char> cut = PngWithChunks({{"IHDR", ihdr}, {"oFFs", offs}});
  cut.resize(cut.size() - 6);
  EXPECT_FALSE(fmx::PngOffset(cut).has_value());
}

}  // namespace
