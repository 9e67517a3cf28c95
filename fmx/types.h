/*
 * Plain value types for geometry and colour, all constexpr and compared member by member. Colours
 * are packed 32-bit words, and the channel helpers pull each byte out by shifting and truncating.
 * Rectangles store their edges rather than an origin and a size, so width, height, containment,
 * intersection and union are all derived from the four edges.
 */
#pragma once
// Geometry and colour types of the UI framework. Lengths are logical units;
// the window multiplies them by the display scale.

#include <algorithm>
#include <cstdint>

namespace fmx {

// Colours as stored: 0xAARRGGBB.
using TAlphaColor = std::uint32_t;
namespace TAlphaColors {
constexpr TAlphaColor White = 0xFFFFFFFF;
constexpr TAlphaColor Black = 0xFF000000;
constexpr TAlphaColor Null = 0x00000000;
}  // namespace TAlphaColors

// Each helper shifts the wanted byte to the bottom and truncates it. For example, 0x80FF2010 gives
// alpha 0x80, red 0xFF, green 0x20 and blue 0x10.
constexpr std::uint8_t AlphaOf(TAlphaColor c) { return static_cast<std::uint8_t>(c >> 24); }
constexpr std::uint8_t RedOf(TAlphaColor c) { return static_cast<std::uint8_t>(c >> 16); }
constexpr std::uint8_t GreenOf(TAlphaColor c) { return static_cast<std::uint8_t>(c >> 8); }
constexpr std::uint8_t BlueOf(TAlphaColor c) { return static_cast<std::uint8_t>(c); }

struct TPointF {
  float X = 0;
  float Y = 0;
  constexpr bool operator==(const TPointF&) const = default;
};

struct TSizeF {
  float Width = 0;
  float Height = 0;
  constexpr bool operator==(const TSizeF&) const = default;
};

// Because only edges are stored, Width and Height come out negative when the edges are inverted.
struct TRectF {
  float Left = 0;
  float Top = 0;
  float Right = 0;
  float Bottom = 0;

  static constexpr TRectF FromSize(float left, float top, float width, float height) {
    return {left, top, left + width, top + height};
  }
  constexpr float Width() const { return Right - Left; }
  constexpr float Height() const { return Bottom - Top; }
  // A rectangle with zero or negative width or height counts as empty.
  constexpr bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
  // The test is half-open: points on the left and top edges are inside, while points on the right
  // and bottom edges are not.
  constexpr bool Contains(TPointF p) const { return p.X >= Left && p.X < Right && p.Y >= Top && p.Y < Bottom; }
  constexpr TRectF Offset(float dx, float dy) const { return {Left + dx, Top + dy, Right + dx, Bottom + dy}; }
  // The result can be inverted when the rectangles do not overlap, so callers test it with
  // IsEmpty. For example, {0,0,10,10} and {20,0,30,10} give {20,0,10,10}, which is empty.
  constexpr TRectF Intersect(const TRectF& o) const {
    return {std::max(Left, o.Left), std::max(Top, o.Top), std::min(Right, o.Right), std::min(Bottom, o.Bottom)};
  }
  // An empty operand is ignored, so adding a rectangle to an empty one returns the other
  // unchanged.
  constexpr TRectF Union(const TRectF& o) const {
    if (IsEmpty()) return o;
    if (o.IsEmpty()) return *this;
    return {std::min(Left, o.Left), std::min(Top, o.Top), std::max(Right, o.Right), std::max(Bottom, o.Bottom)};
  }
  constexpr bool operator==(const TRectF&) const = default;
};

// Margins and paddings: one length per side.
struct TBounds {
  float Left = 0;
  float Top = 0;
  float Right = 0;
  float Bottom = 0;
  constexpr bool operator==(const TBounds&) const = default;
};

enum class TAlignLayout { None, Top, Left, Right, Bottom, Client, Contents };

enum class TTextAlign { Center, Leading, Trailing };

enum class TBrushKind { None, Solid, Gradient };

}  // namespace fmx
