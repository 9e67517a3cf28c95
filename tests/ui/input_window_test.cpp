/*
 * Drives the main form through a headless window and checks how its four switches and its vertical
 * scroll box handle the pointer, the wheel, drags and the keyboard. Each test builds a
 * TWindowHarness, whose Run calls the body with the live window and the form in h.Form. The
 * Scrolling fixture first shrinks the window so the box has something to scroll. Clicks go through
 * TWindowHarness::ClickOn, and the scroll position is read back through ViewportY.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "tests/ui/render_fixture.h"

namespace {

using fmx::TKey;
using fmx::TRectF;
using uitest::TWindowHarness;

constexpr float Header = 49;

// The four switches in a fixed order. Tests that loop over it set every handler, so a counter sees
// any switch that fires.
std::vector<fmx::TSwitch*> Switches(ui::TForm1& f) { return {f.swTorche, f.swVeilleuse, f.swGPS, f.swMeteo}; }

TEST(PointerInput, ClickingEachSwitchTogglesItAndFiresItsEventOnce) {
  TWindowHarness h;
  h.Run([&](headless::THeadlessWindow& window) {
    for (fmx::TSwitch* sw : Switches(*h.Form)) {
      SCOPED_TRACE(sw->Name());
      int fired = 0;
      bool stateSeen = false;
      // Reads IsChecked inside the handler to prove the new state is already set when the event
      // fires.
      sw->SetOnSwitch([&](rtl::TObject*) {
        ++fired;
        stateSeen = sw->IsChecked();
      });
      TWindowHarness::ClickOn(window, *sw);
      EXPECT_TRUE(sw->IsChecked());
      EXPECT_EQ(fired, 1);
      EXPECT_TRUE(stateSeen);  // the event comes once the new state is in place
      TWindowHarness::ClickOn(window, *sw);
      EXPECT_FALSE(sw->IsChecked());
      EXPECT_EQ(fired, 2);
    }
  });
}

// Clicks on a caption, the icon, the header label and a point beside the torch switch must fire
// none of the four handlers.
TEST(PointerInput, CaptionsIconsAndTheHeaderToggleNothing) {
  TWindowHarness h;
  h.Run([&](headless::THeadlessWindow& window) {
    int fired = 0;
    for (fmx::TSwitch* sw : Switches(*h.Form)) sw->SetOnSwitch([&](rtl::TObject*) { ++fired; });
    TWindowHarness::ClickOn(window, *h.Form->PrivacyLabel);
    TWindowHarness::ClickOn(window, *h.Form->PrivacyImage);
    TWindowHarness::ClickOn(window, *h.Form->HeaderLabel);
    window.Click(395, Header + 31);  // beside the torch switch
    EXPECT_EQ(fired, 0);
  });
}

// Pressing on the GPS switch and releasing far from it leaves the switch off, so a toggle needs
// both the press and the release on it.
TEST(PointerInput, APressReleasedAwayFromTheSwitchDoesNotToggleIt) {
  TWindowHarness h;
  h.Run([&](headless::THeadlessWindow& window) {
    const TRectF r = h.Form->swGPS->AbsoluteRect();
    window.MouseDown(r.Left + 5, r.Top + 5);
    window.MouseUp(200, 300);
    EXPECT_FALSE(h.Form->swGPS->IsChecked());
  });
}

// Shrinks the window to 401 × 400 and renders so the box lays out with a scroll bar. If the bar is
// missing, the ASSERT returns from the lambda and the body never runs.
class Scrolling : public ::testing::Test {
protected:
  // 401 x 400: the box is 351 high and the content 504 (the weather labels
  // reach past their collapsed panel), so it scrolls by 153 at most.
  void Run(const std::function<void(headless::THeadlessWindow&, ui::TForm1&)>& body) {
    TWindowHarness h;
    h.Run([&](headless::THeadlessWindow& window) {
      window.Resize(401, 400, 1);
      window.Render();
      ASSERT_TRUE(h.Form->VertScrollBox1->ScrollBarVisible());
      body(window, *h.Form);
    });
  }
};

TEST_F(Scrolling, TheWheelMovesTheContentUnderAFixedHeader) {
  Run([](headless::THeadlessWindow& window, ui::TForm1& f) {
    // Samples every third pixel of row 24, inside the 49-high header, so the header can be
    // compared before and after scrolling.
    const auto headerPixels = [&] {
      std::vector<fmx::TAlphaColor> row;
      for (int x = 0; x < 401; x += 3) row.push_back(window.PixelAt(x, 24));
      return row;
    };
    const auto before = headerPixels();
    const auto iconBefore = window.PixelAt(29, int(Header + 124 + 31));
    // With the box 351 high and the content 504, the largest offset is 504 − 351 = 153. A step of
    // 40 moves layActiveGPS from Header + 124 up to Header + 84, while the header keeps its place.
    window.Wheel(200, 300, 40);
    EXPECT_EQ(f.VertScrollBox1->ViewportY(), 40);
    EXPECT_EQ(f.layActiveGPS->AbsoluteRect().Top, Header + 124 - 40);
    EXPECT_EQ(f.HeaderToolBar->AbsoluteRect(), (TRectF{0, 0, 401, Header}));
    window.Render();
    EXPECT_EQ(headerPixels(), before);
    EXPECT_EQ(window.PixelAt(29, int(Header + 124 + 31 - 40)), iconBefore);
    EXPECT_TRUE(window.LastPaintedArea().Top >= Header);  // the header was not painted again

    // Wheel steps past either end clamp to 153 and to 0. A wheel turned over the header leaves the
    // box alone.
    window.Wheel(200, 300, 1000);
    EXPECT_EQ(f.VertScrollBox1->ViewportY(), 153);
    window.Wheel(200, 300, -1000);
    EXPECT_EQ(f.VertScrollBox1->ViewportY(), 0);
    window.Wheel(200, 20, 40);  // over the header
    EXPECT_EQ(f.VertScrollBox1->ViewportY(), 0);
  });
}

TEST_F(Scrolling, DraggingTheContentScrollsVerticallyOnly) {
  Run([](headless::THeadlessWindow& window, ui::TForm1& f) {
    // The content follows the pointer. Moving up 50, from y 300 to 250, scrolls down 50. The next
    // move up 50 gives 100 even though x changes by 200, so horizontal motion is ignored.
    window.MouseDown(150, 300);
    window.MouseMove(100, 250);
    EXPECT_EQ(f.VertScrollBox1->ViewportY(), 50);
    window.MouseMove(300, 200);
    window.MouseUp(300, 200);
    EXPECT_EQ(f.VertScrollBox1->ViewportY(), 100);
    EXPECT_EQ(f.VertScrollBox1->ChildrenOffset().X, 0);
    EXPECT_EQ(f.layTorche->AbsoluteRect().Left, 0);
    EXPECT_EQ(f.layTorche->AbsoluteRect().Right, 385);
    for (fmx::TSwitch* sw : Switches(f)) EXPECT_FALSE(sw->IsChecked());  // a drag is not a click
  });
}

TEST_F(Scrolling, DraggingTheBarsThumbScrollsInProportion) {
  Run([](headless::THeadlessWindow& window, ui::TForm1& f) {
    // The track is the box height minus the thumb height. Moving the thumb's centre half a track
    // scrolls about 153 / 2 = 76.5, and dragging far past the bottom clamps at 153. The y values
    // add Header because the thumb rectangle is relative to the box.
    const TRectF thumb = f.VertScrollBox1->ScrollBarThumb();
    const float track = f.VertScrollBox1->Height() - thumb.Height();
    window.MouseDown(393, Header + (thumb.Top + thumb.Bottom) / 2);
    window.MouseMove(393, Header + (thumb.Top + thumb.Bottom) / 2 + track / 2);
    EXPECT_NEAR(f.VertScrollBox1->ViewportY(), 153 / 2.0, 0.5);
    window.MouseMove(393, 1000);
    window.MouseUp(393, 1000);
    EXPECT_EQ(f.VertScrollBox1->ViewportY(), 153);
  });
}

TEST_F(Scrolling, ASwitchScrolledIntoViewTakesTheClickWhereItIsShown) {
  Run([](headless::THeadlessWindow& window, ui::TForm1& f) {
    // Scrolling to the end puts the weather switch at 49 + 321 + 17 − 153 = 234, and ClickOn must
    // hit it at that shown place.
    window.Wheel(200, 300, 153);
    EXPECT_EQ(f.swMeteo->AbsoluteRect().Top, Header + 321 + 17 - 153);
    TWindowHarness::ClickOn(window, *f.swMeteo);
    EXPECT_TRUE(f.swMeteo->IsChecked());
  });
}

// The box is 351 high: a line is 35.1 and a page 315.9.
TEST_F(Scrolling, ArrowPageHomeAndEndKeysScrollWithNothingFocused) {
  // Trace of the steps: Down, Down gives 35.1 then 70.2, and Up returns to 35.1. PageDown would
  // reach 35.1 + 315.9 = 351 and clamps at 153, and PageUp clamps at 0. End and Home jump straight
  // to 153 and 0.
  Run([](headless::THeadlessWindow& window, ui::TForm1& f) {
    ASSERT_EQ(f.Focused(), nullptr);
    struct {
      TKey Key;
      float Viewport;
    } steps[] = {{TKey::Down, 35.1f}, {TKey::Down, 70.2f}, {TKey::Up, 35.1f}, {TKey::PageDown, 153},
                 {TKey::PageUp, 0},   {TKey::End, 153},    {TKey::Home, 0}};
    for (const auto& step : steps) {
      window.Key(step.Key);
      EXPECT_NEAR(f.VertScrollBox1->ViewportY(), step.Viewport, 0.01) << "after key " << int(step.Key);
    }
    window.Key(TKey::End);
    window.Render();
    // After End the GPS row sits at 49 + 124 − 153 = 20, under the header, and the repaint must
    // still leave the header alone.
    EXPECT_EQ(f.layActiveGPS->AbsoluteRect().Top, Header + 124 - 153);
    EXPECT_TRUE(window.LastPaintedArea().Top >= Header);  // the content moved, not the header
    for (fmx::TSwitch* sw : Switches(f)) EXPECT_FALSE(sw->IsChecked());
  });
}

TEST_F(Scrolling, ArrowsStillScrollWhileASwitchHasTheFocusAndSpaceStillTogglesIt) {
  Run([](headless::THeadlessWindow& window, ui::TForm1& f) {
    // The first Tab focuses the weather switch. The focused switch does not take Down, which still
    // scrolls one line, clamped at 153.
    window.Key(TKey::Tab);
    ASSERT_EQ(f.Focused(), f.swMeteo);
    const float before = f.VertScrollBox1->ViewportY();
    window.Key(TKey::Down);
    EXPECT_NEAR(f.VertScrollBox1->ViewportY(), std::min(before + 35.1f, 153.0f), 0.01);
    EXPECT_EQ(f.Focused(), f.swMeteo);
    window.Key(TKey::Space);
    EXPECT_TRUE(f.swMeteo->IsChecked());
  });
}

TEST_F(Scrolling, TabScrollsEachSwitchItFocusesIntoView) {
  Run([](headless::THeadlessWindow& window, ui::TForm1& f) {
    const TRectF box = f.VertScrollBox1->AbsoluteRect();
    // Runs four Tabs once from the top and once from the end. Four Tabs visit each switch, so
    // every switch must be brought fully inside the box from either scroll position.
    for (int from : {0, 1}) {
      window.Key(from == 0 ? TKey::Home : TKey::End);
      for (int i = 0; i < 4; ++i) {
        window.Key(TKey::Tab);
        const TRectF r = f.Focused()->AbsoluteRect();
        EXPECT_GE(r.Top, box.Top) << f.Focused()->Name() << " from the " << (from ? "end" : "top");
        EXPECT_LE(r.Bottom, box.Bottom) << f.Focused()->Name() << " from the " << (from ? "end" : "top");
      }
    }
  });
}

// At the design size the content fits, so there is no bar, and keys leave the offset at 0.
TEST(KeysAtDesignSize, DoNotScrollWhatFits) {
  TWindowHarness h;
  h.Run([&](headless::THeadlessWindow& window) {
    ASSERT_FALSE(h.Form->VertScrollBox1->ScrollBarVisible());
    for (TKey key : {TKey::Down, TKey::PageDown, TKey::End}) {
      window.Key(key);
      EXPECT_EQ(h.Form->VertScrollBox1->ViewportY(), 0) << int(key);
    }
  });
}

TEST(WheelAtDesignSize, DoesNotScrollWhatFits) {
  TWindowHarness h;
  h.Run([&](headless::THeadlessWindow& window) {
    window.Wheel(200, 300, 40);
    EXPECT_EQ(h.Form->VertScrollBox1->ViewportY(), 0);
  });
}

TEST(Keyboard, TabCyclesWeatherGpsNightLightTorchAndShiftTabGoesBack) {
  TWindowHarness h;
  h.Run([&](headless::THeadlessWindow& window) {
    auto& f = *h.Form;
    // The Tab order is weather, GPS, night light, torch, and then it wraps. After these six Tabs
    // the focus is on GPS, so Shift+Tab goes back to weather and then wraps to torch.
    const std::vector<fmx::TControl*> order = {f.swMeteo, f.swGPS, f.swVeilleuse, f.swTorche, f.swMeteo, f.swGPS};
    for (fmx::TControl* expected : order) {
      window.Key(TKey::Tab);
      EXPECT_EQ(f.Focused(), expected) << expected->Name();
    }
    window.Key(TKey::Tab, true);
    EXPECT_EQ(f.Focused(), f.swMeteo);
    window.Key(TKey::Tab, true);
    EXPECT_EQ(f.Focused(), f.swTorche);
  });
}

TEST(Keyboard, SpaceTogglesTheFocusedSwitchOnly) {
  TWindowHarness h;
  h.Run([&](headless::THeadlessWindow& window) {
    auto& f = *h.Form;
    int fired = 0;
    for (fmx::TSwitch* sw : Switches(f)) sw->SetOnSwitch([&](rtl::TObject*) { ++fired; });
    // Space with nothing focused fires nothing. Two Tabs then focus GPS, which alone toggles.
    window.Key(TKey::Space);  // nothing focused yet
    EXPECT_EQ(fired, 0);
    window.Key(TKey::Tab);
    window.Key(TKey::Tab);
    window.Key(TKey::Space);
    EXPECT_TRUE(f.swGPS->IsChecked());
    EXPECT_EQ(fired, 1);
    window.Key(TKey::Space);
    EXPECT_FALSE(f.swGPS->IsChecked());
    EXPECT_FALSE(f.swMeteo->IsChecked());
  });
}

TEST(Keyboard, TheFocusMarkIsVisibleButDim) {
  TWindowHarness h;
  h.Run([&](headless::THeadlessWindow& window) {
    const TRectF r = h.Form->swMeteo->AbsoluteRect();
    // Samples a pixel three to the left of the weather switch, at its mid height, where the focus
    // mark is drawn.
    const int x = int(r.Left) - 3, y = int((r.Top + r.Bottom) / 2);
    const fmx::TAlphaColor before = window.PixelAt(x, y);
    window.Key(TKey::Tab);
    window.Render();
    EXPECT_TRUE(window.LastPaintedArea().Width() < 100);  // only around the switch
    const fmx::TAlphaColor mark = window.PixelAt(x, y);
    EXPECT_NE(mark, before);
    // The mark must be blue-dominant, with blue more than 30 above red, but keep blue under 170.
    // The repaint must also stay narrower than 100 pixels.
    EXPECT_GT(fmx::BlueOf(mark), fmx::RedOf(mark) + 30);
    EXPECT_LT(fmx::BlueOf(mark), 170);  // no bright light at night
  });
}

}  // namespace
