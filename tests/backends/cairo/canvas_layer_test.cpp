/*
 * Checks that TCairoCanvas::DrawLayer, which paints a scene into a layer and then copies it, gives
 * exactly the pixels of painting the scene directly in one piece. This must hold when the window
 * repaints in several clipped rectangles, at fractional offsets, and at scales 1, 1.5 and 2.
 * Render drives both paths on a fresh cairo image surface and returns its pixels. A second test
 * counts paint callbacks to show the layer repaints only when its version or its device position
 * changes.
 */
#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdint>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "backends/cairo/cairo_canvas.h"

namespace {

using fmx::TRectF;

// What the window's static layers draw: a gradient over a whole area and a
// photograph-like bitmap blended at an opacity over part of it.
struct TScene {
  TRectF Area;
  TRectF Photo;
  float Opacity;
};

// Builds a fixed-seed pseudo-random bitmap, so every render gets the same photo. Each alpha is
// 0xC0 to 0xFF, and every colour channel is scaled by it, keeping the pixels premultiplied.
fmx::TBitmapData Noise(int width, int height) {
  fmx::TBitmapData bitmap(width, height);
  std::uint32_t state = 12345;
  for (int i = 0; i < width * height; ++i) {
    // Linear congruential step; unsigned arithmetic wraps modulo 2^32. The top six bits feed alpha
    // and bits 8 to 15 feed colour.
    state = state * 1103515245u + 12345u;
    const std::uint32_t a = 0xC0 + (state >> 26), c = (state >> 8) & 0xFF;
    const std::uint32_t v = c * a / 255;
    bitmap.Pixels()[i] = a << 24 | v << 16 | (v / 2) << 8 | (255 - c) * a / 255;
  }
  return bitmap;
}

// The gradient goes first, then the bitmap blends over it at the scene's opacity.
void PaintScene(fmx::TCanvas& canvas, const TScene& scene, const fmx::TBitmapData& photo) {
  fmx::TBrush gradient;
  gradient.Kind = fmx::TBrushKind::Gradient;
  gradient.Gradient = {0xFF282F3B, 0xFF000000, {0, 0}, {1, 1}};
  canvas.FillRect(scene.Area, gradient, 1);
  canvas.DrawBitmap(photo, scene.Photo, scene.Opacity);
}

// Paints the scene shifted by `at`, clipped to each of the dirty rectangles
// (device pixels) in turn as a window repaints, either directly or through
// one layer kept across the rectangles; returns the pixels.
std::vector<std::uint32_t> Render(const TScene& scene, fmx::TPointF at, float scale, bool layered,
                                  const std::vector<TRectF>& dirty, int size) {
  cairo_backend::TDrawingCache cache;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
  cairo_t* cr = cairo_create(surface);
  const fmx::TBitmapData photo = Noise(97, 61);
  std::unique_ptr<fmx::TCanvasLayer> layer;
  for (const TRectF& rect : dirty) {
    // A new canvas for each rectangle mimics a repaint; only the layer and the cache persist
    // between rectangles.
    cairo_backend::TCairoCanvas canvas(cr, scale, "DejaVu Sans", cache);
    // Dirty rectangles are in device pixels, so dividing by scale gives the logical clip: at 1.5,
    // {33, 0, 160, 47} becomes {22, 0, 106.7, 31.3}.
    canvas.IntersectClip({rect.Left / scale, rect.Top / scale, rect.Right / scale, rect.Bottom / scale});
    canvas.Translate(at.X, at.Y);
    // The version stays 1 and the translation stays the same, so after the first rectangle the
    // layer is copied, not repainted.
    if (layered)
      canvas.DrawLayer(layer, 1, scene.Area, [&](fmx::TCanvas& c) { PaintScene(c, scene, photo); });
    else
      PaintScene(canvas, scene, photo);
  }
  // Destroying the context and flushing before the read ensures cairo's pending drawing has
  // reached the image data.
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  std::vector<std::uint32_t> pixels(std::size_t(size) * std::size_t(size));
  // Rows are copied one at a time because the surface stride may exceed width × 4.
  for (int y = 0; y < size; ++y)
    std::memcpy(&pixels[std::size_t(y) * std::size_t(size)],
                cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface),
                std::size_t(size) * 4);
  cairo_surface_destroy(surface);
  return pixels;
}

struct TLayerCase {
  std::string Name;
  TScene Scene;
  fmx::TPointF At;
  float Scale;
};

void PrintTo(const TLayerCase& c, std::ostream* os) { *os << c.Name; }

class CairoLayerTest : public ::testing::TestWithParam<TLayerCase> {};

// Painted in pieces, the scene through a layer has the pixels of the scene
// painted whole: the layer is drawn whole, once. (Painted directly in pieces,
// edges and filtered pixels may differ by a level or so from a whole paint.)
TEST_P(CairoLayerTest, CopiesGiveThePixelsOfTheWholePaint) {
  const TLayerCase& c = GetParam();
  constexpr int size = 160;
  const std::vector<std::uint32_t> direct = Render(c.Scene, c.At, c.Scale, false, {{0, 0, 160, 160}}, size);
  for (const std::vector<TRectF>& dirty :
       {std::vector<TRectF>{{0, 0, 160, 160}},
        std::vector<TRectF>{{0, 0, 33, 160}, {33, 0, 160, 47}, {33, 47, 101, 160}, {101, 47, 160, 160}}}) {
    const std::vector<std::uint32_t> layered = Render(c.Scene, c.At, c.Scale, true, dirty, size);
    // differ counts unequal pixels, and first records the index of the first one; worst, the
    // largest channel difference, feeds only the diagnostic line.
    std::size_t differ = 0, first = 0;
    int worst = 0;
    for (std::size_t i = 0; i < direct.size(); ++i) {
      if (direct[i] != layered[i] && differ++ == 0) first = i;
      for (int sh : {0, 8, 16, 24}) worst = std::max(worst, std::abs(int((direct[i] >> sh) & 255) - int((layered[i] >> sh) & 255)));
    }
    std::fprintf(stderr, "DIAG %s %zu rects: %zu differ, worst %d\n", c.Name.c_str(), dirty.size(), differ, worst);
    {
      const std::vector<std::uint32_t> d1 = Render(c.Scene, c.At, c.Scale, false, {{0, 0, 160, 160}}, size);
      std::size_t n = 0; for (std::size_t i = 0; i < d1.size(); ++i) n += d1[i] != direct[i];
      std::fprintf(stderr, "DIAG direct vs direct-whole: %zu\n", n);
    }
    // first % size and first / size turn the flat index into x and y.
    EXPECT_EQ(differ, 0u) << dirty.size() << " rectangle(s); first at " << first % size << "," << first / size
                          << std::hex << ": " << direct[first] << " painted, " << layered[first] << " copied";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Scenes, CairoLayerTest,
    ::testing::Values(
        TLayerCase{"OnTheGrid", {{0, 0, 150, 140}, {10, 20, 107, 81}, 0.2f}, {0, 0}, 1},
        TLayerCase{"FractionalEdgesAndShift", {{0.3f, 0.6f, 140.7f, 133.2f}, {12.5f, 7.25f, 120.1f, 99.9f}, 0.2f},
                   {3.4f, 5.7f}, 1},
        TLayerCase{"OneAndAHalf", {{0, 0, 100, 90}, {4.3f, 9.1f, 80.2f, 70.6f}, 0.5f}, {1.3f, 0.2f}, 1.5f},
        TLayerCase{"Double", {{0, 0, 75, 70}, {5, 5, 70, 44}, 1}, {0.25f, 0.75f}, 2}),
    [](const ::testing::TestParamInfo<TLayerCase>& info) { return info.param.Name; });

// Same version and place copies; a new version, or a half-pixel shift of the translation,
// repaints: 1, 1, 2 and 3 paints in turn.
TEST(CairoLayer, AnotherVersionOrPlaceDrawsAgainAndTheSameCopies) {
  cairo_backend::TDrawingCache cache;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 50, 50);
  cairo_t* cr = cairo_create(surface);
  std::unique_ptr<fmx::TCanvasLayer> layer;
  int paints = 0;
  auto draw = [&](std::uint64_t version, float shift) {
    cairo_backend::TCairoCanvas canvas(cr, 1, "DejaVu Sans", cache);
    canvas.Translate(shift, 0);
    canvas.DrawLayer(layer, version, {0, 0, 20, 20}, [&](fmx::TCanvas&) { ++paints; });
  };
  draw(1, 0);
  draw(1, 0);
  EXPECT_EQ(paints, 1);
  draw(2, 0);
  EXPECT_EQ(paints, 2);
  draw(2, 0.5f);
  EXPECT_EQ(paints, 3);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}

}  // namespace
