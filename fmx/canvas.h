#pragma once
// What controls draw with. The canvas works in logical units; the backend
// maps them to device pixels with the display scale. Opacity is passed with
// each call (a control's opacity times its parent's), over ordinary
// source-over blending.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fmx/types.h"

namespace fmx {

// Decoded image pixels: premultiplied ARGB, 32 bits a pixel, row by row.
class TBitmapData {
public:
  TBitmapData(int width, int height) : FWidth(width), FHeight(height), FPixels(std::size_t(width) * std::size_t(height)) {}
  // Pixels that live elsewhere for longer than this object (read-only data
  // of the executable), read where they are; the first write goes to a copy.
  TBitmapData(int width, int height, const std::uint32_t* borrowed)
      : FWidth(width), FHeight(height), FBorrowed(borrowed) {}
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  std::uint32_t* Pixels() {
    if (FBorrowed) {
      FPixels.assign(FBorrowed, FBorrowed + std::size_t(FWidth) * std::size_t(FHeight));
      FBorrowed = nullptr;
    }
    return FPixels.data();
  }
  const std::uint32_t* Pixels() const { return FBorrowed ? FBorrowed : FPixels.data(); }
  std::uint32_t Pixel(int x, int y) const { return Pixels()[std::size_t(y) * std::size_t(FWidth) + std::size_t(x)]; }

private:
  int FWidth;
  int FHeight;
  std::vector<std::uint32_t> FPixels;
  const std::uint32_t* FBorrowed = nullptr;
};

struct TGradient {
  TAlphaColor StartColor = TAlphaColors::Black;  // at offset 0
  TAlphaColor StopColor = TAlphaColors::Black;   // at offset 1
  // Start and stop positions in the filled rectangle's unit square.
  TPointF StartPosition{0, 0};
  TPointF StopPosition{0, 1};
};

struct TBrush {
  TBrushKind Kind = TBrushKind::Solid;
  TAlphaColor Color = TAlphaColors::White;
  TGradient Gradient;
};

struct TFontSpec {
  std::string Family;  // empty: the platform's interface font
  float Size = 12;     // logical units, not points
  bool Bold = false;
  bool Italic = false;
};

struct TTextLayout {
  TFontSpec Font;
  TAlphaColor Color = TAlphaColors::White;
  TTextAlign HorzAlign = TTextAlign::Leading;
  TTextAlign VertAlign = TTextAlign::Center;
  bool WordWrap = true;
  bool Ellipsis = true;  // cut at a character and end with "…" when it still does not fit
};

// Names a text laid out in a width × height box: equal keys shape and break
// alike, so a canvas may keep one layout per key. An empty family stands for
// defaultFamily, the canvas's interface font.
std::string TextLayoutKey(std::string_view text, const TTextLayout& layout, float width, float height,
                          const std::string& defaultFamily);

// Pixels that a canvas keeps between paints for one caller (a layer): made,
// read and replaced only by the canvas that drew them.
class TCanvasLayer {
public:
  virtual ~TCanvasLayer() = default;
};

class TCanvas {
public:
  virtual ~TCanvas() = default;

  // The display scale: device pixels per logical unit.
  virtual float Scale() const = 0;

  // Saves and restores the transform and clip.
  virtual void Save() = 0;
  virtual void Restore() = 0;
  virtual void Translate(float dx, float dy) = 0;
  virtual void IntersectClip(const TRectF& rect) = 0;

  virtual void FillRect(const TRectF& rect, const TBrush& brush, float opacity) = 0;
  virtual void FillRoundRect(const TRectF& rect, float radius, const TBrush& brush, float opacity) = 0;
  // An outline of the given thickness drawn along the rectangle's edges.
  virtual void StrokeRect(const TRectF& rect, TAlphaColor color, float thickness, float opacity) = 0;
  virtual void StrokeLine(TPointF from, TPointF to, TAlphaColor color, float thickness, float opacity) = 0;
  // Draws the whole bitmap scaled into dest.
  virtual void DrawBitmap(const TBitmapData& bitmap, const TRectF& dest, float opacity) = 0;
  // Draws the bitmap's alpha as a mask filled with one colour.
  virtual void DrawBitmapMask(const TBitmapData& bitmap, const TRectF& dest, TAlphaColor color, float opacity) = 0;
  virtual void FillText(const TRectF& rect, std::string_view text, const TTextLayout& layout, float opacity) = 0;
  // Size the text would take, unwrapped when maxWidth <= 0.
  virtual TSizeF MeasureText(std::string_view text, const TFontSpec& font, float maxWidth) = 0;

  // Draws what paint draws inside area (in the current transform) through
  // layer: paint draws once into pixels kept in layer, which are copied
  // while the version, the area, its place on the device and the scale stay
  // the same; the result is the same as painting directly. A canvas that
  // keeps no pixels lets paint draw on itself.
  virtual void DrawLayer(std::unique_ptr<TCanvasLayer>& layer, std::uint64_t version, const TRectF& area,
                         const std::function<void(TCanvas&)>& paint) {
    (void)layer;
    (void)version;
    (void)area;
    paint(*this);
  }
};

}  // namespace fmx
