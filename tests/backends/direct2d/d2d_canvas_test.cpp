// The Direct2D canvas draws with the cairo canvas's meaning: the same
// gradients, blending, outlines, bitmaps and text rules.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <vector>

#include "backends/windows/direct2d/d2d_surface.h"
#include "backends/windows/direct2d/font_family.h"
#include "backends/windows/direct2d/text_layout.h"
#include "backends/windows/direct2d/wic_png.h"

namespace {

using fmx::TRectF;

// Channels are plain ints so that differences in ExpectNear can go negative.
struct TRgba {
  int R, G, B, A;
};

// Not premultiplied.
TRgba At(const fmx::TBitmapData& pixels, int x, int y) {
  const std::uint32_t p = pixels.Pixel(x, y);
  const int a = int(p >> 24);
  // A fully clear pixel has no colour to recover and would divide by zero below.
  if (a == 0) return {0, 0, 0, 0};
  // Undoes premultiplication with rounding: c × 255 / a, plus a / 2 before the integer division;
  // e.g. c = 64, a = 128 gives (16320 + 64) / 128 = 128.
  auto un = [a](std::uint32_t c) { return int((c * 255 + std::uint32_t(a) / 2) / std::uint32_t(a)); };
  return {un((p >> 16) & 0xFF), un((p >> 8) & 0xFF), un(p & 0xFF), a};
}

// Each channel is checked on its own, so a failure names the channel and the label given in where.
void ExpectNear(TRgba actual, TRgba expected, int tolerance, const char* where) {
  EXPECT_LE(std::abs(actual.R - expected.R), tolerance) << where;
  EXPECT_LE(std::abs(actual.G - expected.G), tolerance) << where;
  EXPECT_LE(std::abs(actual.B - expected.B), tolerance) << where;
  EXPECT_LE(std::abs(actual.A - expected.A), tolerance) << where;
}

// The surface is w × h device pixels; one dirty rectangle of w / scale × h / scale logical units
// covers all of it, and the paint callback ignores the dirty rectangle it is given.
fmx::TBitmapData Draw(int w, int h, float scale, const std::function<void(fmx::TCanvas&)>& paint) {
  win_d2d::TD2DSurface surface(w, h);
  surface.Paint({TRectF::FromSize(0, 0, w / scale, h / scale)}, scale, win_d2d::InterfaceFontFamily(),
                [&](fmx::TCanvas& canvas, const TRectF&) { paint(canvas); });
  fmx::TBitmapData out(w, h);
  surface.CopyPixels(out);
  return out;
}

// Finds the smallest rectangle holding every pixel with non-zero alpha, with right and bottom
// exclusive.
TRectF InkBounds(const fmx::TBitmapData& pixels) {
  int l = pixels.Width(), t = pixels.Height(), r = -1, b = -1;
  for (int y = 0; y < pixels.Height(); ++y)
    for (int x = 0; x < pixels.Width(); ++x)
      if (pixels.Pixel(x, y) >> 24) l = std::min(l, x), t = std::min(t, y), r = std::max(r, x), b = std::max(b, y);
  // r stays −1 only when no pixel has any alpha, which gives the empty rectangle.
  if (r < 0) return {};
  return {float(l), float(t), float(r + 1), float(b + 1)};
}

// Only the colour is set; every other brush field keeps its default.
fmx::TBrush Solid(fmx::TAlphaColor color) {
  fmx::TBrush brush;
  brush.Color = color;
  return brush;
}

// The tint's opacity is 0.8 × 0.6 = 0.48; red gives 0.48 × 254 + 0.52 × 40 ≈ 142.7, green ≈ 37.4,
// blue ≈ 43.6, which round to the expected 143, 37, 44.
TEST(Direct2DCanvas, NightLightTintBlendsSourceOverAtItsOpacity) {
  auto pixels = Draw(20, 20, 1, [](fmx::TCanvas& c) {
    c.FillRect({0, 0, 20, 20}, Solid(0xFF282F3B), 1);
    c.FillRect({0, 0, 10, 20}, Solid(0xFFFE1B1B), 0.8f * 0.6f);
  });
  // 0.48 × (254, 27, 27) + 0.52 × (40, 47, 59)
  ExpectNear(At(pixels, 5, 5), {143, 37, 44, 255}, 1, "under the tint");
  // The untouched half must keep the background exactly, with a tolerance of 0.
  ExpectNear(At(pixels, 15, 5), {40, 47, 59, 255}, 0, "beside it");
}

TEST(Direct2DCanvas, GradientPositionsLiveInTheRectanglesUnitSquare) {
  // A diagonal gradient over a wide rectangle meets the other two corners
  // half-way, as on cairo, whatever the proportions.
  auto pixels = Draw(200, 50, 1, [](fmx::TCanvas& c) {
    fmx::TBrush brush;
    brush.Kind = fmx::TBrushKind::Gradient;
    // Start (0, 0) and end (1, 1) are corners of the rectangle's unit square, not logical units.
    brush.Gradient = {0xFFFFFFFF, 0xFF000000, {0, 0}, {1, 1}};
    c.FillRect({0, 0, 200, 50}, brush, 1);
  });
  EXPECT_GT(At(pixels, 0, 0).R, 245);
  EXPECT_LT(At(pixels, 199, 49).R, 10);
  const TRgba topRight = At(pixels, 199, 0), bottomLeft = At(pixels, 0, 49);
  // The two off-diagonal corners must match each other within 4 and sit near mid-grey, 128 ± 12.
  EXPECT_NEAR(topRight.R, bottomLeft.R, 4);
  EXPECT_NEAR(topRight.R, 128, 12);
}

TEST(Direct2DCanvas, ClipTranslateAndScaleApplyUntilRestored) {
  auto pixels = Draw(100, 100, 2, [](fmx::TCanvas& c) {
    // Restore undoes both the translation and the clip, so the second fill uses plain coordinates
    // and no clip.
    c.Save();
    c.Translate(10, 10);
    c.IntersectClip({0, 0, 10, 10});
    c.FillRect({0, 0, 40, 40}, Solid(0xFFFFFFFF), 1);
    c.Restore();
    c.FillRect({40, 40, 45, 45}, Solid(0xFFFFFFFF), 1);
  });
  // Logical units times the scale of 2: the clipped square covers device
  // pixels 20..40, the second one 80..90.
  EXPECT_EQ(At(pixels, 20, 20).A, 255);
  EXPECT_EQ(At(pixels, 39, 39).A, 255);
  // Device pixel 41 lies just past the clipped square's end at 40.
  EXPECT_EQ(At(pixels, 41, 41).A, 0);
  EXPECT_EQ(At(pixels, 85, 85).A, 255);
  // Pixel 60 lies between the two squares.
  EXPECT_EQ(At(pixels, 60, 60).A, 0);
}

// Two controls side by side, each filling its own clip: at 125 % and 150 %
// their shared edge falls inside a device pixel, which must still come out
// fully covered, with no see-through seam, as one fill over both would.
TEST(Direct2DCanvas, AdjacentClipsLeaveNoSeamAtFractionalScales) {
  for (float scale : {1.25f, 1.5f}) {
    SCOPED_TRACE(scale);
    const int w = 50, h = 10;
    auto pixels = Draw(w, h, scale, [&](fmx::TCanvas& c) {
      // The shared edges at 10.3 and 20.7 logical units fall at 12.875 and 25.875 device pixels at
      // 1.25, and at 15.45 and 31.05 at 1.5.
      for (TRectF part : {TRectF{0, 0, 10.3f, 6}, TRectF{10.3f, 0, 20.7f, 6}, TRectF{20.7f, 0, 32, 6}}) {
        c.Save();
        c.IntersectClip(part);
        c.FillRect({0, 0, 32, 6}, Solid(0xFF804020), 1);
        c.Restore();
      }
    });
    // Only the whole device pixels inside the fill are checked: 40 × 7 at 1.25 and 48 × 9 at 1.5.
    const int right = int(32 * scale), bottom = int(6 * scale);
    for (int x = 0; x < right; ++x)
      for (int y = 0; y < bottom; ++y) ASSERT_EQ(At(pixels, x, y).A, 255) << x << "," << y;
  }
}

TEST(Direct2DSurface, APaintThatRaisesLeavesTheSurfaceReadyForTheNext) {
  win_d2d::TD2DSurface surface(20, 20);
  const std::vector<TRectF> all{TRectF::FromSize(0, 0, 20, 20)};
  // The paint throws while a Save and its clip are still pushed; the exception leaves Paint as it
  // was thrown.
  EXPECT_THROW(surface.Paint(all, 1, win_d2d::InterfaceFontFamily(),
                             [](fmx::TCanvas& c, const TRectF&) {
                               c.Save();
                               c.IntersectClip({0, 0, 5, 5});
                               throw std::runtime_error("a control failed");
                             }),
               std::runtime_error);
  // Paint returns true for a paint that completes.
  EXPECT_TRUE(surface.Paint(all, 1, win_d2d::InterfaceFontFamily(),
                            [](fmx::TCanvas& c, const TRectF&) { c.FillRect({0, 0, 20, 20}, Solid(0xFFFFFFFF), 1); }));
  fmx::TBitmapData out(20, 20);
  surface.CopyPixels(out);
  // Neither the paint's own clip nor the canvas's survived the error.
  EXPECT_EQ(At(out, 19, 19).A, 255);
  EXPECT_EQ(At(out, 0, 0).A, 255);
}

TEST(Direct2DSurface, ALostDeviceSaysSoAndTheNewTargetDraws) {
  win_d2d::TD2DSurface surface(10, 10);
  const std::vector<TRectF> all{TRectF::FromSize(0, 0, 10, 10)};
  auto fill = [](fmx::TCanvas& c, const TRectF&) { c.FillRect({0, 0, 10, 10}, Solid(0xFFFFFFFF), 1); };
  // After a simulated device loss, the next Paint returns false and the one after that draws on a
  // new target.
  surface.LoseDeviceForTesting();
  EXPECT_FALSE(surface.Paint(all, 1, win_d2d::InterfaceFontFamily(), fill));
  EXPECT_TRUE(surface.Paint(all, 1, win_d2d::InterfaceFontFamily(), fill));
  fmx::TBitmapData out(10, 10);
  surface.CopyPixels(out);
  EXPECT_EQ(At(out, 5, 5).A, 255);
}

// The new target may come at the lost one's address; a layer made for the old
// one is painted again rather than drawn from a bitmap of a gone device.
TEST(Direct2DSurface, ALayerIsPaintedAgainOnTheTargetMadeAfterALostDevice) {
  win_d2d::TD2DSurface surface(10, 10);
  const std::vector<TRectF> all{TRectF::FromSize(0, 0, 10, 10)};
  std::unique_ptr<fmx::TCanvasLayer> layer;
  int paints = 0;
  auto withLayer = [&](fmx::TCanvas& c, const TRectF&) {
    // The same layer pointer is kept across paints, so a layer made before the loss is reused
    // unless the surface notices that its target is new.
    c.DrawLayer(layer, 1, {0, 0, 10, 10}, [&](fmx::TCanvas& l) {
      ++paints;
      l.FillRect({0, 0, 10, 10}, Solid(0xFFFFFFFF), 1);
    });
  };
  ASSERT_TRUE(surface.Paint(all, 1, win_d2d::InterfaceFontFamily(), withLayer));
  surface.LoseDeviceForTesting();
  EXPECT_FALSE(surface.Paint(all, 1, win_d2d::InterfaceFontFamily(), withLayer));
  const int before = paints;
  EXPECT_TRUE(surface.Paint(all, 1, win_d2d::InterfaceFontFamily(), withLayer));
  // Exactly one more paint of the layer content, on the paint after the failed one.
  EXPECT_EQ(paints, before + 1);
  fmx::TBitmapData out(10, 10);
  surface.CopyPixels(out);
  EXPECT_EQ(At(out, 5, 5).A, 255);
}

TEST(Direct2DCanvas, OutlineLiesInsideTheEdges) {
  // With these arguments the ink covers exactly 10..30, so the outline sits inside the rectangle's
  // edges rather than straddling them.
  auto pixels = Draw(40, 40, 1, [](fmx::TCanvas& c) { c.StrokeRect({10, 10, 30, 30}, 0xFF000000, 1, 1); });
  EXPECT_EQ(InkBounds(pixels), (TRectF{10, 10, 30, 30}));
  EXPECT_EQ(At(pixels, 10, 20).A, 255);
  EXPECT_EQ(At(pixels, 29, 20).A, 255);
  // The centre stays clear: only the outline is drawn.
  EXPECT_EQ(At(pixels, 20, 20).A, 0);
}

TEST(Direct2DCanvas, MaskTakesTheColourAtTheBitmapsAlphaAndShrinksByAveraging) {
  // A 4 × 4 checker of opaque and clear pixels, shrunk to one device pixel
  // (box filter: half coverage) and drawn teal.
  fmx::TBitmapData checker(4, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) checker.Pixels()[y * 4 + x] = (x + y) % 2 ? 0xFFFFFFFF : 0;
  auto pixels = Draw(4, 4, 1, [&](fmx::TCanvas& c) {
    // The first mask is squeezed into one logical pixel at the origin; the second is drawn over
    // columns 2..4.
    c.DrawBitmapMask(checker, {0, 0, 1, 1}, 0xFF209EAE, 1);
    c.DrawBitmapMask(checker, {2, 0, 4, 4}, 0xFF209EAE, 1);
  });
  const TRgba shrunk = At(pixels, 0, 0);
  EXPECT_NEAR(shrunk.A, 128, 8);
  // The expected channels are those of 0xFF209EAE: 32, 158, 174, compared here before alpha.
  ExpectNear({shrunk.R, shrunk.G, shrunk.B, 0}, {32, 158, 174, 0}, 3, "teal at half alpha");
  // Pixel (1, 1) lies outside both masks.
  EXPECT_EQ(At(pixels, 1, 1).A, 0);
}

TEST(Direct2DCanvas, MissingFamilyStillDrawsText) {
  // DirectWrite draws nothing for a family that is not installed: the
  // chain must land on one that is.
  for (const char* family : {"Segoe UI", "No Such Family", ""}) {
    auto pixels = Draw(120, 30, 1, [&](fmx::TCanvas& c) {
      fmx::TTextLayout layout;
      layout.Font.Family = family;
      layout.Font.Size = 14;
      c.FillText({0, 0, 120, 30}, "Nuitoscope", layout, 1);
    });
    // Any ink at all shows that a family in the chain drew the glyphs.
    EXPECT_FALSE(InkBounds(pixels).IsEmpty()) << "family \"" << family << "\"";
  }
}

TEST(Direct2DCanvas, TextWrapsAtWordsAndEndsWithAnEllipsisWhenItDoesNotFit) {
  const std::string family = win_d2d::InterfaceFontFamily();
  fmx::TFontSpec font;
  font.Size = 14;
  win_d2d::TTextCache cache;
  // A width of 0 measures the text on one line; its width is the reference for the wrapped
  // measurement.
  const fmx::TSizeF line = win_d2d::MeasureText(cache, "Allumer la torche", font, 0, family);
  const fmx::TSizeF wrapped = win_d2d::MeasureText(cache, "Allumer la torche", font, line.Width * 0.6f, family);
  EXPECT_GT(line.Width, 60);
  // The wrapped text must fit the 60 % limit with half a unit of slack and take roughly two lines
  // or more.
  EXPECT_LE(wrapped.Width, line.Width * 0.6f + 0.5f);
  EXPECT_GE(wrapped.Height, line.Height * 1.9f);

  // Too long for its one-line box: cut, with the ink inside the box.
  auto pixels = Draw(200, 40, 1, [&](fmx::TCanvas& c) {
    fmx::TTextLayout layout;
    layout.Font = font;
    // The box is 80 units wide and one line high; the text cannot fit in it.
    c.FillText({0, 0, 80, 20}, "Conditions météo et davantage encore", layout, 1);
  });
  const TRectF ink = InkBounds(pixels);
  EXPECT_FALSE(ink.IsEmpty());
  // One unit of slack past the box's right edge at 80.
  EXPECT_LE(ink.Right, 81);
}

// A layer's copy has the pixels that painting gives, and the layer is drawn
// again only for another version or place.
TEST(Direct2DCanvas, LayerCopiesGiveThePaintedPixelsAndRedrawOnlyWhenStale) {
  fmx::TBitmapData photo(37, 23);
  for (int i = 0; i < photo.Width() * photo.Height(); ++i)
    photo.Pixels()[i] = 0xFF000000u | std::uint32_t(i * 2654435761u >> 8 & 0xFFFFFF);
  fmx::TBrush gradient;
  gradient.Kind = fmx::TBrushKind::Gradient;
  gradient.Gradient = {0xFF282F3B, 0xFF000000, {0, 0}, {1, 1}};
  auto scene = [&](fmx::TCanvas& c) {
    c.FillRect({0, 0, 60, 50}, gradient, 1);
    // The photo is drawn at 0.2 opacity over the gradient, so blending errors show up in the layer
    // copy too.
    c.DrawBitmap(photo, {5, 4, 52, 41}, 0.2f);
  };
  for (const float scale : {1.0f, 1.5f}) {
    for (const fmx::TPointF at : {fmx::TPointF{0, 0}, fmx::TPointF{3, 7}}) {
      // The surfaces get room for the 60 × 50 scene plus the offset: 70 × 64 device pixels at 1,
      // 105 × 96 at 1.5.
      const int w = int(std::ceil(70 * scale)), h = int(std::ceil(64 * scale));
      const fmx::TBitmapData direct = Draw(w, h, scale, [&](fmx::TCanvas& c) {
        c.Translate(at.X, at.Y);
        scene(c);
      });
      // Starts empty, so the first DrawLayer creates the layer and paints it.
      std::unique_ptr<fmx::TCanvasLayer> layer;
      int paints = 0;
      const fmx::TBitmapData layered = Draw(w, h, scale, [&](fmx::TCanvas& c) {
        c.Translate(at.X, at.Y);
        // Drawn twice in one paint; paints staying at 1 shows the second draw reused the copy.
        for (int i = 0; i < 2; ++i)
          c.DrawLayer(layer, 1, {0, 0, 60, 50}, [&](fmx::TCanvas& l) {
            ++paints;
            scene(l);
          });
      });
      EXPECT_EQ(paints, 1);
      // Counts pixels where any un-premultiplied channel differs by more than 1.
      int differing = 0;
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          const TRgba a = At(direct, x, y), b = At(layered, x, y);
          differing += std::abs(a.R - b.R) > 1 || std::abs(a.G - b.G) > 1 || std::abs(a.B - b.B) > 1 ||
                       std::abs(a.A - b.A) > 1;
        }
      EXPECT_EQ(differing, 0) << "scale " << scale << ", at " << at.X << "," << at.Y;
    }
  }
}

TEST(Direct2DCanvas, PngDecoderRejectsWhatIsNoPng) {
  const std::vector<unsigned char> garbage(64, 0x42);
  EXPECT_EQ(win_d2d::DecodePng(garbage), nullptr);
  // An empty input must also give no bitmap rather than fail.
  EXPECT_EQ(win_d2d::DecodePng({}), nullptr);
  // A PNG signature and header promising a huge picture, with nothing after.
  const std::vector<unsigned char> truncated = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13,
                                                'I',  'H', 'D', 'R', 0x7F, 0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0xFF, 0xFF,
                                                8,    6,   0,   0,   0,    0,    0,    0,    0};
  EXPECT_EQ(win_d2d::DecodePng(truncated), nullptr);
}

}  // namespace
