/*
 * Keeps a premultiplied BGRA WIC bitmap and a Direct2D render target on it. Paint wraps all dirty
 * rectangles in one BeginDraw/EndDraw; each one is clipped to device pixels and cleared, then
 * drawn through a TD2DCanvas that shares the surface's bitmap and text caches. When EndDraw
 * reports a lost device, the target and its generation are made anew and Paint returns false.
 * CopyPixels and WithPixels read the bitmap back through a WIC lock, so they show what the last
 * successful Paint drew.
 */
#include "backends/windows/direct2d/d2d_surface.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "backends/windows/direct2d/d2d_canvas.h"
#include "backends/windows/direct2d/d2d_factories.h"

namespace win_d2d {

// Sizes below 1 are raised to 1, so a 0×0 surface is 1×1.
TD2DSurface::TD2DSurface(int width, int height) : FWidth(std::max(width, 1)), FHeight(std::max(height, 1)) {
  Check(WicFactory().CreateBitmap(UINT(FWidth), UINT(FHeight), GUID_WICPixelFormat32bppPBGRA, WICBitmapCacheOnLoad,
                                  FBitmap.Put()),
        "la création d'une image WIC");
  CreateTarget();
}

// The bitmap cache holds resources of the old target, so it is emptied before the target goes. The
// new generation marks anything keyed on the old one as stale.
void TD2DSurface::CreateTarget() {
  FBitmaps.Clear();
  FTarget.Reset();
  // 96 DPI: one unit of the target is one device pixel; the canvas scales.
  const auto props = D2D1::RenderTargetProperties(
      D2D1_RENDER_TARGET_TYPE_DEFAULT, D2D1::PixelFormat(DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_PREMULTIPLIED),
      96, 96);
  Check(D2DFactory().CreateWicBitmapRenderTarget(FBitmap.Get(), &props, FTarget.Put()),
        "Direct2D (CreateWicBitmapRenderTarget)");
  // Grey antialiasing: ClearType needs an opaque background it knows.
  FTarget->SetTextAntialiasMode(D2D1_TEXT_ANTIALIAS_MODE_GRAYSCALE);
  FTargetGeneration = NewTargetGeneration();
}

namespace {

// BeginDraw's EndDraw, also when painting raises: a target left drawing
// refuses every later BeginDraw.
class TDrawing {
public:
  explicit TDrawing(ID2D1RenderTarget& target) : FTarget(target) { FTarget.BeginDraw(); }
  ~TDrawing() {
    if (!FEnded) FTarget.EndDraw();
  }
  TDrawing(const TDrawing&) = delete;
  TDrawing& operator=(const TDrawing&) = delete;
  // Marks the draw ended so the destructor does not call EndDraw a second time.
  HRESULT End() {
    FEnded = true;
    return FTarget.EndDraw();
  }

private:
  ID2D1RenderTarget& FTarget;
  bool FEnded = false;
};

// A clip on whole device pixels, popped however the paint inside ends.
class TPixelClip {
public:
  // Aliased mode puts each pixel wholly inside or outside, so neighbouring dirty rectangles do not
  // blend at their edges.
  TPixelClip(ID2D1RenderTarget& target, const D2D1_RECT_F& rect) : FTarget(target) {
    FTarget.PushAxisAlignedClip(rect, D2D1_ANTIALIAS_MODE_ALIASED);
  }
  ~TPixelClip() { FTarget.PopAxisAlignedClip(); }
  TPixelClip(const TPixelClip&) = delete;
  TPixelClip& operator=(const TPixelClip&) = delete;

private:
  ID2D1RenderTarget& FTarget;
};

}  // namespace

bool TD2DSurface::Paint(const std::vector<fmx::TRectF>& dirty, float scale, const std::string& defaultFamily,
                        const std::function<void(fmx::TCanvas&, const fmx::TRectF&)>& paint) {
  if (dirty.empty()) return true;
  HRESULT hr;
  {
    TDrawing drawing(*FTarget.Get());
    for (const fmx::TRectF& r : dirty) {
      // The clip rectangle is in device pixels, so the transform is reset for each rectangle.
      FTarget->SetTransform(D2D1::Matrix3x2F::Identity());
      TPixelClip clip(*FTarget.Get(), D2D1::RectF(r.Left * scale, r.Top * scale, r.Right * scale, r.Bottom * scale));
      // A window system hands over undefined pixels; clearing keeps a missed
      // paint visible as transparency.
      FTarget->Clear(D2D1::ColorF(0, 0, 0, 0));
      // The canvas is declared after the clip, so it is destroyed first and pops its own clips
      // before TPixelClip pops its clip.
      TD2DCanvas canvas(*FTarget.Get(), scale, defaultFamily, FBitmaps, FText, FTargetGeneration);
      paint(canvas, r);
    }
    // Every clip is already popped here, because each TPixelClip ends with its loop pass.
    hr = drawing.End();
  }
  // The testing hook replaces a successful EndDraw result with a lost device.
  if (FLoseDevice) {
    FLoseDevice = false;
    hr = static_cast<HRESULT>(D2DERR_RECREATE_TARGET);
  }
  // The device went away (a driver update): what was drawn is lost, and the
  // resources made for the old target with it.
  if (hr == static_cast<HRESULT>(D2DERR_RECREATE_TARGET)) {
    CreateTarget();
    return false;
  }
  // Other failures throw. An exception from paint still reaches EndDraw through TDrawing's
  // destructor.
  Check(hr, "Direct2D (EndDraw)");
  return true;
}

void TD2DSurface::WithPixels(const std::function<void(const unsigned char*, unsigned)>& use) const {
  wincom::TComPtr<IWICBitmapLock> lock;
  const WICRect all{0, 0, FWidth, FHeight};
  // The lock covers the whole bitmap and is released when lock leaves scope after use returns. The
  // data pointer is valid only inside use.
  Check(FBitmap->Lock(&all, WICBitmapLockRead, lock.Put()), "la lecture d'une image WIC");
  UINT stride = 0, size = 0;
  BYTE* data = nullptr;
  Check(lock->GetStride(&stride), "IWICBitmapLock::GetStride");
  Check(lock->GetDataPointer(&size, &data), "IWICBitmapLock::GetDataPointer");
  use(data, stride);
}

void TD2DSurface::CopyPixels(fmx::TBitmapData& out) const {
  // A size mismatch copies nothing, without an error.
  if (out.Width() != FWidth || out.Height() != FHeight) return;
  WithPixels([&](const unsigned char* pixels, unsigned stride) {
    for (int y = 0; y < FHeight; ++y)
      std::memcpy(out.Pixels() + std::size_t(y) * std::size_t(FWidth), pixels + std::size_t(y) * stride,
                  std::size_t(FWidth) * 4);
  });
}

void TD2DSurface::CopyPixels(fmx::TBitmapData& out, const std::vector<fmx::TRectF>& rects, float scale) const {
  if (out.Width() != FWidth || out.Height() != FHeight) return;
  WithPixels([&](const unsigned char* pixels, unsigned stride) {
    for (const fmx::TRectF& r : rects) {
      // With scale 1.5, a rectangle from 1.2 to 3 covers device columns 1.8 to 4.5, widened to 1
      // and 5. Bounds are clamped to the bitmap, and a rectangle left empty copies no rows.
      const int left = std::clamp(int(std::floor(r.Left * scale)), 0, FWidth);
      const int right = std::clamp(int(std::ceil(r.Right * scale)), 0, FWidth);
      const int top = std::clamp(int(std::floor(r.Top * scale)), 0, FHeight);
      const int bottom = std::clamp(int(std::ceil(r.Bottom * scale)), 0, FHeight);
      for (int y = top; y < bottom && right > left; ++y)
        std::memcpy(out.Pixels() + std::size_t(y) * std::size_t(FWidth) + std::size_t(left),
                    pixels + std::size_t(y) * stride + std::size_t(left) * 4, std::size_t(right - left) * 4);
    }
  });
}

}  // namespace win_d2d
