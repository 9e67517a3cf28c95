/*
 * Renders the main window at several sizes and scales through RenderAt, then checks both the
 * rectangles the form's layout gives and the pixels drawn: background, header band and title, each
 * row's icon, switch and caption, readout text, scroll bar, repaint areas and the pre-fitted
 * photograph. Row checks loop over Rows, whose pointer-to-member fields reach each row's controls
 * on whatever form the harness created. Pixel checks count matches over logical rectangles with
 * IsWhite, IsTeal or local predicates, so the thresholds are counts rather than exact glyph
 * shapes. At scale s a logical rectangle covers s² times as many device pixels.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "fmx/bitmap_scaling.h"
#include "fmx/fitted_pixels.h"
#include "tests/ui/render_fixture.h"

namespace fmx {
// Lets gtest print a TRectF in a failed EXPECT_EQ as its four edges.
void PrintTo(const TRectF& r, std::ostream* os) {
  *os << "(" << r.Left << ", " << r.Top << ", " << r.Right << ", " << r.Bottom << ")";
}
}  // namespace fmx

namespace {

using fmx::TRectF;
using uitest::ColourNear;
using uitest::ExpectedBackground;
using uitest::IsTeal;
using uitest::IsWhite;
using uitest::RenderAt;
using uitest::TPhotograph;
using uitest::TRenderedWindow;
using uitest::TRgb;
using uitest::TWindowHarness;

// Height of the header toolbar; every row and panel rectangle below is offset down by it.
constexpr float Header = 49;

// One settings row. The member pointers are applied to h.Form, so the same table serves each
// test's freshly created form.
struct TRowParts {
  const char* Name;
  float Top;  // in the scroll box's content
  fmx::TImage* ui::TForm1::*Icon;
  fmx::TSwitch* ui::TForm1::*Switch;
  fmx::TLabel* ui::TForm1::*Caption;
};

// Row tops in the scroll content, 62 apart, except the weather row: it comes at 321, right after
// the GPS readout panel (186 to 321).
const TRowParts Rows[] = {
    {"torch", 0, &ui::TForm1::PrivacyImage, &ui::TForm1::swTorche, &ui::TForm1::PrivacyLabel},
    {"night light", 62, &ui::TForm1::Image1, &ui::TForm1::swVeilleuse, &ui::TForm1::CloudLabel},
    {"GPS", 124, &ui::TForm1::PremiumImage, &ui::TForm1::swGPS, &ui::TForm1::PremiumLabel},
    {"weather", 321, &ui::TForm1::PaymentImage, &ui::TForm1::swMeteo, &ui::TForm1::PaymentLabel},
};

// Checks the photograph's size (1600 x 1494) and the background colour at four points, within 3
// per channel.
TEST(RenderAtDesignSize, GradientCornersShowUnderTheFaintPhotograph) {
  RenderAt(401, 568, 1, [](TWindowHarness&, TRenderedWindow& w) {
    TPhotograph photo;
    ASSERT_TRUE(photo.Loaded());
    EXPECT_EQ(photo.Width(), 1600);
    EXPECT_EQ(photo.Height(), 1494);
    // The header covers the top corners; the bottom ones show the
    // background alone, and the top ones show it under the header's band.
    for (auto [x, y] : {std::pair{0.0f, 567.0f}, {400.0f, 567.0f}, {0.0f, 300.0f}, {400.0f, 300.0f}})
      EXPECT_TRUE(ColourNear(w.At(x, y), ExpectedBackground(photo, x, y, 401, 568), 3)) << x << ", " << y;
  });
}

// Checks the header band's tint, and that the title's white pixels are only in the middle of the
// header.
TEST(RenderAtDesignSize, HeaderBandTintAndCentredWhiteTitle) {
  RenderAt(401, 568, 1, [](TWindowHarness& h, TRenderedWindow& w) {
    EXPECT_EQ(h.Form->HeaderToolBar->AbsoluteRect(), (TRectF{0, 0, 401, Header}));
    TPhotograph photo;
    // Black at alpha 78 over the background, then xFF282F3B at 10 %.
    for (auto [x, y] : {std::pair{0.0f, 0.0f}, {5.0f, 25.0f}, {395.0f, 40.0f}}) {
      // The band's colour is built as a composite: 78/255 black over the expected background, then
      // xFF282F3B mixed in at 10 %.
      const TRgb band = uitest::Mix(TRgb{0, 0, 0}, 78 / 255.0, ExpectedBackground(photo, x, y, 401, 568));
      EXPECT_TRUE(ColourNear(w.At(x, y), uitest::Mix(uitest::Rgb(0xFF282F3B), 0.1, band), 3)) << x << ", " << y;
    }
    // The title must put more than 60 white pixels in the middle 100 x 30, and none in the outer
    // 120 on either side or the top 8 rows.
    EXPECT_GT(w.Count({150, 10, 250, 40}, IsWhite), 60);
    EXPECT_EQ(w.Count({0, 0, 120, Header}, IsWhite), 0);
    EXPECT_EQ(w.Count({281, 0, 401, Header}, IsWhite), 0);
    EXPECT_EQ(w.Count({0, 0, 401, 8}, IsWhite), 0);
  });
}

// For each row, checks the icon, switch and caption rectangles, then the pixels inside each of
// them.
TEST(RenderAtDesignSize, EachRowHasATealIconASwitchAndItsCaption) {
  RenderAt(401, 568, 1, [](TWindowHarness& h, TRenderedWindow& w) {
    for (const TRowParts& row : Rows) {
      SCOPED_TRACE(row.Name);
      const float top = Header + row.Top;
      const fmx::TImage& icon = *(h.Form->*row.Icon);
      // The icon box is 39 wide and 42 high, so the fitted square leaves 1.5 above and below it:
      // top + 11.5 to top + 50.5.
      EXPECT_EQ(icon.AbsoluteRect(), (TRectF{10, top + 10, 49, top + 52}));
      // Fitted as a 39 x 39 square in the middle of the 39 x 42 box.
      const TRectF square{10, top + 11.5f, 49, top + 50.5f};
      EXPECT_GT(w.Count(square, IsTeal), 150);
      EXPECT_EQ(w.Count(square, IsWhite), 0);
      // The strips above and below the square, a pixel clear of it and spanning the row's left 64
      // columns, must hold no teal at all.
      EXPECT_EQ(w.Count({0, top, 64, square.Top - 1}, IsTeal), 0);
      EXPECT_EQ(w.Count({0, square.Bottom + 1, 64, top + 62}, IsTeal), 0);

      const fmx::TSwitch& sw = *(h.Form->*row.Switch);
      // 66 x 28 comes from the Jet switch style; the right edge 386 is 15 from the window's 401.
      EXPECT_EQ(sw.AbsoluteRect(), (TRectF{320, top + 17, 386, top + 45}));
      EXPECT_TRUE(ColourNear(w.At(324, top + 21), uitest::Rgb(0xFF3A414D), 2));  // the thumb, on the left: off
      EXPECT_TRUE(ColourNear(w.At(370, top + 31), uitest::Rgb(0xFF6B7380), 2));  // the grey mark

      const fmx::TLabel& caption = *(h.Form->*row.Caption);
      EXPECT_EQ(caption.AbsoluteRect(), (TRectF{64, top + 5, 315, top + 57}));
      // Left-aligned and vertically centred, in white.
      EXPECT_GT(w.Count({64, top + 20, 74, top + 42}, IsWhite), 5);
      EXPECT_EQ(w.Count({64, top + 5, 315, top + 18}, IsWhite), 0);
      EXPECT_EQ(w.Count({64, top + 44, 315, top + 57}, IsWhite), 0);
      EXPECT_EQ(w.Count({220, top + 5, 315, top + 57}, IsWhite), 0);
    }
  });
}

// The expected rectangles are in scroll-content coordinates and are shifted by Header before
// comparing; at 568 high everything fits, so no scroll bar shows.
TEST(RenderAtDesignSize, PanelsAndReadoutLabelsTakeTheirPlaces) {
  RenderAt(401, 568, 1, [](TWindowHarness& h, TRenderedWindow&) {
    const auto& f = *h.Form;
    EXPECT_EQ(f.VertScrollBox1->AbsoluteRect(), (TRectF{0, Header, 401, 568}));
    EXPECT_FALSE(f.VertScrollBox1->ScrollBarVisible());
    const std::vector<std::pair<const fmx::TControl*, TRectF>> expected = {
        {f.layInfosGPS, {0, 186, 401, 321}},
        {f.lblLatitude, {5, 191, 396, 243}},
        {f.lblLongitude, {5, 243, 396, 291}},
        {f.lblAltitude, {5, 291, 396, 321}},
        {f.layInfosMeteo, {0, 383, 401, 519}},
        {f.lblHumidite, {10, 388, 391, 425}},
        {f.lblTemperature, {10, 425, 391, 462}},
        {f.lblPression, {10, 467, 391, 504}},
    };
    for (const auto& [control, rect] : expected)
      EXPECT_EQ(control->AbsoluteRect(), rect.Offset(0, Header)) << control->Name();
    // The weather panel fills 383 to 519 of the content, 136 high, at this size.
    EXPECT_EQ(f.layInfosMeteo->Height(), 136);
  });
}

TEST(RenderAtDesignSize, ReadoutTextIsWhiteAtSeventyPercentAndCentred) {
  RenderAt(401, 568, 1, [](TWindowHarness& h, TRenderedWindow& w) {
    // A longer text than the default gives enough glyph pixels to compare the two halves.
    h.Form->lblAltitude->SetText("Altitude :  1234.50 m");
    w.Window().Render();
    const TRectF r = h.Form->lblAltitude->AbsoluteRect();
    // 70 % white over a background below 60: never fully white, clearly light.
    const auto light = [](fmx::TAlphaColor c) { return fmx::GreenOf(c) > 150; };
    EXPECT_GT(w.Count(r, light), 40);
    EXPECT_EQ(w.Count(r, [](fmx::TAlphaColor c) { return fmx::GreenOf(c) > 205; }), 0);
    const float mid = (r.Left + r.Right) / 2;
    const int left = w.Count({r.Left, r.Top, mid, r.Bottom}, light);
    const int right = w.Count({mid, r.Top, r.Right, r.Bottom}, light);
    // Centred text splits its light pixels about evenly: the halves may differ by at most a
    // quarter of the total.
    EXPECT_NEAR(left, right, (left + right) / 4);
    // The first 100 logical columns stay empty, so the text is not left-aligned.
    EXPECT_EQ(w.Count({r.Left, r.Top, r.Left + 100, r.Bottom}, light), 0);
  });
}

// At 400 high the content no longer fits: the 16-wide bar appears and every row loses 16 of width.
TEST(RenderShort, TheBarShowsAndTheContentScrollsUnderTheHeader) {
  RenderAt(401, 400, 1, [](TWindowHarness& h, TRenderedWindow& w) {
    const auto& f = *h.Form;
    ASSERT_TRUE(f.VertScrollBox1->ScrollBarVisible());
    EXPECT_EQ(f.VertScrollBox1->ScrollBarWidth(), 16);
    // Row width 401 − 16 = 385; the caption keeps 150 less, and the switch moves 16 left, from 320
    // to 304.
    EXPECT_EQ(f.layTorche->AbsoluteRect(), (TRectF{0, Header, 385, Header + 62}));
    EXPECT_EQ(f.PrivacyLabel->Width(), 385 - 150);
    EXPECT_EQ(f.swTorche->AbsoluteRect(), (TRectF{304, Header + 17, 370, Header + 45}));
    // The weather panel gets no height: the content box leaves it nothing at this height.
    EXPECT_EQ(f.layInfosMeteo->Height(), 0);
    // The bar's thumb at the top of the track, in the style's thumb colour.
    EXPECT_TRUE(ColourNear(w.At(393, Header + 20), uitest::Rgb(0xFF3A414D), 2));
  });
}

TEST(RenderShort, TheWeatherPanelShrinksToWhatTheBoxLeaves) {
  RenderAt(401, 480, 1, [](TWindowHarness& h, TRenderedWindow&) {
    // At 480 high the panel gets what remains below its top: 480 − 49 − 383 = 48. The GPS panel
    // keeps its 135.
    EXPECT_EQ(h.Form->layInfosMeteo->Height(), 480 - Header - 383);
    EXPECT_EQ(h.Form->layInfosGPS->Height(), 135);
  });
}

TEST(RenderWide, SwitchesKeepFifteenFromTheRightAndIconsTenFromTheLeft) {
  RenderAt(700, 600, 1, [](TWindowHarness& h, TRenderedWindow& w) {
    for (const TRowParts& row : Rows) {
      SCOPED_TRACE(row.Name);
      const float top = Header + row.Top;
      // At 700 wide the switch sits at 700 − 15 − 66 = 619; the caption widens to 700 − 150 = 550,
      // while the icons stay where they were.
      EXPECT_EQ((h.Form->*row.Switch)->AbsoluteRect(), (TRectF{619, top + 17, 685, top + 45}));
      EXPECT_EQ((h.Form->*row.Icon)->AbsoluteRect(), (TRectF{10, top + 10, 49, top + 52}));
      EXPECT_EQ((h.Form->*row.Caption)->Width(), 700 - 150);
      EXPECT_GT(w.Count({10, top + 11.5f, 49, top + 50.5f}, IsTeal), 150);
    }
    // With 600 high the weather panel gets 600 − 49 − 383 = 168.
    EXPECT_EQ(h.Form->layInfosMeteo->Height(), 600 - Header - 383);
  });
}

TEST(RenderNarrow, CaptionsWrapAndStayInsideTheirRectangles) {
  RenderAt(200, 568, 1, [](TWindowHarness& h, TRenderedWindow& w) {
    for (const TRowParts& row : Rows) {
      SCOPED_TRACE(row.Name);
      const fmx::TLabel& caption = *(h.Form->*row.Caption);
      const TRectF r = caption.AbsoluteRect();
      // At 200 wide each caption gets 200 − 150 = 50.
      EXPECT_EQ(r.Width(), 50);
      // No white pixels to the right of the caption, nor between the icon's right edge (49) and
      // the caption's left edge.
      EXPECT_EQ(w.Count({r.Right, r.Top, 200, r.Bottom}, IsWhite), 0);
      EXPECT_EQ(w.Count({49, r.Top, r.Left, r.Bottom}, IsWhite), 0);
    }
    // "GPS" fits on one line; the others take several.
    const auto lines = [&](const fmx::TLabel& l) {
      const TRectF r = l.AbsoluteRect();
      int bands = 0;
      bool inside = false;
      for (float y = r.Top; y < r.Bottom; ++y) {
        const bool any = w.Count({r.Left, y, r.Right, y + 1}, IsWhite) > 0;
        if (any && !inside) ++bands;
        inside = any;
      }
      return bands;
    };
    EXPECT_EQ(lines(*h.Form->PremiumLabel), 1);
    EXPECT_GE(lines(*h.Form->CloudLabel), 2);
    EXPECT_GE(lines(*h.Form->PaymentLabel), 2);
    EXPECT_GE(lines(*h.Form->PrivacyLabel), 2);
  });
}

TEST(RenderScaled, IconsUseTheBitmapsOfTheDisplayScale) {
  // Each pair is a scale and the icon bitmap side it must pick: 48 device pixels per logical unit
  // of scale.
  for (auto [scale, pixels] : {std::pair{1.0f, 48}, {1.5f, 72}, {2.0f, 96}, {3.0f, 144}, {4.0f, 192}}) {
    SCOPED_TRACE(scale);
    RenderAt(401, 568, scale, [&](TWindowHarness& h, TRenderedWindow& w) {
      // The device width rounds up: at 1.5 the 401 logical columns need ceil(601.5) = 602 pixels.
      EXPECT_EQ(w.Window().Pixels().Width(), int(std::ceil(401 * scale)));
      for (const TRowParts& row : Rows) {
        fmx::TImage& icon = *(h.Form->*row.Icon);
        const fmx::TBitmapData* bitmap = icon.BitmapFor(scale);
        ASSERT_NE(bitmap, nullptr);
        EXPECT_EQ(bitmap->Width(), pixels);
        EXPECT_EQ(bitmap->Height(), pixels);
        const float top = Header + row.Top;
        EXPECT_EQ(icon.AbsoluteRect(), (TRectF{10, top + 10, 49, top + 52}));  // logical units at every scale
        // The teal threshold grows with scale² because a logical rectangle covers that many more
        // device pixels.
        EXPECT_GT(w.Count({10, top + 11.5f, 49, top + 50.5f}, IsTeal), int(150 * scale * scale));
      }
    });
  }
}

// Renders at scale 2 in one frame and checks that the whole window was laid out and painted again.
TEST(RenderScaled, MovingToAnotherScaleLaysOutAndRepaintsEverything) {
  TWindowHarness h;
  h.Run([&](headless::THeadlessWindow& window) {
    window.Resize(401, 568, 2);
    window.Render();
    EXPECT_EQ(window.LastPaintedArea(), (TRectF{0, 0, 401, 568}));
    EXPECT_EQ(h.Form->swMeteo->AbsoluteRect(), (TRectF{320, Header + 321 + 17, 386, Header + 321 + 45}));
    // 568 logical rows at scale 2 give 1136 device rows.
    EXPECT_EQ(window.Pixels().Height(), 1136);
    // Logical (29, Header + 31) is inside the first row's icon square (10 to 49, Header + 11.5 to
    // Header + 50.5); doubled, it is device pixel (58, 160).
    EXPECT_TRUE(IsTeal(window.PixelAt(2 * 29, 2 * (Header + 31))));
  });
}

// A changed label text queues only the label's rectangle, and the next render paints exactly that.
TEST(RenderRepaint, ANewLabelTextRepaintsOnlyThatLabel) {
  TWindowHarness h;
  h.Run([&](headless::THeadlessWindow& window) {
    window.Render();
    h.Form->lblTemperature->SetText("Température: 12.50 °C");
    EXPECT_EQ(window.PendingArea(), h.Form->lblTemperature->AbsoluteRect());
    window.Render();
    EXPECT_EQ(window.LastPaintedArea(), h.Form->lblTemperature->AbsoluteRect());
    // The same text again paints nothing.
    h.Form->lblTemperature->SetText("Température: 12.50 °C");
    // Setting the text the label already has queues no area at all.
    EXPECT_TRUE(window.PendingArea().IsEmpty());
  });
}

TEST(RenderRepaint, ASwitchRepaintsOnlyItsOwnRectangle) {
  TWindowHarness h;
  h.Run([&](headless::THeadlessWindow& window) {
    window.Render();
    // The switch handler is removed first, so the pending area shows only what the switch's own
    // change queues.
    h.Form->swGPS->SetOnSwitch(nullptr);
    h.Form->swGPS->SetIsChecked(true);
    EXPECT_EQ(window.PendingArea(), h.Form->swGPS->AbsoluteRect());
  });
}

// In a large window the gradient and the photograph are kept as layers after
// the first frame (at the design size they are painted each time):
// repainting a label and a switch over them must give back the very pixels
// of that frame, at every size.
TEST(RenderRepaint, RepaintsOverTheKeptLayersGiveTheFirstFramesPixels) {
  struct TCase {
    float Width, Height, Scale;
  };
  // The design size at two scales, plus two larger windows where the background layers are kept.
  for (const TCase& c : {TCase{401, 568, 1}, TCase{401, 568, 1.5f}, TCase{1000, 700, 1}, TCase{640, 480, 2}}) {
    SCOPED_TRACE(std::to_string(c.Width) + " x " + std::to_string(c.Height) + " at " + std::to_string(c.Scale));
    RenderAt(c.Width, c.Height, c.Scale, [](TWindowHarness& h, TRenderedWindow& rendered) {
      headless::THeadlessWindow& window = rendered.Window();
      // A copy of the whole first frame, taken before anything changes.
      const fmx::TBitmapData first = window.Pixels();
      const std::string text = h.Form->lblTemperature->Text();
      h.Form->lblTemperature->SetText("Température: 12.50 °C");
      h.Form->swGPS->SetOnSwitch(nullptr);
      h.Form->swGPS->SetIsChecked(true);
      window.Render();
      // Both changes are undone and painted again, so a correct repaint over the layers restores
      // the first frame exactly.
      h.Form->lblTemperature->SetText(text);
      h.Form->swGPS->SetIsChecked(false);
      window.Render();
      // The second render must actually paint something, or the comparison below would pass
      // trivially.
      ASSERT_FALSE(window.LastPaintedArea().IsEmpty());
      int differing = 0;
      for (int y = 0; y < first.Height(); ++y)
        for (int x = 0; x < first.Width(); ++x) differing += first.Pixel(x, y) != window.Pixels().Pixel(x, y);
      EXPECT_EQ(differing, 0);
    });
  }
}

// The first frame draws the photograph from a copy fitted in advance
// (tools/artwork) instead of shrinking the original: it must be fitted to
// the very size the window draws at scale 1, cover what the window shows
// there, and hold the very pixels that the shrink gives.
TEST(RenderFirstFrame, TheFittedPhotographIsTheOriginalShrunkToItsSizeOnScreen) {
  // Checks that the first frame needs no later decode of the photograph, and compares the embedded
  // pre-fitted pixels with a shrink of the PNG.
  RenderAt(401, 568, 1, [](TWindowHarness& h, TRenderedWindow&) {
    EXPECT_FALSE(fmx::TImage::DecodesPending()) << "the first frame left the photograph to a later decode";
    // The image box is the client area plus 300 on each side, 1001 x 1168; width limits the fit,
    // 1001 / 1600, so the height is 1494 × 1001 / 1600 ≈ 934.7, which rounds to 935.
    const TRectF drawn = h.Form->BackgroundImage->FitRect(1600, 1494);
    const int width = int(std::lround(drawn.Width())), height = int(std::lround(drawn.Height()));
    ASSERT_EQ(width, 1001);
    ASSERT_EQ(height, 935);
    const std::optional<fmx::TFittedPixels> part =
        fmx::ReadFittedPixels(rtl::FindEmbeddedResource("night-sky.1001x935.pixels"));
    const auto original = fmx::Platform().DecodePng(rtl::FindEmbeddedResource("night-sky.png"));
    ASSERT_TRUE(part.has_value()) << "regenerate it with the artwork target";
    ASSERT_NE(original, nullptr);
    // The resource holds only part of the fitted image; its Offset places that part within the
    // full 1001 x 935.
    const fmx::TBitmapData fitted(part->Size.Width, part->Size.Height, part->Pixels);
    const fmx::TPixelOffset at = part->Offset;
    // The window's client area in the fitted bitmap: the image box starts
    // 300 to the left and above the window.
    const TRectF shown{300 - drawn.Left, 300 - drawn.Top, 701 - drawn.Left, 868 - drawn.Top};
    // The stored part must contain the whole area the window shows.
    EXPECT_LE(at.Left, shown.Left);
    EXPECT_LE(at.Top, shown.Top);
    EXPECT_GE(at.Left + fitted.Width(), shown.Right);
    EXPECT_GE(at.Top + fitted.Height(), shown.Bottom);
    const auto shrunk = fmx::ShrinkBitmap(*original, width, height);
    int differing = 0;
    for (int y = 0; y < fitted.Height(); ++y)
      for (int x = 0; x < fitted.Width(); ++x) differing += fitted.Pixel(x, y) != shrunk->Pixel(at.Left + x, at.Top + y);
    EXPECT_EQ(differing, 0);
  });
}

}  // namespace
