// Layers of the Direct2D canvas: a bitmap on the device grid, drawn through
// a render target compatible with the canvas's, with the transform the
// canvas had shifted by whole device pixels, and copied back pixel for
// pixel.

#include <cmath>

#include "backends/windows/direct2d/d2d_canvas.h"

namespace win_d2d {

namespace {

// The cached pixels of one layer, with the key they were drawn for; Left and Top are the bitmap's
// device-pixel origin on the target.
struct TD2DLayer : fmx::TCanvasLayer {
  wincom::TComPtr<ID2D1Bitmap> Bitmap;
  std::uint64_t TargetGeneration = 0;  // the target the bitmap belongs to
  std::uint64_t Version = 0;
  D2D1_MATRIX_3X2_F Transform{};
  fmx::TRectF Area;
  float Left = 0, Top = 0;

  // The bitmap is reused only when every key part matches exactly; any change, even a fractional
  // shift of the transform, redraws it.
  bool Holds(std::uint64_t targetGeneration, std::uint64_t version, const D2D1_MATRIX_3X2_F& m,
             const fmx::TRectF& area) const {
    return Bitmap && TargetGeneration == targetGeneration && Version == version && Area == area && m._11 == Transform._11 &&
           m._12 == Transform._12 && m._21 == Transform._21 && m._22 == Transform._22 && m._31 == Transform._31 &&
           m._32 == Transform._32;
  }
};

// The cap is 64M pixels, with each side also capped at 16384 below.
constexpr double MaxLayerPixels = 8192.0 * 8192.0;

}  // namespace

void TD2DCanvas::DrawLayer(std::unique_ptr<fmx::TCanvasLayer>& layer, std::uint64_t version, const fmx::TRectF& area,
                           const std::function<void(fmx::TCanvas&)>& paint) {
  // An area that is non-finite or empty draws nothing.
  if (!(std::isfinite(area.Left) && std::isfinite(area.Top) && std::isfinite(area.Right) &&
        std::isfinite(area.Bottom)) ||
      area.IsEmpty())
    return;
  const D2D1_MATRIX_3X2_F m = FTransform;
  // Only scale and offset are applied to the corners; skewed transforms leave below. At scale 1.5
  // with offset 3, area 10..20.5 maps to 18..33.75, giving left 18 and width 16.
  const double x0 = area.Left * m._11 + m._31, y0 = area.Top * m._22 + m._32;
  const double x1 = area.Right * m._11 + m._31, y1 = area.Bottom * m._22 + m._32;
  const double left = std::floor(std::min(x0, x1)), top = std::floor(std::min(y0, y1));
  const double width = std::ceil(std::max(x0, x1)) - left, height = std::ceil(std::max(y0, y1)) - top;
  // The negated comparison also catches a NaN product. These transforms and sizes paint straight
  // onto this canvas, uncached.
  if (m._12 != 0 || m._21 != 0 || !(width * height <= MaxLayerPixels) || width > 16384 || height > 16384) {
    paint(*this);
    return;
  }
  // A layer of another type is replaced by a fresh one.
  auto* kept = dynamic_cast<TD2DLayer*>(layer.get());
  if (!kept) {
    layer = std::make_unique<TD2DLayer>();
    kept = static_cast<TD2DLayer*>(layer.get());
  }
  if (!kept->Holds(FTargetGeneration, version, m, area)) {
    kept->Bitmap.Reset();
    wincom::TComPtr<ID2D1BitmapRenderTarget> pixels;
    // On failure, kept keeps no bitmap, so the next call tries again.
    if (FAILED(FTarget.CreateCompatibleRenderTarget(D2D1::SizeF(float(width), float(height)),
                                                    D2D1::SizeU(UINT32(width), UINT32(height)),
                                                    pixels.Put()))) {
      paint(*this);
      return;
    }
    pixels->SetTextAntialiasMode(FTarget.GetTextAntialiasMode());
    pixels->BeginDraw();
    pixels->Clear(D2D1::ColorF(0, 0, 0, 0));
    // The shift alone: the layer's canvas puts its scale on top, as this
    // canvas did.
    pixels->SetTransform(D2D1::Matrix3x2F(1, 0, 0, 1, float(m._31 - left), float(m._32 - top)));
    {
      // The fresh generation keeps resources cached for an earlier layer target off this one. The
      // canvas is scoped to end before EndDraw, so its transform and clips are restored by then.
      TD2DCanvas canvas(*pixels.Get(), FScale, FDefaultFamily, FBitmaps, FText, NewTargetGeneration());
      paint(canvas);
    }
    if (FAILED(pixels->EndDraw()) || FAILED(pixels->GetBitmap(kept->Bitmap.Put()))) {
      kept->Bitmap.Reset();
      paint(*this);
      return;
    }
    // The key is stored only after the bitmap was made.
    kept->TargetGeneration = FTargetGeneration;
    kept->Version = version;
    kept->Transform = m;
    kept->Area = area;
    kept->Left = float(left);
    kept->Top = float(top);
  }
  // The identity transform puts the bitmap on whole device pixels, and nearest-neighbour sampling
  // copies it pixel for pixel. The canvas's transform goes back afterwards.
  FTarget.SetTransform(D2D1::Matrix3x2F::Identity());
  FTarget.DrawBitmap(kept->Bitmap.Get(),
                     D2D1::RectF(kept->Left, kept->Top, kept->Left + float(width), kept->Top + float(height)), 1.0f,
                     D2D1_BITMAP_INTERPOLATION_MODE_NEAREST_NEIGHBOR, nullptr);
  FTarget.SetTransform(FTransform);
}

}  // namespace win_d2d
