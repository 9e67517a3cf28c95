/*
 * Opens the main window in the headless harness and checks the accessible tree it exposes, the
 * order in which Tab moves focus, and the modal error dialog. Collect walks the tree depth first,
 * each parent before its children, so All and NamesOf list elements in that order. The
 * error-dialog tests register a simulated capture provider set up so that using the torch switch
 * opens an error dialog. The platform's modal handler answers that dialog by key or by accessible
 * action. The high-contrast test reads rendered pixels to find the focus mark and the dialog
 * background.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "backends/headless/simulated_camera.h"
#include "fmx/accessibility.h"
#include "fmx/dialogs.h"
#include "media/camera_component.h"
#include "tests/ui/window_harness.h"

namespace {

using fmx::TAccessible;
using fmx::TAccessibleAction;
using fmx::TAccessibleEvent;
using fmx::TAccessibleRole;
using uitest::TWindowHarness;

// Pre-order, recursive walk: the element first, then each child's subtree in Children() order.
void Collect(TAccessible& a, std::vector<TAccessible*>& out) {
  out.push_back(&a);
  for (TAccessible* c : a.Children()) Collect(*c, out);
}

std::vector<TAccessible*> All(TAccessible& root) {
  std::vector<TAccessible*> all;
  Collect(root, all);
  return all;
}

std::vector<std::string> NamesOf(TAccessible& root, TAccessibleRole role) {
  std::vector<std::string> names;
  for (TAccessible* a : All(root))
    if (a->Role() == role) names.push_back(a->Name());
  return names;
}

// Records the name of each element that announces FocusChanged and ignores other events.
struct TFocusRecorder : fmx::IAccessibleListener {
  std::vector<std::string> Focused;
  void AccessibleEvent(TAccessible& source, TAccessibleEvent event) override {
    if (event == TAccessibleEvent::FocusChanged) Focused.push_back(source.Name());
  }
};

TEST(AccessibleWindow, TheFourSwitchesAreNamedByTheirRowsAndTheIconsAreHidden) {
  TWindowHarness h;
  h.Run([&](headless::THeadlessWindow& window) {
    TAccessible& root = *window.Host().AccessibleRoot();
    EXPECT_EQ(root.Role(), TAccessibleRole::Window);
    EXPECT_EQ(root.Name(), "Veloria");
    EXPECT_EQ(NamesOf(root, TAccessibleRole::Switch),
              (std::vector<std::string>{"Allumer la torche", "Veilleuse rouge", "GPS", "Conditions météo"}));
    // The icons carry no Image role, so a screen reader skips them.
    EXPECT_TRUE(NamesOf(root, TAccessibleRole::Image).empty());
    EXPECT_EQ(NamesOf(root, TAccessibleRole::ScrollArea).size(), 1u);
    // The title, four captions and six readouts, which are empty until data comes.
    EXPECT_EQ(NamesOf(root, TAccessibleRole::Label),
              (std::vector<std::string>{"Nuitoscope", "Allumer la torche", "Veilleuse rouge", "GPS", "", "", "",
                                        "Conditions météo", "", "", ""}));
    // Every element starts visible, on screen and unchecked, the switches included.
    for (TAccessible* a : All(root)) {
      SCOPED_TRACE(a->Name());
      EXPECT_TRUE(a->State().Visible);
      EXPECT_FALSE(a->State().Offscreen);
      EXPECT_FALSE(a->State().Checked);
    }
  });
}

// Five Tabs visit the four switches from the last one back to the torch, and the fifth wraps round
// to "Conditions météo".
TEST(AccessibleWindow, TabMovesTheAnnouncedFocusInTheWindowsTabOrder) {
  TWindowHarness h;
  TFocusRecorder heard;
  h.Run([&](headless::THeadlessWindow& window) {
    window.Host().AccessibleRoot()->SetListener(&heard);
    for (int i = 0; i < 5; ++i) window.Key(fmx::TKey::Tab);
    // heard is destroyed before the harness, so the listener is removed inside Run to keep later
    // events off a dead object.
    window.Host().AccessibleRoot()->SetListener(nullptr);
  });
  EXPECT_EQ(heard.Focused, (std::vector<std::string>{"Conditions météo", "GPS", "Veilleuse rouge", "Allumer la torche",
                                                      "Conditions météo"}));
}

TEST(AccessibleWindow, TheToggleActionOnTheNightLightShowsTheOverlay) {
  TWindowHarness h;
  h.Run([&](headless::THeadlessWindow&) {
    // DoAction returns true when the switch accepts the toggle, and the toggle must reach the
    // checked state, the overlay and the accessible state alike.
    EXPECT_TRUE(h.Form->swVeilleuse->Accessible().DoAction(TAccessibleAction::Toggle));
    EXPECT_TRUE(h.Form->swVeilleuse->IsChecked());
    EXPECT_TRUE(h.Form->veilleuse->Visible());
    EXPECT_TRUE(h.Form->swVeilleuse->Accessible().State().Checked);
  });
}

// Everything a pointer does is reachable by keyboard: Tab to a switch, then
// Space or Return toggles it; Return and Escape close the error dialog.
TEST(KeyboardReach, SpaceAndReturnToggleTheFocusedSwitch) {
  // Each round first Tabs on, so Space and Return act on different switches; each key is pressed
  // twice to check on and then off.
  TWindowHarness h;
  h.Run([&](headless::THeadlessWindow& window) {
    for (fmx::TKey key : {fmx::TKey::Space, fmx::TKey::Return}) {
      window.Key(fmx::TKey::Tab);
      ASSERT_NE(h.Form->Focused(), nullptr);
      auto* sw = dynamic_cast<fmx::TSwitch*>(h.Form->Focused());
      ASSERT_NE(sw, nullptr);
      window.Key(key);
      EXPECT_TRUE(sw->IsChecked()) << sw->Name();
      window.Key(key);
      EXPECT_FALSE(sw->IsChecked()) << sw->Name();
    }
  });
}

// The capture manager is process-wide, so its provider is removed again after Run.
TEST(KeyboardReach, ReturnAndEscapeCloseTheErrorDialog) {
  TWindowHarness h;  // a fresh process: the camera comes after it
  headless::TDeviceLog log;
  media::TCaptureDeviceManager::Current().AddProvider(
      std::make_unique<headless::TSimulatedCaptureProvider>(log, false, true));
  std::vector<fmx::TKey> keys{fmx::TKey::Return, fmx::TKey::Escape};
  std::size_t next = 0;
  // Successive dialogs are answered Return, then Escape, and next counts them.
  h.Platform.SetModalHandler([&](headless::THeadlessWindow& dialog) { dialog.Key(keys[next++ % keys.size()]); });
  h.Run([&](headless::THeadlessWindow& window) {
    window.Key(fmx::TKey::Tab, true);  // the torch, last in tab order
    EXPECT_EQ(h.Form->Focused(), h.Form->swTorche);
    window.Key(fmx::TKey::Space);
    // Space and then Return each act on the torch, and each opens the error dialog; two answered
    // dialogs are expected.
    window.Key(fmx::TKey::Return);
  });
  media::TCaptureDeviceManager::Current().ResetForTesting();
  EXPECT_EQ(next, 2u);
  EXPECT_EQ(h.Platform.ModalLog().size(), 2u);
}

// The error dialog reads as an alert: its text, then its OK button, which
// has the focus and closes it when pressed.
TEST(AccessibleWindow, TheErrorDialogExposesItsTextAndItsOkButton) {
  TWindowHarness h;  // a fresh process: the camera comes after it
  headless::TDeviceLog log;
  media::TCaptureDeviceManager::Current().AddProvider(
      std::make_unique<headless::TSimulatedCaptureProvider>(log, false, true));
  std::vector<std::string> seen;
  // The dialog is inspected before OK is pressed through its accessible action, which closes it; a
  // non-empty Bounds shows the button was laid out.
  h.Platform.SetModalHandler([&](headless::THeadlessWindow& dialog) {
    TAccessible& box = *dialog.Host().AccessibleRoot();
    seen.push_back(fmx::AccessibleRoleName(box.Role()));
    for (TAccessible* c : box.Children()) {
      seen.push_back(std::string(fmx::AccessibleRoleName(c->Role())) + " " + c->Name() +
                     (c->State().Focused ? " (focused)" : ""));
      if (c->Role() == TAccessibleRole::Button) {
        EXPECT_FALSE(c->Bounds().IsEmpty());
        EXPECT_TRUE(c->DoAction(TAccessibleAction::Press));
      }
    }
  });
  h.Run([&](headless::THeadlessWindow& window) { TWindowHarness::ClickOn(window, *h.Form->swTorche); });
  media::TCaptureDeviceManager::Current().ResetForTesting();
  EXPECT_EQ(seen, (std::vector<std::string>{"dialog", "label Flash n'existe pas sur ce périphérique.",
                                            "button OK (focused)"}));
}

}  // namespace

namespace {

// Under Windows' high contrast the focus mark and the error dialog take the
// system's colours, so that they stay visible; otherwise the night design.
TEST(HighContrast, TheFocusMarkAndTheDialogTakeTheSystemColours) {
  // Distinct opaque colours, so a pixel can be told apart from the night design's own.
  const fmx::TAlphaColor highlight = 0xFF00FFFF, window = 0xFF000080;
  for (bool on : {false, true}) {
    SCOPED_TRACE(on ? "high contrast" : "night design");
    TWindowHarness h;
    fmx::THighContrast contrast;
    contrast.On = on;
    contrast.Window = window;
    contrast.WindowText = 0xFFFFFFFF;
    contrast.Highlight = highlight;
    contrast.ButtonFace = 0xFF000000;
    contrast.ButtonText = 0xFFFFFF00;
    h.Platform.SetHighContrast(contrast);
    fmx::TAlphaColor dialogBackground = 0;
    h.Platform.SetModalHandler([&](headless::THeadlessWindow& dialog) {
      // A pixel near the dialog's top-left corner gives its background.
      dialogBackground = dialog.Render().Pixel(6, 6);
      dialog.Key(fmx::TKey::Return);
    });
    h.Run([&](headless::THeadlessWindow& window) {
      window.Key(fmx::TKey::Tab);
      const fmx::TRectF focused = h.Form->Focused()->AbsoluteRect();
      const fmx::TBitmapData& pixels = window.Render();
      const float scale = h.Form->Scale();
      // The mark's left edge, half-way down, a little outside the control.
      const int x = int(std::floor((focused.Left - 1.5f) * scale));
      const int y = int((focused.Top + focused.Bottom) / 2 * scale);
      bool found = false;
      // The highlight colour must appear only when high contrast is on.
      for (int dx = -3; dx <= 0; ++dx) found = found || pixels.Pixel(x + dx, y) == highlight;
      EXPECT_EQ(found, on);
      // Opening a message box here sends it to the modal handler above.
      fmx::ShowMessageBox("Erreur", "Accès à la caméra refusé.", nullptr);
    });
    // Without high contrast the dialog keeps the night design's 0xFF1B2029 background.
    EXPECT_EQ(dialogBackground, on ? window : 0xFF1B2029u);
  }
}

}  // namespace
