#pragma once
// Draws the main window on the headless platform at a chosen size and scale,
// and reads its pixels back: colours, blends and counts over rectangles.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>

#include "fmx/canvas.h"
#include "fmx/platform.h"
#include "rtl/resources.h"
#include "tests/ui/window_harness.h"

namespace uitest {

struct TRgb {
  double R = 0, G = 0, B = 0;
};

inline TRgb Rgb(fmx::TAlphaColor c) { return {double(fmx::RedOf(c)), double(fmx::GreenOf(c)), double(fmx::BlueOf(c))}; }
inline TRgb Mix(const TRgb& over, double alpha, const TRgb& under) {
  return {over.R * alpha + under.R * (1 - alpha), over.G * alpha + under.G * (1 - alpha),
          over.B * alpha + under.B * (1 - alpha)};
}

inline ::testing::AssertionResult ColourNear(fmx::TAlphaColor actual, const TRgb& expected, double tolerance) {
  const TRgb a = Rgb(actual);
  if (std::abs(a.R - expected.R) <= tolerance && std::abs(a.G - expected.G) <= tolerance &&
      std::abs(a.B - expected.B) <= tolerance)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got (" << a.R << ", " << a.G << ", " << a.B << "), expected about ("
                                       << expected.R << ", " << expected.G << ", " << expected.B << ") within "
                                       << tolerance;
}

inline bool IsWhite(fmx::TAlphaColor c) { return fmx::RedOf(c) > 200 && fmx::GreenOf(c) > 200 && fmx::BlueOf(c) > 200; }

// Close to the icons' teal xFF209EAE, whatever the glyph's edge coverage
// blends it with: clearly more green and blue than red.
inline bool IsTeal(fmx::TAlphaColor c) {
  const int r = fmx::RedOf(c), g = fmx::GreenOf(c), b = fmx::BlueOf(c);
  return g > 100 && b > 110 && g - r > 80 && b - r > 90;
}

class TRenderedWindow {
public:
  explicit TRenderedWindow(headless::THeadlessWindow& window) : FWindow(window) {}

  headless::THeadlessWindow& Window() const { return FWindow; }
  float Scale() const { return FWindow.Scale(); }
  // The colour at a point in logical units.
  fmx::TAlphaColor At(float x, float y) const {
    return FWindow.PixelAt(static_cast<int>(std::floor(x * Scale())), static_cast<int>(std::floor(y * Scale())));
  }
  // How many device pixels inside a logical rectangle satisfy a test.
  int Count(const fmx::TRectF& r, const std::function<bool(fmx::TAlphaColor)>& test) const {
    int n = 0;
    for (int y = int(std::lround(r.Top * Scale())); y < int(std::lround(r.Bottom * Scale())); ++y)
      for (int x = int(std::lround(r.Left * Scale())); x < int(std::lround(r.Right * Scale())); ++x)
        if (test(FWindow.PixelAt(x, y))) ++n;
    return n;
  }

private:
  headless::THeadlessWindow& FWindow;
};

// Runs the window at width x height and scale; body sees it rendered.
inline void RenderAt(float width, float height, float scale,
                     const std::function<void(TWindowHarness&, TRenderedWindow&)>& body) {
  TWindowHarness h;
  h.Run([&](headless::THeadlessWindow& window) {
    window.Resize(width, height, scale);
    window.Render();
    TRenderedWindow rendered(window);
    body(h, rendered);
  });
}

// The night-sky photograph as the window draws it under the controls: fitted
// into its box (the client area enlarged by 300 on every side), centred.
class TPhotograph {
public:
  TPhotograph() : FBitmap(fmx::Platform().DecodePng(rtl::FindEmbeddedResource("night-sky.png"))) {}
  bool Loaded() const { return FBitmap != nullptr; }
  int Width() const { return FBitmap->Width(); }
  int Height() const { return FBitmap->Height(); }

  // The photograph's mean colour over the footprint of one window pixel.
  TRgb Under(float x, float y, float clientWidth, float clientHeight) const {
    const double boxW = clientWidth + 600.0, boxH = clientHeight + 600.0;
    const double fit = std::min(boxW / FBitmap->Width(), boxH / FBitmap->Height());
    const double left = -300 + (boxW - FBitmap->Width() * fit) / 2;
    const double top = -300 + (boxH - FBitmap->Height() * fit) / 2;
    const double px = (x + 0.5 - left) / fit, py = (y + 0.5 - top) / fit;
    const double reach = 0.5 / fit;
    TRgb sum;
    int n = 0;
    for (int sy = int(std::floor(py - reach)); sy <= int(std::floor(py + reach)); ++sy)
      for (int sx = int(std::floor(px - reach)); sx <= int(std::floor(px + reach)); ++sx) {
        if (sx < 0 || sy < 0 || sx >= FBitmap->Width() || sy >= FBitmap->Height()) continue;
        const TRgb c = Rgb(FBitmap->Pixel(sx, sy));  // opaque: premultiplied is plain
        sum = {sum.R + c.R, sum.G + c.G, sum.B + c.B};
        ++n;
      }
    return n ? TRgb{sum.R / n, sum.G / n, sum.B / n} : TRgb{};
  }

private:
  std::shared_ptr<fmx::TBitmapData> FBitmap;
};

// The background at a window pixel: the diagonal gradient from xFF282F3B at
// the top-left corner to black at the bottom-right, under the photograph at
// 20 %.
inline TRgb ExpectedBackground(const TPhotograph& photo, float x, float y, float width, float height) {
  const double cx = x + 0.5, cy = y + 0.5;
  // Projected on the diagonal of the window's unit square.
  const double t = std::clamp((cx / width + cy / height) / 2, 0.0, 1.0);
  const TRgb gradient = Mix(Rgb(fmx::TAlphaColors::Black), t, Rgb(0xFF282F3B));
  return Mix(photo.Under(x, y, width, height), 0.2, gradient);
}

}  // namespace uitest
