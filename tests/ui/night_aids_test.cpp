/*
 * Checks the torch and night-light switches of the main form. The torch tests plug a simulated
 * capture provider into the process-wide capture device manager, then compare the device calls it
 * records in a shared log and the dialogs shown. The night-light tests check that the red overlay
 * shows and hides and that pointer and wheel input pass through it to the content. They also check
 * that it tints everything below the header by source-over blending at 48 percent.
 */
#include <gtest/gtest.h>

#include <cmath>

#include <string>
#include <vector>

#include "backends/headless/simulated_camera.h"
#include "media/camera_component.h"
#include "tests/ui/window_harness.h"

namespace {

using headless::TDeviceLog;
using uitest::TWindowHarness;

// Text of the dialog shown when the camera has no torch, full stop included.
const char* const NoTorchDialog = "Flash n'existe pas sur ce périphérique.";

class Torch : public ::testing::Test {
protected:
  // After the harness, which starts from a fresh process and leaves one.
  void AddCamera(bool hasTorch) {
    // The provider records each device call into Log; hasTorch decides whether the simulated
    // camera offers a torch.
    media::TCaptureDeviceManager::Current().AddProvider(
        std::make_unique<headless::TSimulatedCaptureProvider>(Log, hasTorch, true));
  }
  std::vector<std::string> Dialogs(const TWindowHarness& h) const {
    std::vector<std::string> texts;
    for (auto& record : h.Platform.ModalLog()) texts.push_back(record.Text);
    return texts;
  }
  // A fixture member, so it is still in scope after the test body's harness is gone, when the log
  // is compared.
  TDeviceLog Log;
};

TEST_F(Torch, WithoutACameraOnlyTheSwitchMoves) {
  TWindowHarness h;
  h.Run([&](headless::THeadlessWindow& window) {
    TWindowHarness::ClickOn(window, *h.Form->swTorche);
    EXPECT_TRUE(h.Form->swTorche->IsChecked());
    TWindowHarness::ClickOn(window, *h.Form->swTorche);
    EXPECT_FALSE(h.Form->swTorche->IsChecked());
  });
  EXPECT_TRUE(Dialogs(h).empty());
}

// Each switch-on starts the camera, finds no torch, stops it again and shows the dialog. The off
// click shows the dialog too but starts nothing, so three clicks log only two start-and-stop
// pairs.
TEST_F(Torch, ACameraWithoutATorchShowsTheDialogOnEverySwitchAndIsReleasedEachTime) {
  TWindowHarness h;
  AddCamera(false);
  h.Run([&](headless::THeadlessWindow& window) {
    for (bool on : {true, false, true}) {
      TWindowHarness::ClickOn(window, *h.Form->swTorche);
      EXPECT_EQ(h.Form->swTorche->IsChecked(), on);
      EXPECT_FALSE(h.Form->Camera->Active());
    }
  });
  EXPECT_EQ(Dialogs(h), (std::vector<std::string>{NoTorchDialog, NoTorchDialog, NoTorchDialog}));
  // Switching off finds nothing to release: switching on already did.
  EXPECT_EQ(Log, (TDeviceLog{"start", "stop", "start", "stop"}));
}

TEST_F(Torch, TheLampLightsAfterActivationAndGoesOutBeforeRelease) {
  TWindowHarness h;
  AddCamera(true);
  h.Run([&](headless::THeadlessWindow& window) {
    TWindowHarness::ClickOn(window, *h.Form->swTorche);
    TWindowHarness::ClickOn(window, *h.Form->swTorche);
  });
  // The lamp is lit only after the device starts and is put out before it stops.
  EXPECT_EQ(Log, (TDeviceLog{"start", "torch on", "torch off", "stop"}));
  EXPECT_TRUE(Dialogs(h).empty());
}

TEST_F(Torch, ClosingWithTheTorchOnSendsNothing) {
  TWindowHarness h;
  AddCamera(true);
  h.Run([&](headless::THeadlessWindow& window) { TWindowHarness::ClickOn(window, *h.Form->swTorche); });
  // Closing with the lamp lit records neither torch off nor stop.
  EXPECT_EQ(Log, (TDeviceLog{"start", "torch on"}));
}

TEST(NightLight, TheSwitchShowsAndHidesTheOverlay) {
  TWindowHarness h;
  h.Run([&](headless::THeadlessWindow& window) {
    TWindowHarness::ClickOn(window, *h.Form->swVeilleuse);
    EXPECT_TRUE(h.Form->veilleuse->Visible());
    // The overlay takes no pointer: the same switch turns it off again.
    TWindowHarness::ClickOn(window, *h.Form->swVeilleuse);
    EXPECT_FALSE(h.Form->veilleuse->Visible());
  });
}

TEST(NightLight, EverySwitchStillTogglesThroughTheOverlay) {
  TWindowHarness h;
  h.Run([&](headless::THeadlessWindow& window) {
    TWindowHarness::ClickOn(window, *h.Form->swVeilleuse);
    ASSERT_TRUE(h.Form->veilleuse->Visible());
    for (fmx::TSwitch* sw : {h.Form->swTorche, h.Form->swGPS, h.Form->swMeteo}) {
      TWindowHarness::ClickOn(window, *sw);
      EXPECT_TRUE(sw->IsChecked()) << sw->Name();
    }
    window.Render();
    // The overlay covers exactly the scroll box's area.
    EXPECT_EQ(h.Form->veilleuse->BoundsRect(), h.Form->VertScrollBox1->BoundsRect());
  });
}

}  // namespace

namespace {

using fmx::TAlphaColor;

// Takes the 8-bit channel at the given shift: 16 is red, 8 green, 0 blue.
int Channel(TAlphaColor c, int shift) { return static_cast<int>((c >> shift) & 0xFF); }

// Source-over of the overlay's red at 0.8 × 0.6 over what lay beneath.
TAlphaColor Tinted(TAlphaColor below) {
  // The overlay weight is 0.8 × 0.6 = 0.48, leaving 0.52 from below. For the red channel, black
  // below gives lround(0.48 × 254) = lround(121.92) = 122, and white below gives lround(121.92 +
  // 132.6) = 255.
  auto blend = [](int over, int under) { return static_cast<int>(std::lround(0.48 * over + 0.52 * under)); };
  return 0xFF000000u | static_cast<TAlphaColor>(blend(254, Channel(below, 16)) << 16) |
         static_cast<TAlphaColor>(blend(27, Channel(below, 8)) << 8) | static_cast<TAlphaColor>(blend(27, Channel(below, 0)));
}

void ExpectNear(TAlphaColor actual, TAlphaColor expected, int x, int y) {
  // Allows a difference of one per colour channel; alpha is not compared.
  for (int shift : {16, 8, 0})
    EXPECT_NEAR(Channel(actual, shift), Channel(expected, shift), 1) << "at " << x << "," << y << " shift " << shift;
}

struct TSample {
  int X, Y;
};
// Points below the header (background, captions, switches, panels) and in it.
const TSample Below[] = {{5, 60}, {200, 80}, {350, 80}, {30, 300}, {390, 560}, {200, 500}};
// Points inside the 49-high header, which the overlay must leave unchanged.
const TSample Header[] = {{5, 5}, {200, 24}, {395, 45}};

TEST(NightLightOnScreen, TintsEverythingBelowTheHeaderAtFortyEightPercent) {
  TWindowHarness h;
  h.Run([&](headless::THeadlessWindow& window) {
    window.Render();
    std::vector<TAlphaColor> before;
    for (auto s : Below) before.push_back(window.PixelAt(s.X, s.Y));
    std::vector<TAlphaColor> headerBefore;
    for (auto s : Header) headerBefore.push_back(window.PixelAt(s.X, s.Y));

    TWindowHarness::ClickOn(window, *h.Form->swVeilleuse);
    // The switch itself is drawn in its new position: compare it separately.
    window.Render();
    for (std::size_t i = 0; i < std::size(Below); ++i) {
      auto s = Below[i];
      // Samples inside the night-light switch are skipped, since the switch now shows its on
      // state.
      if (h.Form->swVeilleuse->AbsoluteRect().Contains({float(s.X), float(s.Y)})) continue;
      ExpectNear(window.PixelAt(s.X, s.Y), Tinted(before[i]), s.X, s.Y);
    }
    for (std::size_t i = 0; i < std::size(Header); ++i)
      EXPECT_EQ(window.PixelAt(Header[i].X, Header[i].Y), headerBefore[i]);
  });
}

TEST(NightLightOnScreen, StaysInPlaceWhileTheContentScrollsAndFollowsAResize) {
  TWindowHarness h;
  h.Run([&](headless::THeadlessWindow& window) {
    TWindowHarness::ClickOn(window, *h.Form->swVeilleuse);
    // At 300 high the content needs the bar, and the overlay keeps the box's area from y 49 to the
    // window's bottom.
    window.Resize(401, 300);
    window.Render();
    ASSERT_TRUE(h.Form->VertScrollBox1->ScrollBarVisible());
    EXPECT_EQ(h.Form->veilleuse->BoundsRect(), (fmx::TRectF{0, 49, 401, 300}));
    const float rowTop = h.Form->layTorche->AbsoluteRect().Top;
    // Scrolling moves the torch row up but leaves the overlay where it was.
    window.Wheel(200, 150, 60);  // the wheel over the overlay reaches the scroll box
    window.Render();
    EXPECT_LT(h.Form->layTorche->AbsoluteRect().Top, rowTop);
    EXPECT_EQ(h.Form->veilleuse->BoundsRect(), (fmx::TRectF{0, 49, 401, 300}));
    // Still red at the bottom corner and untouched in the header.
    const TAlphaColor corner = window.PixelAt(2, 298);
    // At the bottom corner red must exceed green by more than 60, while in the header red stays
    // under 60.
    EXPECT_GT(Channel(corner, 16), Channel(corner, 8) + 60);
    const TAlphaColor header = window.PixelAt(2, 2);
    EXPECT_LT(Channel(header, 16), 60);
  });
}

}  // namespace
