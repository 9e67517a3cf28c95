// The window started under the red light: its very first frame is already
// tinted, and FormCreate has run, with the overlay still hidden, before.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "app/command_line.h"
#include "tests/ui/window_harness.h"

namespace {

using fmx::TAlphaColor;
using uitest::TWindowHarness;

// What one run records; OverlayShownDuringFormCreate starts true, so if the sensor never starts
// the check on it fails.
struct TFirstFrame {
  std::vector<TAlphaColor> Below;   // below the header
  std::vector<TAlphaColor> Header;  // in the header bar
  bool SwitchOn = false;
  bool OverlayShownDuringFormCreate = true;
};

struct TPoint {
  int X, Y;
};
// Sample points in window pixels; the header points must come out identical with and without the
// light.
const TPoint BelowPoints[] = {{5, 60}, {30, 300}, {200, 500}, {390, 560}};
const TPoint HeaderPoints[] = {{5, 5}, {200, 24}};

TFirstFrame FirstFrame(const std::vector<std::string>& arguments) {
  TWindowHarness h;
  auto* air = h.Sensors->Add<headless::TSimulatedEnvironmentalSensor>(
      sensors::TCustomEnvironmentalSensor::TProperties{sensors::TCustomEnvironmentalSensor::TProperty::Temperature});
  TFirstFrame frame;
  // The sensor's OnStart hook samples the overlay's visibility at the moment the form starts the
  // sensor.
  air->Calls().OnStart = [&] { frame.OverlayShownDuringFormCreate = h.Form->veilleuse->Visible(); };
  app::PrepareWindow(h.App, app::ParseCommandLine(arguments));
  h.Run([&](headless::THeadlessWindow& window) {
    for (auto p : BelowPoints) frame.Below.push_back(window.PixelAt(p.X, p.Y));
    for (auto p : HeaderPoints) frame.Header.push_back(window.PixelAt(p.X, p.Y));
    frame.SwitchOn = h.Form->swVeilleuse->IsChecked();
  });
  return frame;
}

// Extracts one 8-bit channel; shifts 16, 8 and 0 pick the three colour channels compared below.
int Channel(TAlphaColor c, int shift) { return static_cast<int>((c >> shift) & 0xFF); }

TEST(StartUnderTheRedLight, TheFirstFrameIsAlreadyTintedBelowTheHeader) {
  const TFirstFrame plain = FirstFrame({});
  const TFirstFrame night = FirstFrame({"--night-light"});
  EXPECT_FALSE(plain.SwitchOn);
  EXPECT_TRUE(night.SwitchOn);
  EXPECT_FALSE(night.OverlayShownDuringFormCreate);
  for (size_t i = 0; i < night.Below.size(); ++i) {
    // Each tinted channel is 0.48 of the tint (254, 27, 27) plus 0.52 of the untinted pixel: over
    // a plain red of 40 that is 121.92 + 20.8 = 142.72, rounded to 143, within 1.
    const double expected[] = {0.48 * 254, 0.48 * 27, 0.48 * 27};
    const int shifts[] = {16, 8, 0};
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(Channel(night.Below[i], shifts[k]), std::lround(expected[k] + 0.52 * Channel(plain.Below[i], shifts[k])), 1)
          << "point " << i << " channel " << k;
  }
  EXPECT_EQ(night.Header, plain.Header);
}

}  // namespace
