#include "backends/windows/direct2d/d2d_canvas.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "backends/windows/direct2d/text_layout.h"

using wincom::TComPtr;

namespace win_d2d {

namespace {

float Clamp01(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }

bool Drawable(const fmx::TRectF& r) {
  return std::isfinite(r.Left) && std::isfinite(r.Top) && std::isfinite(r.Right) && std::isfinite(r.Bottom) &&
         !r.IsEmpty();
}

D2D1_RECT_F Rect(const fmx::TRectF& r) { return D2D1::RectF(r.Left, r.Top, r.Right, r.Bottom); }

D2D1_COLOR_F Color(fmx::TAlphaColor c, float opacity) {
  return D2D1::ColorF(fmx::RedOf(c) / 255.0f, fmx::GreenOf(c) / 255.0f, fmx::BlueOf(c) / 255.0f,
                      fmx::AlphaOf(c) / 255.0f * Clamp01(opacity));
}

int DeviceLength(float logical, float scale) {
  const float v = std::ceil(logical * scale - 1e-3f);
  return std::isfinite(v) && v > 0 ? static_cast<int>(std::min(v, 16384.0f)) : 0;
}

}  // namespace

std::uint64_t NewTargetGeneration() {
  static std::atomic<std::uint64_t> last{0};
  return ++last;
}

TD2DCanvas::TD2DCanvas(ID2D1RenderTarget& target, float scale, std::string defaultFamily, TBitmapCache& bitmaps,
                       TTextCache& text, std::uint64_t targetGeneration)
    : FTarget(target),
      FTargetGeneration(targetGeneration),
      FScale(std::isfinite(scale) && scale > 0 ? scale : 1.0f),
      FDefaultFamily(std::move(defaultFamily)),
      FBitmaps(bitmaps),
      FText(text) {
  FTarget.GetTransform(&FInitial);
  FTransform = D2D1::Matrix3x2F::Scale(FScale, FScale) * D2D1::Matrix3x2F(FInitial._11, FInitial._12, FInitial._21,
                                                                          FInitial._22, FInitial._31, FInitial._32);
  FTarget.SetTransform(FTransform);
  FTarget.CreateSolidColorBrush(D2D1::ColorF(0, 0, 0, 0), FSolid.Put());
}

TD2DCanvas::~TD2DCanvas() {
  // Unbalanced Save calls must not leak into the caller's target.
  PopClipsTo(0);
  FTarget.SetTransform(FInitial);
}

void TD2DCanvas::PopClipsTo(int depth) {
  while (FClips > depth) {
    FTarget.PopAxisAlignedClip();
    --FClips;
  }
}

void TD2DCanvas::Save() { FSaved.push_back({FTransform, FClips}); }

void TD2DCanvas::Restore() {
  if (FSaved.empty()) return;
  PopClipsTo(FSaved.back().Clips);
  FTransform = FSaved.back().Transform;
  FSaved.pop_back();
  FTarget.SetTransform(FTransform);
}

void TD2DCanvas::Translate(float dx, float dy) {
  if (!std::isfinite(dx) || !std::isfinite(dy)) return;
  FTransform = D2D1::Matrix3x2F::Translation(dx, dy) *
               D2D1::Matrix3x2F(FTransform._11, FTransform._12, FTransform._21, FTransform._22, FTransform._31,
                                FTransform._32);
  FTarget.SetTransform(FTransform);
}

void TD2DCanvas::IntersectClip(const fmx::TRectF& rect) {
  // The clip follows the transform, a scale and a shift, so it stays a
  // rectangle. Aliased, it takes the device pixels whose centres lie inside:
  // at 125 % or 150 % an edge between two controls falls inside a pixel, and
  // two antialiased clips would each cover it partly, over a transparent
  // clear, leaving a seam.
  FTarget.PushAxisAlignedClip(Drawable(rect) ? Rect(rect) : D2D1::RectF(0, 0, 0, 0), D2D1_ANTIALIAS_MODE_ALIASED);
  ++FClips;
}

ID2D1SolidColorBrush* TD2DCanvas::Solid(fmx::TAlphaColor color, float opacity) {
  if (!FSolid) return nullptr;
  FSolid->SetColor(Color(color, opacity));
  return FSolid.Get();
}

ID2D1Brush* TD2DCanvas::Brush(const fmx::TRectF& rect, const fmx::TBrush& brush, float opacity) {
  if (!Drawable(rect) || !(Clamp01(opacity) > 0)) return nullptr;
  switch (brush.Kind) {
    case fmx::TBrushKind::None: return nullptr;
    case fmx::TBrushKind::Solid: return Solid(brush.Color, opacity);
    case fmx::TBrushKind::Gradient: {
      const auto& g = brush.Gradient;
      if (!std::isfinite(double(g.StartPosition.X) + g.StartPosition.Y + g.StopPosition.X + g.StopPosition.Y))
        return nullptr;
      const D2D1_GRADIENT_STOP stops[] = {{0.0f, Color(g.StartColor, opacity)}, {1.0f, Color(g.StopColor, opacity)}};
      TComPtr<ID2D1GradientStopCollection> collection;
      if (FAILED(FTarget.CreateGradientStopCollection(stops, 2, D2D1_GAMMA_2_2, D2D1_EXTEND_MODE_CLAMP,
                                                      collection.Put())))
        return nullptr;
      // The positions live in the rectangle's unit square, and so does the
      // gradient: a diagonal one meets the other two corners half-way,
      // whatever the rectangle's proportions. A brush transform that scales
      // unevenly would say so, but wine draws its lines of equal colour
      // square to the gradient on screen; the same gradient is written here
      // in the rectangle's own units instead. With t = a·x + b·y + c the
      // gradient's parameter (x, y in units), the end point is the start's
      // image plus (a, b) / (a² + b²).
      const float w = rect.Width(), h = rect.Height();
      const float dx = g.StopPosition.X - g.StartPosition.X, dy = g.StopPosition.Y - g.StartPosition.Y;
      const float length2 = dx * dx + dy * dy;
      const D2D1_POINT_2F start =
          D2D1::Point2F(rect.Left + g.StartPosition.X * w, rect.Top + g.StartPosition.Y * h);
      D2D1_POINT_2F stop = start;
      if (length2 > 0) {
        const float a = dx / (w * length2), b = dy / (h * length2);
        stop = D2D1::Point2F(start.x + a / (a * a + b * b), start.y + b / (a * a + b * b));
      }
      const auto props = D2D1::LinearGradientBrushProperties(start, stop);
      const auto brushProps = D2D1::BrushProperties(1.0f);
      FGradient.Reset();
      if (FAILED(FTarget.CreateLinearGradientBrush(props, brushProps, collection.Get(), FGradient.Put())))
        return nullptr;
      return FGradient.Get();
    }
  }
  return nullptr;
}

void TD2DCanvas::FillRect(const fmx::TRectF& rect, const fmx::TBrush& brush, float opacity) {
  if (ID2D1Brush* b = Brush(rect, brush, opacity)) FTarget.FillRectangle(Rect(rect), b);
}

void TD2DCanvas::FillRoundRect(const fmx::TRectF& rect, float radius, const fmx::TBrush& brush, float opacity) {
  ID2D1Brush* b = Brush(rect, brush, opacity);
  if (!b) return;
  const float r = std::clamp(std::isfinite(radius) ? radius : 0.0f, 0.0f, std::min(rect.Width(), rect.Height()) / 2);
  if (r > 0)
    FTarget.FillRoundedRectangle(D2D1::RoundedRect(Rect(rect), r, r), b);
  else
    FTarget.FillRectangle(Rect(rect), b);
}

void TD2DCanvas::StrokeRect(const fmx::TRectF& rect, fmx::TAlphaColor color, float thickness, float opacity) {
  if (!Drawable(rect) || !std::isfinite(thickness) || thickness <= 0) return;
  ID2D1Brush* b = Solid(color, opacity);
  if (!b) return;
  // The frame lies inside the edges, as four bands that do not overlap.
  const float t = std::min({thickness, rect.Width() / 2, rect.Height() / 2});
  FTarget.FillRectangle(D2D1::RectF(rect.Left, rect.Top, rect.Right, rect.Top + t), b);
  FTarget.FillRectangle(D2D1::RectF(rect.Left, rect.Bottom - t, rect.Right, rect.Bottom), b);
  FTarget.FillRectangle(D2D1::RectF(rect.Left, rect.Top + t, rect.Left + t, rect.Bottom - t), b);
  FTarget.FillRectangle(D2D1::RectF(rect.Right - t, rect.Top + t, rect.Right, rect.Bottom - t), b);
}

void TD2DCanvas::StrokeLine(fmx::TPointF from, fmx::TPointF to, fmx::TAlphaColor color, float thickness,
                            float opacity) {
  if (!std::isfinite(from.X + from.Y + to.X + to.Y) || !std::isfinite(thickness) || thickness <= 0) return;
  if (ID2D1Brush* b = Solid(color, opacity))
    FTarget.DrawLine(D2D1::Point2F(from.X, from.Y), D2D1::Point2F(to.X, to.Y), b, thickness);
}

void TD2DCanvas::DrawImage(const fmx::TBitmapData& bitmap, const fmx::TRectF& dest, bool mask, fmx::TAlphaColor color,
                           float opacity) {
  if (!Drawable(dest) || bitmap.Width() <= 0 || bitmap.Height() <= 0 || !(Clamp01(opacity) > 0)) return;
  const float scaleX = std::hypot(FTransform._11, FTransform._12);
  const float scaleY = std::hypot(FTransform._21, FTransform._22);
  ID2D1Bitmap* device = FBitmaps.Find(FTarget, bitmap, DeviceLength(dest.Width(), scaleX),
                                      DeviceLength(dest.Height(), scaleY), mask, color);
  if (device)
    FTarget.DrawBitmap(device, Rect(dest), Clamp01(opacity), D2D1_BITMAP_INTERPOLATION_MODE_LINEAR, nullptr);
}

void TD2DCanvas::DrawBitmap(const fmx::TBitmapData& bitmap, const fmx::TRectF& dest, float opacity) {
  DrawImage(bitmap, dest, false, 0, opacity);
}

void TD2DCanvas::DrawBitmapMask(const fmx::TBitmapData& bitmap, const fmx::TRectF& dest, fmx::TAlphaColor color,
                                float opacity) {
  DrawImage(bitmap, dest, true, color, opacity);
}

void TD2DCanvas::FillText(const fmx::TRectF& rect, std::string_view text, const fmx::TTextLayout& layout,
                          float opacity) {
  if (!Drawable(rect) || text.empty() || !(Clamp01(opacity) > 0)) return;
  TComPtr<IDWriteTextLayout> dwrite = CreateTextLayout(FText, text, layout, rect.Width(), rect.Height(), FDefaultFamily);
  if (!dwrite) return;
  DWRITE_TEXT_METRICS metrics{};
  if (FAILED(dwrite->GetMetrics(&metrics))) return;
  // Lines are aligned by the layout within the rectangle's width (an
  // unwrapped line wider than it overflows both sides when centred); the
  // block is placed vertically here, as on the cairo canvas.
  float textHeight = metrics.height;
  if (layout.WordWrap && layout.Ellipsis) textHeight = std::min(textHeight, rect.Height());
  float y = rect.Top;
  if (layout.VertAlign == fmx::TTextAlign::Center) y += (rect.Height() - textHeight) / 2;
  if (layout.VertAlign == fmx::TTextAlign::Trailing) y += rect.Height() - textHeight;
  const float x = rect.Left;
  if (ID2D1Brush* b = Solid(layout.Color, opacity)) FTarget.DrawTextLayout(D2D1::Point2F(x, y), dwrite.Get(), b);
}

fmx::TSizeF TD2DCanvas::MeasureText(std::string_view text, const fmx::TFontSpec& font, float maxWidth) {
  return win_d2d::MeasureText(FText, text, font, std::isfinite(maxWidth) ? maxWidth : 0, FDefaultFamily);
}

}  // namespace win_d2d
