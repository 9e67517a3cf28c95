#include "fmx/objects.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "fmx/bitmap_scaling.h"
#include "fmx/forms.h"
#include "fmx/property_values.h"
#include "rtl/main_thread.h"
#include "rtl/resources.h"

namespace fmx {

TFillRGBEffect::TFillRGBEffect(rtl::TComponent* owner) : TFmxObject(owner) {}

void TFillRGBEffect::SetColor(TAlphaColor color) {
  FColor = color;
  if (auto* c = dynamic_cast<TControl*>(Parent())) c->Repaint();
}

void TFillRGBEffect::SetEnabled(bool enabled) {
  FEnabled = enabled;
  if (auto* c = dynamic_cast<TControl*>(Parent())) c->Repaint();
}

void TFillRGBEffect::ParentChanged() {
  if (auto* c = dynamic_cast<TControl*>(Parent())) c->Repaint();
}

// A photograph-sized bitmap costs tens of milliseconds to decode and
// megabytes to hold, so it is kept only at the size it is drawn at and only
// for the part of it that the window can show. So that the first frame shows
// the whole window, what is ready for that size is used in the paint: the
// original decoded when it has that size, or the part fitted to it in
// advance ("NAME.WIDTHxHEIGHT.pixels", fmx/fitted_pixels.h), drawn where it
// lies in the executable, when it covers the part shown. Anything else is
// shrunk from the original when the loop is idle, the bitmap held until
// then stretching to its place.
struct TImage::TLargeBitmap {
  TImage* Owner;
  rtl::TResourceBytes Png;
  std::shared_ptr<TBitmapData> Held;
  TPixelSize HeldScaledTo;  // the device size of the whole fitted bitmap
  TRectF HeldPart;          // what Held covers, as fractions of the whole
  bool Pending = false;
  bool Failed = false;

  // Decodes png, shrinks it to want unless it has that size already, and
  // holds the part [left, right) x [top, bottom) of it, in device pixels;
  // false when nothing new is held.
  bool Hold(rtl::TResourceBytes png, TPixelSize want, int left, int top, int right, int bottom);
  // Holds a part already at size want, read where it lies.
  void HoldReady(const TFittedPixels& part, TPixelSize want);
  // Holds part, which lies at [left, right) x [top, bottom) of the bitmap
  // fitted to want.
  void Keep(std::shared_ptr<TBitmapData> part, TPixelSize want, int left, int top, int right, int bottom);
};

namespace {

constexpr long LargeBitmapPixels = 512L * 512L;
// Held beyond the visible part, so that small resizes need no new decode.
constexpr float LargeBitmapSlack = 64;

bool Covers(const TRectF& outer, const TRectF& inner) {
  return inner.IsEmpty() || (outer.Left <= inner.Left && outer.Top <= inner.Top && outer.Right >= inner.Right &&
                             outer.Bottom >= inner.Bottom);
}

// Copies the part of a bitmap that area covers, area given in its pixels.
std::shared_ptr<TBitmapData> Crop(const TBitmapData& source, int left, int top, int right, int bottom) {
  auto result = std::make_shared<TBitmapData>(right - left, bottom - top);
  for (int y = top; y < bottom; ++y)
    std::copy_n(source.Pixels() + std::size_t(y) * std::size_t(source.Width()) + std::size_t(left),
                right - left, result->Pixels() + std::size_t(y - top) * std::size_t(right - left));
  return result;
}

}  // namespace

bool TImage::TLargeBitmap::Hold(rtl::TResourceBytes png, TPixelSize want, int left, int top, int right, int bottom) {
  std::shared_ptr<TBitmapData> full = Platform().DecodePng(png);
  if (!full) {
    Failed = true;
    return false;
  }
  if (want.Width != full->Width() || want.Height != full->Height()) full = ShrinkBitmap(*full, want.Width, want.Height);
  const int r = std::min(right, full->Width()), b = std::min(bottom, full->Height());
  if (r <= left || b <= top) return false;
  Keep(Crop(*full, left, top, r, b), want, left, top, r, b);
  return true;
}

void TImage::TLargeBitmap::HoldReady(const TFittedPixels& part, TPixelSize want) {
  Keep(std::make_shared<TBitmapData>(part.Size.Width, part.Size.Height, part.Pixels), want, part.Offset.Left,
       part.Offset.Top, part.Offset.Left + part.Size.Width, part.Offset.Top + part.Size.Height);
}

void TImage::TLargeBitmap::Keep(std::shared_ptr<TBitmapData> part, TPixelSize want, int left, int top, int right,
                                int bottom) {
  Held = std::move(part);
  HeldScaledTo = want;
  HeldPart = {float(left) / float(want.Width), float(top) / float(want.Height), float(right) / float(want.Width),
              float(bottom) / float(want.Height)};
}

TImage::TImage(rtl::TComponent* owner) : TControl(owner) {}

TImage::~TImage() {
  if (FLarge) FLarge->Owner = nullptr;
}

void TImage::SetBitmapResource(const std::string& resource) {
  FResource = resource;
  FDecoded.clear();
  if (FLarge) FLarge->Owner = nullptr;
  FLarge.reset();
  Repaint();
}

std::string TImage::ResourceName(float scale) const {
  char suffix[32];
  std::snprintf(suffix, sizeof suffix, "@%gx.png", static_cast<double>(scale));
  return FResource + suffix;
}

float TImage::BitmapScaleFor(float displayScale) const {
  float best = 0;
  for (float s : BitmapScales) {
    if (rtl::FindEmbeddedResource(ResourceName(s)).empty()) continue;
    if (s >= displayScale) return s;
    best = s;
  }
  return best > 0 ? best : 1;
}

rtl::TResourceBytes TImage::BitmapBytes(float scale) const {
  if (FResource.empty()) return {};
  rtl::TResourceBytes bytes = rtl::FindEmbeddedResource(ResourceName(scale));
  return bytes.empty() ? rtl::FindEmbeddedResource(FResource + ".png") : bytes;
}

const TBitmapData* TImage::BitmapFor(float displayScale) {
  if (FResource.empty() || !HasPlatform()) return nullptr;
  const float scale = BitmapScaleFor(displayScale);
  return Decoded(scale, BitmapBytes(scale));
}

const TBitmapData* TImage::Decoded(float bitmapScale, rtl::TResourceBytes png) {
  auto it = FDecoded.find(bitmapScale);
  if (it == FDecoded.end()) it = FDecoded.emplace(bitmapScale, png.empty() ? nullptr : Platform().DecodePng(png)).first;
  return it->second.get();
}

TRectF TImage::FitRect(const TBitmapData& bitmap) const { return FitRect(bitmap.Width(), bitmap.Height()); }

TRectF TImage::FitRect(int bitmapWidth, int bitmapHeight) const {
  if (bitmapWidth <= 0 || bitmapHeight <= 0) return {};
  const float w = Width(), h = Height();
  const float scale = std::min(w / float(bitmapWidth), h / float(bitmapHeight));
  const float dw = float(bitmapWidth) * scale, dh = float(bitmapHeight) * scale;
  return TRectF::FromSize((w - dw) / 2, (h - dh) / 2, dw, dh);
}

void TImage::DrawFitted(TCanvas& canvas, const TBitmapData& bitmap, const TRectF& dest, float opacity) const {
  const TFillRGBEffect* effect = nullptr;
  for (TFmxObject* child : Children())
    if (auto* e = dynamic_cast<TFillRGBEffect*>(child); e && e->Enabled()) effect = e;
  if (effect)
    canvas.DrawBitmapMask(bitmap, dest, effect->Color(), opacity);
  else
    canvas.DrawBitmap(bitmap, dest, opacity);
}

void TImage::Paint(TCanvas& canvas, float opacity) {
  if (!HasPlatform()) return;
  const float scale = BitmapScaleFor(canvas.Scale());
  const rtl::TResourceBytes png = BitmapBytes(scale);
  const TPixelSize natural = PngSize(png);
  if (long(natural.Width) * long(natural.Height) > LargeBitmapPixels && rtl::HasMainThread()) {
    PaintLarge(canvas, opacity, png, natural.Width, natural.Height);
    return;
  }
  const TBitmapData* bitmap = Decoded(scale, png);
  if (bitmap) DrawFitted(canvas, *bitmap, FitRect(*bitmap), opacity);
}

std::optional<TRectF> TImage::StaticPaintArea() const {
  if (!FLarge) return std::nullopt;
  const TPixelSize natural = PngSize(FLarge->Png);
  return FitRect(natural.Width, natural.Height);
}

std::optional<TFittedPixels> TImage::FittedCopy(TPixelSize size, int left, int top, int right, int bottom) const {
  const std::string name = FResource + "." + std::to_string(size.Width) + "x" + std::to_string(size.Height) + ".pixels";
  const std::optional<TFittedPixels> part = ReadFittedPixels(rtl::FindEmbeddedResource(name));
  if (!part || part->Offset.Left + part->Size.Width > size.Width || part->Offset.Top + part->Size.Height > size.Height)
    return std::nullopt;
  const bool covers = part->Offset.Left <= left && part->Offset.Top <= top &&
                      part->Offset.Left + part->Size.Width >= right && part->Offset.Top + part->Size.Height >= bottom;
  return covers ? part : std::nullopt;
}

TRectF TImage::VisibleArea() const {
  TForm* form = Form();
  if (!form) return LocalRect();
  const TRectF absolute = AbsoluteRect();
  const TRectF client{0, 0, form->ClientWidth(), form->ClientHeight()};
  return client.Intersect(absolute).Offset(-absolute.Left, -absolute.Top);
}

void TImage::PaintLarge(TCanvas& canvas, float opacity, rtl::TResourceBytes png, int width, int height) {
  if (!FLarge || FLarge->Png.data() != png.data()) {
    if (FLarge) FLarge->Owner = nullptr;
    FLarge = std::make_shared<TLargeBitmap>(TLargeBitmap{this, png, nullptr, {}, {}});
  }
  TLargeBitmap& large = *FLarge;
  const TRectF dest = FitRect(width, height);
  if (dest.IsEmpty()) return;
  // Never above the bitmap's own resolution: enlarging is the canvas's job.
  const float k = std::min(canvas.Scale(), float(width) / dest.Width());
  const TPixelSize want{std::max(1, int(std::lround(dest.Width() * k))), std::max(1, int(std::lround(dest.Height() * k)))};
  const TRectF visible = dest.Intersect(VisibleArea());
  const TRectF visiblePart{(visible.Left - dest.Left) / dest.Width(), (visible.Top - dest.Top) / dest.Height(),
                           (visible.Right - dest.Left) / dest.Width(), (visible.Bottom - dest.Top) / dest.Height()};
  auto serves = [&] {
    return large.Held && large.HeldScaledTo.Width == want.Width && large.HeldScaledTo.Height == want.Height &&
           Covers(large.HeldPart, visiblePart);
  };
  bool served = serves();
  if (!large.Failed && !large.Pending && !served && !visible.IsEmpty()) {
    // The part shown and the part to hold, in the fitted bitmap's device
    // pixels.
    auto bounds = [&](float slack) {
      return std::array<int, 4>{
          std::max(0, int(std::floor(visiblePart.Left * float(want.Width) - slack * k))),
          std::max(0, int(std::floor(visiblePart.Top * float(want.Height) - slack * k))),
          std::min(want.Width, int(std::ceil(visiblePart.Right * float(want.Width) + slack * k))),
          std::min(want.Height, int(std::ceil(visiblePart.Bottom * float(want.Height) + slack * k)))};
    };
    // Plain names, not structured bindings: the queued decode below
    // captures them, which clang 14 (the fuzzing build's) cannot do.
    const std::array<int, 4> held = bounds(LargeBitmapSlack), shown = bounds(0);
    const int left = held[0], top = held[1], right = held[2], bottom = held[3];
    if (width == want.Width && height == want.Height) {
      if (large.Hold(png, want, left, top, right, bottom)) served = serves();
    } else if (const std::optional<TFittedPixels> fitted = FittedCopy(want, shown[0], shown[1], shown[2], shown[3])) {
      large.HoldReady(*fitted, want);
      served = serves();
    } else {
      large.Pending = true;
      ++FPendingDecodes;
      std::weak_ptr<TLargeBitmap> weak = FLarge;
      rtl::MainThread().Queue([weak, want, left, top, right, bottom] {
        --FPendingDecodes;
        auto pending = weak.lock();
        if (!pending || !pending->Owner || !HasPlatform()) return;
        pending->Pending = false;
        if (pending->Hold(pending->Png, want, left, top, right, bottom)) pending->Owner->Repaint();
      });
    }
  }
  // Until the right copy is ready, the one held stretches to its place.
  if (!large.Held) return;
  const TRectF& part = large.HeldPart;
  TRectF place{dest.Left + part.Left * dest.Width(), dest.Top + part.Top * dest.Height(),
               dest.Left + part.Right * dest.Width(), dest.Top + part.Bottom * dest.Height()};
  if (served) {
    // One bitmap pixel to one device pixel: moved onto the device grid (a
    // shift under a pixel, unseen) it is copied without any filtering,
    // several times faster for a picture this size.
    const float left = std::round(place.Left * k) / k, top = std::round(place.Top * k) / k;
    place = TRectF::FromSize(left, top, float(large.Held->Width()) / k, float(large.Held->Height()) / k);
  }
  DrawFitted(canvas, *large.Held, place, opacity);
}

namespace {
const bool registered = [] {
  rtl::TRegisterClass<TFillRGBEffect>("TFillRGBEffect", "TFmxObject")
      .Property("Enabled", &TFillRGBEffect::SetEnabled)
      .Property("Color", ColorFromValue, &TFillRGBEffect::SetColor);
  rtl::TRegisterClass<TImage>("TImage", "TControl").Property("MultiResBitmap", &TImage::SetBitmapResource);
  return true;
}();
}  // namespace

}  // namespace fmx
