#include "fmx/objects.h"

#include <cstdio>

#include "fmx/forms.h"
#include "fmx/property_values.h"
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

TImage::TImage(rtl::TComponent* owner) : TControl(owner) {}

void TImage::SetBitmapResource(const std::string& resource) {
  FResource = resource;
  FDecoded.clear();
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

const TBitmapData* TImage::BitmapFor(float displayScale) {
  if (FResource.empty() || !HasPlatform()) return nullptr;
  const float scale = BitmapScaleFor(displayScale);
  auto it = FDecoded.find(scale);
  if (it == FDecoded.end()) {
    rtl::TResourceBytes bytes = rtl::FindResource(ResourceName(scale));
    if (bytes.empty()) bytes = rtl::FindResource(FResource + ".png");
    it = FDecoded.emplace(scale, bytes.empty() ? nullptr : Platform().DecodePng(bytes)).first;
  }
  return it->second.get();
}

TRectF TImage::FitRect(const TBitmapData& bitmap) const {
  if (bitmap.Width() <= 0 || bitmap.Height() <= 0) return {};
  const float w = Width(), h = Height();
  const float scale = std::min(w / float(bitmap.Width()), h / float(bitmap.Height()));
  const float dw = float(bitmap.Width()) * scale, dh = float(bitmap.Height()) * scale;
  return TRectF::FromSize((w - dw) / 2, (h - dh) / 2, dw, dh);
}

void TImage::Paint(TCanvas& canvas, float opacity) {
  const TBitmapData* bitmap = BitmapFor(canvas.Scale());
  if (!bitmap) return;
  const TFillRGBEffect* effect = nullptr;
  for (TFmxObject* child : Children())
    if (auto* e = dynamic_cast<TFillRGBEffect*>(child); e && e->Enabled()) effect = e;
  const TRectF dest = FitRect(*bitmap);
  if (effect)
    canvas.DrawBitmapMask(*bitmap, dest, effect->Color(), opacity);
  else
    canvas.DrawBitmap(*bitmap, dest, opacity);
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
