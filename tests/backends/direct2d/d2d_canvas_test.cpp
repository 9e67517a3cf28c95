#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "backends/windows/direct2d/d2d_surface.h"
#include "backends/windows/direct2d/font_family.h"

namespace {

struct TRgba {
  int R, G, B, A;
};

// Not premultiplied.
TRgba At(const fmx::TBitmapData& pixels, int x, int y) {
  const std::uint32_t p = pixels.Pixel(x, y);
  const int a = int(p >> 24);
  if (a == 0) return {0, 0, 0, 0};
  auto un = [a](std::uint32_t c) { return int((c * 255 + std::uint32_t(a) / 2) / std::uint32_t(a)); };
  return {un((p >> 16) & 0xFF), un((p >> 8) & 0xFF), un(p & 0xFF), a};
}

class Direct2DCanvas : public ::testing::Test {
protected:
  fmx::TBitmapData Draw(int w, int h, float scale, const std::function<void(fmx::TCanvas&)>& paint) {
    win_d2d::TD2DSurface surface(w, h);
    surface.Paint({fmx::TRectF::FromSize(0, 0, w / scale, h / scale)}, scale, win_d2d::InterfaceFontFamily(),
                  [&](fmx::TCanvas& canvas, const fmx::TRectF&) { paint(canvas); });
    fmx::TBitmapData out(w, h);
    surface.CopyPixels(out);
    return out;
  }
};

TEST_F(Direct2DCanvas, SolidFillAtOpacityBlendsSourceOver) {
  auto pixels = Draw(20, 20, 1, [](fmx::TCanvas& c) {
    fmx::TBrush black;
    black.Color = 0xFF000000;
    c.FillRect({0, 0, 20, 20}, black, 1);
    fmx::TBrush red;
    red.Color = 0xFFFE1B1B;
    c.FillRect({0, 0, 10, 20}, red, 0.8f * 0.6f);
  });
  const TRgba tinted = At(pixels, 5, 5);
  EXPECT_NEAR(tinted.R, 122, 1);  // 0.48 × 254
  EXPECT_NEAR(tinted.G, 13, 1);
  EXPECT_EQ(tinted.A, 255);
  const TRgba below = At(pixels, 15, 5);
  EXPECT_EQ(below.R, 0);
}

}  // namespace
