/*
 * Checks how TVertScrollBox::DispatchEvent handles keys. When the content is taller than the box,
 * the arrow, page, Home and End keys move ViewportY between 0 and the content height less the box
 * height, and the call returns true. Other keys, and every key when the content fits, return false
 * and leave the viewport unchanged.
 */
#include <gtest/gtest.h>

#include "fmx/scroll_box.h"

namespace {

using fmx::TInputEvent;
using fmx::TKey;

// Only Kind and Key.Key are set; every other field keeps its default.
TInputEvent KeyEvent(TKey key) {
  TInputEvent e;
  e.Kind = TInputEvent::TKind::Key;
  e.Key.Key = key;
  return e;
}

// A box 100 high over content 300 high: it scrolls by 200 at most, a line
// is 10 and a page 90.
class ScrollBoxKeys : public ::testing::Test {
protected:
  ScrollBoxKeys() {
    Box.SetBoundsRect({0, 0, 100, 100});
    auto* content = new fmx::TControl(&Box);
    content->SetParent(&Box);
    content->SetBoundsRect({0, 0, 84, 300});
    Box.RealignChildren();
  }
  fmx::TVertScrollBox Box{nullptr};
};

TEST_F(ScrollBoxKeys, ArrowsMoveALinePagesAPageLessALineAndHomeEndGoToTheEnds) {
  ASSERT_TRUE(Box.ScrollBarVisible());
  EXPECT_FLOAT_EQ(Box.LineHeight(), 10);
  struct {
    TKey Key;
    float Viewport;
  } steps[] = {
      {TKey::Up, 0},         // already at the top
      {TKey::Down, 10},     {TKey::Down, 20},     {TKey::Up, 10},
      {TKey::PageDown, 100}, {TKey::PageDown, 190}, {TKey::PageDown, 200},  // stops at the end
      {TKey::Down, 200},    {TKey::PageUp, 110},  {TKey::Home, 0},
      {TKey::End, 200},
  };
  // Each step starts where the last one stopped. PageDown from 190 would reach 280 and is held at
  // 200, and Up at 0 still returns true although nothing moves.
  for (const auto& step : steps) {
    EXPECT_TRUE(Box.DispatchEvent(KeyEvent(step.Key)));
    EXPECT_FLOAT_EQ(Box.ViewportY(), step.Viewport) << "after key " << int(step.Key);
  }
}

TEST_F(ScrollBoxKeys, OtherKeysAreLeftToTheParents) {
  for (TKey key : {TKey::Space, TKey::Return, TKey::Tab, TKey::Escape, TKey::Other})
    EXPECT_FALSE(Box.DispatchEvent(KeyEvent(key))) << int(key);
  // No key moved the viewport, so it is still at the top.
  EXPECT_EQ(Box.ViewportY(), 0);
}

TEST(ScrollBoxKeysWhenContentFits, NoKeyScrollsAndAllGoToTheParents) {
  fmx::TVertScrollBox box(nullptr);
  box.SetBoundsRect({0, 0, 100, 100});
  auto* content = new fmx::TControl(&box);
  content->SetParent(&box);
  content->SetBoundsRect({0, 0, 100, 100});
  box.RealignChildren();
  // Content exactly as high as the box leaves nothing to scroll, so no scroll bar shows.
  ASSERT_FALSE(box.ScrollBarVisible());
  for (TKey key : {TKey::Down, TKey::PageDown, TKey::End}) {
    EXPECT_FALSE(box.DispatchEvent(KeyEvent(key))) << int(key);
    EXPECT_EQ(box.ViewportY(), 0);
  }
}

}  // namespace
