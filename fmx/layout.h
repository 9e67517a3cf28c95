#pragma once
// The alignment rules, as one function over plain values so that they can
// be checked without a single control:
//  - Contents: the whole parent less the control's margins (negative margins
//    enlarge it), whatever its siblings do;
//  - Top / Bottom: stacked from the parent's top (bottom) edge in the order of
//    the controls' current vertical positions, full width less margins;
//  - Left / Right: against the edges of the space the stacks leave, full
//    height of that space less margins, unless the height is fixed (then
//    centred vertically);
//  - Client: all the space the others leave, less margins; every
//    client-aligned sibling receives the same space;
//  - None: stays where it is.

#include <vector>

#include "fmx/types.h"

namespace fmx {

struct TAlignItem {
  TAlignLayout Align = TAlignLayout::None;
  TBounds Margins;
  TRectF Bounds;             // current place, in the parent's coordinates
  float FixedWidth = 0;      // > 0 when the style fixes the width
  float FixedHeight = 0;     // > 0 when the style fixes the height
};

// Returns the new bounds of each item, in the same order.
std::vector<TRectF> ArrangeAligned(const TRectF& parentArea, const std::vector<TAlignItem>& items);

}  // namespace fmx
