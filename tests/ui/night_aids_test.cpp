#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backends/headless/simulated_camera.h"
#include "media/camera_component.h"
#include "tests/ui/window_harness.h"

namespace {

using headless::TDeviceLog;
using uitest::TWindowHarness;

const char* const NoTorchDialog = "Flash n'existe pas sur ce périphérique.";

class Torch : public ::testing::Test {
protected:
  void SetUp() override { media::TCaptureDeviceManager::Current().ResetForTesting(); }
  void TearDown() override { media::TCaptureDeviceManager::Current().ResetForTesting(); }
  void AddCamera(bool hasTorch) {
    media::TCaptureDeviceManager::Current().AddProvider(
        std::make_unique<headless::TSimulatedCaptureProvider>(Log, hasTorch, true));
  }
  std::vector<std::string> Dialogs(const TWindowHarness& h) const {
    std::vector<std::string> texts;
    for (auto& record : h.Platform.ModalLog()) texts.push_back(record.Text);
    return texts;
  }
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

TEST_F(Torch, ACameraWithoutATorchShowsTheDialogOnEverySwitchAndStaysActive) {
  AddCamera(false);
  TWindowHarness h;
  h.Run([&](headless::THeadlessWindow& window) {
    TWindowHarness::ClickOn(window, *h.Form->swTorche);
    EXPECT_TRUE(h.Form->swTorche->IsChecked());
    EXPECT_TRUE(h.Form->Camera->Active());
    TWindowHarness::ClickOn(window, *h.Form->swTorche);
    EXPECT_FALSE(h.Form->swTorche->IsChecked());
    EXPECT_TRUE(h.Form->Camera->Active());  // the error came before the release
    TWindowHarness::ClickOn(window, *h.Form->swTorche);
  });
  EXPECT_EQ(Dialogs(h), (std::vector<std::string>{NoTorchDialog, NoTorchDialog, NoTorchDialog}));
  EXPECT_EQ(Log, (TDeviceLog{"start"}));  // activated once, never released
}

TEST_F(Torch, TheLampLightsAfterActivationAndGoesOutBeforeRelease) {
  AddCamera(true);
  TWindowHarness h;
  h.Run([&](headless::THeadlessWindow& window) {
    TWindowHarness::ClickOn(window, *h.Form->swTorche);
    TWindowHarness::ClickOn(window, *h.Form->swTorche);
  });
  EXPECT_EQ(Log, (TDeviceLog{"start", "torch on", "torch off", "stop"}));
  EXPECT_TRUE(Dialogs(h).empty());
}

TEST_F(Torch, ClosingWithTheTorchOnSendsNothing) {
  AddCamera(true);
  TWindowHarness h;
  h.Run([&](headless::THeadlessWindow& window) { TWindowHarness::ClickOn(window, *h.Form->swTorche); });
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
    EXPECT_EQ(h.Form->veilleuse->BoundsRect(), h.Form->VertScrollBox1->BoundsRect());
  });
}

}  // namespace
