/*
 * Computes aligned bounds in passes that each shrink a shared free rectangle. Top items stack
 * downwards and Bottom items upwards. Left and Right items then take the band that remains. Client
 * items fill what is left, Contents items ignore it, and every other item keeps its bounds.
 */
#include "fmx/layout.h"

#include <algorithm>
#include <numeric>

namespace fmx {

namespace {

// A positive fixed size from the style wins; 0 means the current size is used.
float Width(const TAlignItem& item) { return item.FixedWidth > 0 ? item.FixedWidth : item.Bounds.Width(); }
float Height(const TAlignItem& item) { return item.FixedHeight > 0 ? item.FixedHeight : item.Bounds.Height(); }

// Order of the items with one alignment, by current position then by index.
std::vector<std::size_t> InPositionOrder(const std::vector<TAlignItem>& items, TAlignLayout align, bool vertical,
                                         bool descending) {
  std::vector<std::size_t> order;
  for (std::size_t i = 0; i < items.size(); ++i)
    if (items[i].Align == align) order.push_back(i);
  // The stable sort keeps index order between items at the same position. Descending order places
  // the lowest or rightmost item against the edge first.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    float pa = vertical ? items[a].Bounds.Top : items[a].Bounds.Left;
    float pb = vertical ? items[b].Bounds.Top : items[b].Bounds.Left;
    return descending ? pa > pb : pa < pb;
  });
  return order;
}

}  // namespace

std::vector<TRectF> ArrangeAligned(const TRectF& parentArea, const std::vector<TAlignItem>& items) {
  std::vector<TRectF> result(items.size());
  for (std::size_t i = 0; i < items.size(); ++i) result[i] = items[i].Bounds;

  TRectF space = parentArea;
  for (std::size_t i : InPositionOrder(items, TAlignLayout::Top, true, false)) {
    const TAlignItem& it = items[i];
    // In a parent 100 high, a Top item 20 high with margins of 5 above and below lands at 5 to 25,
    // and the free space then starts at 30.
    float top = space.Top + it.Margins.Top;
    result[i] = {space.Left + it.Margins.Left, top, space.Right - it.Margins.Right, top + Height(it)};
    space.Top = result[i].Bottom + it.Margins.Bottom;
  }
  for (std::size_t i : InPositionOrder(items, TAlignLayout::Bottom, true, true)) {
    const TAlignItem& it = items[i];
    float bottom = space.Bottom - it.Margins.Bottom;
    result[i] = {space.Left + it.Margins.Left, bottom - Height(it), space.Right - it.Margins.Right, bottom};
    space.Bottom = result[i].Top - it.Margins.Top;
  }
  // For free space from 30 to 90 and a fixed height of 20, top moves by (60 - 20) / 2 to 50 and
  // bottom becomes 70.
  auto verticalPlace = [&](const TAlignItem& it, float& top, float& bottom) {
    top = space.Top + it.Margins.Top;
    bottom = space.Bottom - it.Margins.Bottom;
    if (it.FixedHeight > 0) {
      top += (bottom - top - it.FixedHeight) / 2;
      bottom = top + it.FixedHeight;
    }
  };
  for (std::size_t i : InPositionOrder(items, TAlignLayout::Left, false, false)) {
    const TAlignItem& it = items[i];
    float top, bottom;
    verticalPlace(it, top, bottom);
    float left = space.Left + it.Margins.Left;
    result[i] = {left, top, left + Width(it), bottom};
    space.Left = result[i].Right + it.Margins.Right;
  }
  for (std::size_t i : InPositionOrder(items, TAlignLayout::Right, false, true)) {
    const TAlignItem& it = items[i];
    float top, bottom;
    verticalPlace(it, top, bottom);
    float right = space.Right - it.Margins.Right;
    result[i] = {right - Width(it), top, right, bottom};
    space.Right = result[i].Left - it.Margins.Left;
  }
  for (std::size_t i = 0; i < items.size(); ++i) {
    const TAlignItem& it = items[i];
    if (it.Align == TAlignLayout::Client) {
      // Client items read the free space after all the edge passes, so every one of them gets the
      // same rectangle.
      result[i] = {space.Left + it.Margins.Left, space.Top + it.Margins.Top, space.Right - it.Margins.Right,
                   space.Bottom - it.Margins.Bottom};
    } else if (it.Align == TAlignLayout::Contents) {
      // Contents uses the parent area, not the free space, so the edge-aligned items leave it
      // unchanged.
      result[i] = {parentArea.Left + it.Margins.Left, parentArea.Top + it.Margins.Top,
                   parentArea.Right - it.Margins.Right, parentArea.Bottom - it.Margins.Bottom};
    } else {
      continue;
    }
    // A negative space collapses to nothing rather than turning inside out.
    result[i].Right = std::max(result[i].Right, result[i].Left);
    result[i].Bottom = std::max(result[i].Bottom, result[i].Top);
  }
  return result;
}

}  // namespace fmx
