#pragma once
// Images with bitmaps for several display scales, and the effect that
// recolours an image.

#include <map>
#include <optional>
#include <memory>
#include <string>

#include "fmx/bitmap_scaling.h"
#include "fmx/fitted_pixels.h"
#include "fmx/canvas.h"
#include "fmx/controls.h"
#include "rtl/resources.h"

namespace fmx {

// Gives every pixel of its parent image whose alpha is not zero the effect's
// colour, keeping the alpha.
class TFillRGBEffect : public TFmxObject {
public:
  explicit TFillRGBEffect(rtl::TComponent* owner);
  TAlphaColor Color() const { return FColor; }
  void SetColor(TAlphaColor color);
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool enabled);

protected:
  void ParentChanged() override;

private:
  TAlphaColor FColor = TAlphaColors::White;
  bool FEnabled = true;
};

// Display scales for which an image may carry a bitmap.
inline constexpr float BitmapScales[] = {1.0f, 1.5f, 2.0f, 3.0f, 4.0f};

class TImage : public TControl {
public:
  explicit TImage(rtl::TComponent* owner);

  // The embedded images "NAME@1x.png", "NAME@1.5x.png" ... "NAME@4x.png", or
  // a single "NAME.png" used at every scale.
  const std::string& BitmapResource() const { return FResource; }
  void SetBitmapResource(const std::string& resource);
  // The scale of the bitmap drawn at a display scale: the smallest carried
  // scale at or above it, else the largest.
  float BitmapScaleFor(float displayScale) const;
  // The decoded bitmap for a display scale; nullptr when there is none.
  const TBitmapData* BitmapFor(float displayScale);
  // Whether some image waits for the loop to be idle to show its bitmap at
  // the size drawn: a frame painted meanwhile is not yet the whole window.
  static bool DecodesPending() { return FPendingDecodes > 0; }
  // Where the bitmap is drawn: fitted, aspect kept, centred.
  TRectF FitRect(const TBitmapData& bitmap) const;
  TRectF FitRect(int bitmapWidth, int bitmapHeight) const;

  // Without a name of its own an image is decoration, hidden from
  // assistive technology.
  TAccessibleRole AccessibleRole() const override { return TAccessibleRole::Image; }

  ~TImage() override;

protected:
  void Paint(TCanvas& canvas, float opacity) override;
  // A photograph scaled and blended at each paint costs far more than a copy.
  std::optional<TRectF> StaticPaintArea() const override;

private:
  struct TLargeBitmap;
  std::string ResourceName(float scale) const;
  rtl::TResourceBytes BitmapBytes(float scale) const;
  // The decoded bitmap carried for a scale, decoded on first use.
  const TBitmapData* Decoded(float bitmapScale, rtl::TResourceBytes png);
  void PaintLarge(TCanvas& canvas, float opacity, rtl::TResourceBytes png, int width, int height);
  // The embedded part fitted to size ("NAME.WIDTHxHEIGHT.pixels") when it
  // covers [left, right) x [top, bottom) of it; nothing otherwise.
  std::optional<TFittedPixels> FittedCopy(TPixelSize size, int left, int top, int right, int bottom) const;
  // The part of this image inside the window, in its own coordinates.
  TRectF VisibleArea() const;
  void DrawFitted(TCanvas& canvas, const TBitmapData& bitmap, const TRectF& dest, float opacity) const;

  std::string FResource;
  std::map<float, std::shared_ptr<TBitmapData>> FDecoded;
  std::shared_ptr<TLargeBitmap> FLarge;
  static inline int FPendingDecodes = 0;
};

}  // namespace fmx
