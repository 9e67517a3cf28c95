/*
 * Checks TControl::ObjectAtPoint, which returns the deepest control under a point given in the
 * receiver's coordinates, or nullptr outside it. The fixture places four 20-wide columns across a
 * 100 by 100 root, each holding a 10 by 20 child in its middle. It then hides the first column,
 * disables the second and turns off hit testing on the third. A scrolled case checks that the
 * viewport offset and the box's clip are applied before children are searched.
 */
#include <gtest/gtest.h>

#include "fmx/controls.h"
#include "fmx/scroll_box.h"

namespace {

using fmx::TControl;
using fmx::TRectF;

// A root of 100 x 100 with children placed side by side, each holding a
// grandchild in its middle.
class HitTest : public ::testing::Test {
protected:
  HitTest() {
    Root.SetBoundsRect({0, 0, 100, 100});
    Place(Hidden, HiddenChild, 0);
    Place(Disabled, DisabledChild, 20);
    Place(Transparent, TransparentChild, 40);
    Place(Plain, PlainChild, 60);
    Hidden->SetVisible(false);
    Disabled->SetEnabled(false);
    Transparent->SetHitTest(false);
  }

  // The child's bounds are relative to its column, so in root units it spans x from left + 5 to
  // left + 15 and y from 40 to 60.
  void Place(TControl*& box, TControl*& child, float left) {
    box = new TControl(&Root);
    box->SetParent(&Root);
    box->SetBoundsRect({left, 0, left + 20, 100});
    child = new TControl(&Root);
    child->SetParent(box);
    child->SetBoundsRect({5, 40, 15, 60});
  }

  TControl Root{nullptr};
  TControl *Hidden, *HiddenChild, *Disabled, *DisabledChild, *Transparent, *TransparentChild, *Plain, *PlainChild;
};

TEST_F(HitTest, HiddenAndDisabledSubtreesAreSkippedWhole) {
  // Both points lie on the child of a withdrawn column, yet the result is the root, because
  // neither the column nor its child is searched.
  EXPECT_EQ(Root.ObjectAtPoint({10, 50}), &Root);
  EXPECT_EQ(Root.ObjectAtPoint({30, 50}), &Root);
}

TEST_F(HitTest, AControlWithoutHitTestPassesThePointerOnButItsChildrenTakeIt) {
  // At 50,50 the child is found even though its parent ignores hits. At 50,10 only the column lies
  // under the point, so the search falls through to the root.
  EXPECT_EQ(Root.ObjectAtPoint({50, 50}), TransparentChild);
  EXPECT_EQ(Root.ObjectAtPoint({50, 10}), &Root);
}

TEST_F(HitTest, TheTopmostChildWinsAndPointsOutsideFindNothing) {
  EXPECT_EQ(Root.ObjectAtPoint({70, 50}), PlainChild);
  EXPECT_EQ(Root.ObjectAtPoint({70, 10}), Plain);
  // A control added later lies above the earlier ones, so at the same point it wins over Plain and
  // PlainChild.
  auto* cover = new TControl(&Root);
  cover->SetParent(&Root);
  cover->SetBoundsRect({60, 0, 80, 100});
  EXPECT_EQ(Root.ObjectAtPoint({70, 50}), cover);
  // x = 150 lies beyond the root's width of 100.
  EXPECT_EQ(Root.ObjectAtPoint({150, 50}), nullptr);
}

// The night light's overlay: disabled and not hit-testable, over everything.
TEST_F(HitTest, ADisabledOverlayWithoutHitTestLetsEverythingBelowTakeThePointer) {
  auto* overlay = new TControl(&Root);
  overlay->SetParent(&Root);
  overlay->SetBoundsRect({0, 0, 100, 100});
  overlay->SetEnabled(false);
  overlay->SetHitTest(false);
  // The overlay covers every point yet is passed over, so the same controls are found as without
  // it.
  EXPECT_EQ(Root.ObjectAtPoint({70, 50}), PlainChild);
  EXPECT_EQ(Root.ObjectAtPoint({50, 50}), TransparentChild);
}

TEST(HitTestScrolled, ChildrenAreFoundWhereTheScrolledContentShowsThem) {
  fmx::TVertScrollBox box(nullptr);
  box.SetBoundsRect({0, 0, 100, 100});
  // Content 300 high in a box 100 high lets the box scroll by up to 200.
  auto* content = new TControl(&box);
  content->SetParent(&box);
  content->SetBoundsRect({0, 0, 84, 300});
  auto* deep = new TControl(&box);
  deep->SetParent(content);
  deep->SetBoundsRect({0, 250, 84, 300});
  box.RealignChildren();
  ASSERT_TRUE(box.ScrollBarVisible());
  EXPECT_EQ(box.ObjectAtPoint({10, 80}), content);
  box.SetViewportY(200);
  // With the viewport at 200, y = 80 in the box is y = 280 in content, inside deep's 250 to 300.
  EXPECT_EQ(box.ObjectAtPoint({10, 80}), deep);
  EXPECT_EQ(box.ObjectAtPoint({10, 150}), nullptr);  // outside the box: clipped
}

}  // namespace
