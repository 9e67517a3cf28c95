/*
 * Checks ArrangeAligned. It takes a parent rectangle and a list of items, each with an alignment,
 * margins, stored bounds and optional fixed width and height, and returns one placed rectangle per
 * item in list order. Top items stack down by their stored top edge rather than by list order, and
 * Bottom items stack up from the bottom. Left and Right take the height left over, Client fills
 * the remaining space, Contents fills the whole parent, and None keeps its stored bounds. The
 * parameterized suite names each case by its Name field.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "fmx/layout.h"

namespace fmx {
// Found by the test macros through the type's namespace.
void PrintTo(const TRectF& r, std::ostream* os) {
  *os << "(" << r.Left << ", " << r.Top << ", " << r.Right << ", " << r.Bottom << ")";
}
}  // namespace fmx

namespace {

using fmx::ArrangeAligned;
using fmx::TAlignItem;
using fmx::TAlignLayout;
using fmx::TBounds;
using fmx::TRectF;
using A = TAlignLayout;

// A fixed width or height of 0 means none, so the stored size is used, as with the 39-wide Left
// icon below.
TAlignItem Item(A align, TRectF bounds, TBounds margins = {}, float fixedWidth = 0, float fixedHeight = 0) {
  return {align, margins, bounds, fixedWidth, fixedHeight};
}

struct TArrangeCase {
  std::string Name;
  TRectF Parent;
  std::vector<TAlignItem> Items;
  std::vector<TRectF> Expected;
};

// ctest names each case after how it prints: by its name, not its bytes.
void PrintTo(const TArrangeCase& c, std::ostream* out) { *out << c.Name; }

class Arrange : public ::testing::TestWithParam<TArrangeCase> {};

TEST_P(Arrange, PlacesEveryItem) {
  const TArrangeCase& c = GetParam();
  const std::vector<TRectF> placed = ArrangeAligned(c.Parent, c.Items);
  // ASSERT stops the test on a size mismatch before the loop can index past the end of Expected.
  ASSERT_EQ(placed.size(), c.Expected.size());
  for (std::size_t i = 0; i < placed.size(); ++i) EXPECT_EQ(placed[i], c.Expected[i]) << "item " << i;
}

const TRectF Window{0, 0, 401, 568};
// Row is one 62-high strip of the window's width.
const TRectF Row{0, 0, 401, 62};

// Worked for the switch row: the Right switch's edge is 401 − 15 = 386, so its width of 66 puts
// its left at 320. Its height of 28 is centred in the 62 − 15 − 15 = 32 between its margins, from
// 17 to 45. The Left icon spans 10 to 49 across and 10 to 52 down, so Client runs from 49 + 10 + 5
// = 64 to 320 − 5 = 315. For Bottom, the second item ends at 80 − 3 = 77 and starts at 67, and
// Client stops 2 above that, at 65.
INSTANTIATE_TEST_SUITE_P(
    Alignment, Arrange,
    ::testing::Values(
        // The background photograph's box: larger than the window on every side.
        TArrangeCase{"ContentsWithNegativeMarginsEnlarges",
                     Window,
                     {Item(A::Contents, {0, 0, 10, 10}, {-300, -300, -300, -300})},
                     {{-300, -300, 701, 868}}},
        // Contents ignores the header that Top takes, Client does not.
        TArrangeCase{"ContentsIgnoresSiblings",
                     Window,
                     {Item(A::Contents, {}), Item(A::Top, {0, 0, 401, 49}), Item(A::Client, {})},
                     {{0, 0, 401, 568}, {0, 0, 401, 49}, {0, 49, 401, 568}}},
        // Created torch, night light, GPS, weather, GPS panel; the panel's
        // position puts it between the GPS row and the weather row.
        TArrangeCase{"TopStacksByPositionNotCreationOrder",
                     {0, 0, 401, 519},
                     {Item(A::Top, {0, 0, 401, 62}), Item(A::Top, {0, 62, 401, 124}), Item(A::Top, {0, 124, 401, 186}),
                      Item(A::Top, {0, 321, 401, 383}), Item(A::Top, {0, 186, 401, 321}), Item(A::Client, {})},
                     {{0, 0, 401, 62},
                      {0, 62, 401, 124},
                      {0, 124, 401, 186},
                      {0, 321, 401, 383},
                      {0, 186, 401, 321},
                      {0, 383, 401, 519}}},
        // The weather labels: created humidity, pressure, temperature.
        TArrangeCase{"TopMarginsAddToTheStack",
                     {0, 0, 401, 136},
                     {Item(A::Top, {0, 5, 381, 42}, {10, 5, 10, 0}), Item(A::Top, {0, 84, 381, 121}, {10, 5, 10, 0}),
                      Item(A::Top, {0, 42, 381, 79}, {10, 0, 10, 0})},
                     {{10, 5, 391, 42}, {10, 84, 391, 121}, {10, 42, 391, 79}}},
        // A switch row: caption, switch (fixed 66 x 28), icon.
        TArrangeCase{"LeftAndRightTakeTheHeightUnlessFixedThenCentre",
                     Row,
                     {Item(A::Client, {}, {5, 5, 0, 5}), Item(A::Right, {320, 17, 386, 45}, {5, 15, 15, 15}, 66, 28),
                      Item(A::Left, {0, 0, 39, 42}, {10, 10, 10, 10})},
                     {{64, 5, 315, 57}, {320, 17, 386, 45}, {10, 10, 49, 52}}},
        TArrangeCase{"FixedSizeWinsOverStoredSize",
                     Row,
                     {Item(A::Right, {0, 0, 100, 50}, {0, 0, 0, 0}, 76, 28)},
                     {{325, 17, 401, 45}}},
        TArrangeCase{"TwoClientSiblingsShareTheSameSpace",
                     Window,
                     {Item(A::Top, {0, 0, 401, 49}), Item(A::Client, {}), Item(A::Client, {0, 0, 449, 644})},
                     {{0, 0, 401, 49}, {0, 49, 401, 568}, {0, 49, 401, 568}}},
        TArrangeCase{"ClientWithMargins",
                     {0, 0, 200, 100},
                     {Item(A::Client, {}, {5, 0, 5, 0})},
                     {{5, 0, 195, 100}}},
        TArrangeCase{"BottomStacksUpwardsAboveClient",
                     {0, 0, 100, 100},
                     {Item(A::Bottom, {0, 80, 100, 100}), Item(A::Bottom, {0, 50, 100, 60}, {0, 2, 0, 3}),
                      Item(A::Client, {})},
                     {{0, 80, 100, 100}, {0, 67, 100, 77}, {0, 0, 100, 65}}},
        TArrangeCase{"NoneKeepsItsPlace",
                     Window,
                     {Item(A::None, {7, 8, 9, 10}), Item(A::Client, {})},
                     {{7, 8, 9, 10}, {0, 0, 401, 568}}},
        // The weather panel when the box is shorter than the rows above it.
        TArrangeCase{"ClientCollapsesToNothingRatherThanInverting",
                     {0, 0, 401, 300},
                     {Item(A::Top, {0, 0, 401, 383}), Item(A::Client, {})},
                     {{0, 0, 401, 383}, {0, 383, 401, 383}}}),
    [](const ::testing::TestParamInfo<TArrangeCase>& info) { return info.param.Name; });

// Both items store a top of 0. Ties keep list order, so the 10-high item goes first and the
// 20-high one stacks below it, from 10 to 30.
TEST(Arrange, EqualPositionsKeepCreationOrder) {
  const std::vector<TRectF> placed =
      ArrangeAligned({0, 0, 100, 100}, {Item(A::Top, {0, 0, 100, 10}), Item(A::Top, {0, 0, 100, 20})});
  EXPECT_EQ(placed[0], (TRectF{0, 0, 100, 10}));
  EXPECT_EQ(placed[1], (TRectF{0, 10, 100, 30}));
}

}  // namespace
