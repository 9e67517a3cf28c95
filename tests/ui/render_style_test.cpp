/*
 * Checks the style book the form ships with: which style sets it carries, what the named styles in
 * each set hold, and what the labels and switches take from the set in use. The first test reads
 * the book's data only. The second reads effective text settings under the default set, then
 * forces the Android set with a platform override, repaints, and checks that the labels and
 * switches follow it.
 */
#include <gtest/gtest.h>

#include <string>

#include "fmx/style_book.h"
#include "tests/ui/render_fixture.h"

namespace {

using fmx::TRectF;
using fmx::TStyleBook;
using uitest::TWindowHarness;

// The default set is looked up under "Default" and the second under "Android"; each must be found
// before its styles are read.
TEST(ShippedStyleSets, TheBookCarriesJetAndAndroidJetAndUsesJetHere) {
  TWindowHarness h;
  h.Run([&](headless::THeadlessWindow&) {
    const TStyleBook& book = *h.Form->StyleBook1;
    EXPECT_EQ(h.Form->StyleBook(), &book);
    EXPECT_FALSE(book.UseStyleManager());

    const fmx::TStyleSet* jet = book.StyleSetFor("Default");
    ASSERT_NE(jet, nullptr);
    EXPECT_EQ(jet->Description().Title, "Jet");
    EXPECT_EQ(jet->Description().PlatformTarget, "[MSWINDOWS]");
    EXPECT_FALSE(jet->Description().MobilePlatform);
    EXPECT_EQ(jet->Description().Version, "1.0");
    // Every style named here must exist in the Jet set; the streamed name says which one is
    // missing.
    for (const char* name : {"labelstyle", "toollabel", "toolbarstyle", "switchstyle", "scrollboxstyle", "backgroundstyle"})
      EXPECT_NE(jet->Find(name), nullptr) << name;
    EXPECT_EQ(jet->Find("labelstyle")->Font.Size, 12);
    EXPECT_EQ(jet->Find("labelstyle")->Font.Family, "");
    EXPECT_EQ(jet->Find("toolbarstyle")->FillColor, 0x4E000000u);
    EXPECT_EQ(jet->Find("switchstyle")->FixedWidth, 66);
    EXPECT_EQ(jet->Find("switchstyle")->FixedHeight, 28);
    EXPECT_EQ(jet->Find("scrollboxstyle")->FixedWidth, 16);

    const fmx::TStyleSet* android = book.StyleSetFor("Android");
    ASSERT_NE(android, nullptr);
    EXPECT_EQ(android->Description().Title, "Android Jet");
    EXPECT_EQ(android->Description().PlatformTarget, "[ANDROID][DARKSTYLE][DEFINEFONTSTYLES]");
    EXPECT_TRUE(android->Description().MobilePlatform);
    EXPECT_EQ(android->Find("labelstyle")->Font.Size, 18);
    EXPECT_EQ(android->Find("switchstyle")->FixedWidth, 76);
    EXPECT_EQ(android->Find("switchstyle")->FixedHeight, 28);

    // Jet is the active set only when the current platform is not Android, so the check is skipped
    // there.
    if (TStyleBook::CurrentPlatform() != "Android") {
      EXPECT_EQ(book.ActiveStyleSet(), jet);
    }
  });
}

TEST(ShippedStyleSets, TheReadoutLabelsTakeTheirFontFromTheSetInUse) {
  TWindowHarness h;
  h.Run([&](headless::THeadlessWindow& window) {
    auto& f = *h.Form;
    EXPECT_EQ(f.lblHumidite->EffectiveTextSettings().Font.Size, 12);
    EXPECT_EQ(f.lblHumidite->EffectiveTextSettings().Color, fmx::TAlphaColors::White);
    EXPECT_FALSE(f.lblHumidite->EffectiveTextSettings().Font.Bold);
    // Captions: the family only; the header: family and style only.
    EXPECT_EQ(f.PaymentLabel->EffectiveTextSettings().Font.Size, 14);
    EXPECT_TRUE(f.PaymentLabel->EffectiveTextSettings().Font.Bold);
    EXPECT_EQ(f.HeaderLabel->EffectiveTextSettings().Font.Size, 18);
    EXPECT_EQ(f.HeaderLabel->EffectiveTextSettings().Font.Family, "");

    // The Android set, were it in use: larger readouts, wider switches.
    f.StyleBook1->SetPlatformOverride("Android");
    window.Render();
    // Changing the set re-lays out and repaints the whole 401 x 568 window, not just the controls
    // that changed.
    EXPECT_EQ(window.LastPaintedArea(), (TRectF{0, 0, 401, 568}));
    EXPECT_EQ(f.lblHumidite->EffectiveTextSettings().Font.Size, 18);
    EXPECT_EQ(f.PaymentLabel->EffectiveTextSettings().Font.Size, 14);
    // The Android switch is 76 wide instead of Jet's 66 and keeps its right edge at 386: the left
    // edge moves from 320 to 310.
    EXPECT_EQ(f.swMeteo->AbsoluteRect(), (TRectF{310, 49 + 321 + 17, 386, 49 + 321 + 45}));
  });
}

}  // namespace
