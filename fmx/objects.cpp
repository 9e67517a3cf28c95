#include "fmx/objects.h"

#include <algorithm>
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
// megabytes to hold. It is decoded when the loop is idle, after the first
// frame that needs it, and kept only at the size it is drawn at.
struct TImage::TLargeBitmap {
  TImage* Owner;
  rtl::TResourceBytes Png;
  std::shared_ptr<TBitmapData> Held;
  bool Pending = false;
  bool Failed = false;
};

namespace {

constexpr long LargeBitmapPixels = 512L * 512L;

// Whether a held copy serves a wanted size: not visibly blurred when
// stretched, and not wastefully larger.
bool Serves(const TBitmapData& held, int wantWidth, int naturalWidth) {
  const int needed = std::min(wantWidth, naturalWidth);
  return held.Width() * 20 >= needed * 19 && held.Width() <= std::max(needed * 3 / 2, needed + 1);
}

}  // namespace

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
    if (rtl::FindResource(ResourceName(s)).empty()) continue;
    if (s >= displayScale) return s;
    best = s;
  }
  return best > 0 ? best : 1;
}

rtl::TResourceBytes TImage::BitmapBytes(float scale) const {
  if (FResource.empty()) return {};
  rtl::TResourceBytes bytes = rtl::FindResource(ResourceName(scale));
  return bytes.empty() ? rtl::FindResource(FResource + ".png") : bytes;
}

const TBitmapData* TImage::BitmapFor(float displayScale) {
  if (FResource.empty() || !HasPlatform()) return nullptr;
  const float scale = BitmapScaleFor(displayScale);
  auto it = FDecoded.find(scale);
  if (it == FDecoded.end()) {
    rtl::TResourceBytes bytes = BitmapBytes(scale);
    it = FDecoded.emplace(scale, bytes.empty() ? nullptr : Platform().DecodePng(bytes)).first;
  }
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
  const rtl::TResourceBytes png = BitmapBytes(BitmapScaleFor(canvas.Scale()));
  const TPixelSize natural = PngSize(png);
  if (long(natural.Width) * long(natural.Height) > LargeBitmapPixels && rtl::HasMainThread()) {
    PaintLarge(canvas, opacity, png, natural.Width, natural.Height);
    return;
  }
  const TBitmapData* bitmap = BitmapFor(canvas.Scale());
  if (bitmap) DrawFitted(canvas, *bitmap, FitRect(*bitmap), opacity);
}

void TImage::PaintLarge(TCanvas& canvas, float opacity, rtl::TResourceBytes png, int width, int height) {
  if (!FLarge || FLarge->Png.data() != png.data()) {
    if (FLarge) FLarge->Owner = nullptr;
    FLarge = std::make_shared<TLargeBitmap>(TLargeBitmap{this, png, nullptr});
  }
  TLargeBitmap& large = *FLarge;
  const TRectF dest = FitRect(width, height);
  const int wantWidth = std::max(1, int(std::lround(dest.Width() * canvas.Scale())));
  const int wantHeight = std::max(1, int(std::lround(dest.Height() * canvas.Scale())));
  if (!large.Failed && !large.Pending && !(large.Held && Serves(*large.Held, wantWidth, width))) {
    large.Pending = true;
    std::weak_ptr<TLargeBitmap> weak = FLarge;
    rtl::MainThread().Queue([weak, wantWidth, wantHeight] {
      auto pending = weak.lock();
      if (!pending || !pending->Owner || !HasPlatform()) return;
      pending->Pending = false;
      std::shared_ptr<TBitmapData> full = Platform().DecodePng(pending->Png);
      if (!full) {
        pending->Failed = true;
        return;
      }
      pending->Held = wantWidth * 4 < full->Width() * 3 ? ShrinkBitmap(*full, wantWidth, wantHeight) : full;
      pending->Owner->Repaint();
    });
  }
  // Until the right size is ready, the copy held stretches to fit.
  if (large.Held) DrawFitted(canvas, *large.Held, dest, opacity);
}

namespace {
const bool registered = [] {
  rtl::TRegisterClass<TFillRGBEffect> effect("TFillRGBEffect", "TFmxObject");
  effect.Property("Enabled", &TFillRGBEffect::SetEnabled);
  AddColorProperty<TFillRGBEffect>(effect, "Color", [](TFillRGBEffect& e, TAlphaColor c) { e.SetColor(c); });
  rtl::TRegisterClass<TImage>("TImage", "TControl").Property("MultiResBitmap", &TImage::SetBitmapResource);
  return true;
}();
}  // namespace

}  // namespace fmx
