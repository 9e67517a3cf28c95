#pragma once
// The canvas of the Windows backends: Direct2D in logical units on a render
// target whose units are device pixels (96 DPI), DirectWrite for text. Its
// meaning is the cairo canvas's: the same unit-square gradients, bitmap
// filtering, text wrapping and ellipsis.

#include <d2d1.h>

#include <cstdint>
#include <string>
#include <vector>

#include "backends/windows/com/com_ptr.h"
#include "backends/windows/direct2d/bitmap_cache.h"
#include "backends/windows/direct2d/text_layout.h"
#include "fmx/canvas.h"

namespace win_d2d {

// A number no render target had before: a target made again after a lost
// device may sit at the old one's address, and what was made for the old
// one must not be drawn on it.
std::uint64_t NewTargetGeneration();

class TD2DCanvas : public fmx::TCanvas {
public:
  // target: between BeginDraw and EndDraw; the canvas leaves its transform
  // and clips as it found them. bitmaps, text: the target's image and text
  // caches. targetGeneration: the target's number from NewTargetGeneration.
  TD2DCanvas(ID2D1RenderTarget& target, float scale, std::string defaultFamily, TBitmapCache& bitmaps,
             TTextCache& text, std::uint64_t targetGeneration);
  ~TD2DCanvas() override;
  TD2DCanvas(const TD2DCanvas&) = delete;
  TD2DCanvas& operator=(const TD2DCanvas&) = delete;

  float Scale() const override { return FScale; }
  void Save() override;
  void Restore() override;
  void Translate(float dx, float dy) override;
  void IntersectClip(const fmx::TRectF& rect) override;

  void FillRect(const fmx::TRectF& rect, const fmx::TBrush& brush, float opacity) override;
  void FillRoundRect(const fmx::TRectF& rect, float radius, const fmx::TBrush& brush, float opacity) override;
  void StrokeRect(const fmx::TRectF& rect, fmx::TAlphaColor color, float thickness, float opacity) override;
  void StrokeLine(fmx::TPointF from, fmx::TPointF to, fmx::TAlphaColor color, float thickness,
                  float opacity) override;
  void DrawBitmap(const fmx::TBitmapData& bitmap, const fmx::TRectF& dest, float opacity) override;
  void DrawBitmapMask(const fmx::TBitmapData& bitmap, const fmx::TRectF& dest, fmx::TAlphaColor color,
                      float opacity) override;
  void FillText(const fmx::TRectF& rect, std::string_view text, const fmx::TTextLayout& layout,
                float opacity) override;
  fmx::TSizeF MeasureText(std::string_view text, const fmx::TFontSpec& font, float maxWidth) override;
  void DrawLayer(std::unique_ptr<fmx::TCanvasLayer>& layer, std::uint64_t version, const fmx::TRectF& area,
                 const std::function<void(fmx::TCanvas&)>& paint) override;

private:
  struct TState {
    D2D1_MATRIX_3X2_F Transform;
    int Clips;
  };
  // The brush for rect, or nullptr when nothing would show.
  ID2D1Brush* Brush(const fmx::TRectF& rect, const fmx::TBrush& brush, float opacity);
  ID2D1SolidColorBrush* Solid(fmx::TAlphaColor color, float opacity);
  void DrawImage(const fmx::TBitmapData& bitmap, const fmx::TRectF& dest, bool mask, fmx::TAlphaColor color,
                 float opacity);
  void PopClipsTo(int depth);

  ID2D1RenderTarget& FTarget;
  std::uint64_t FTargetGeneration;
  float FScale;
  std::string FDefaultFamily;
  TBitmapCache& FBitmaps;
  TTextCache& FText;
  D2D1_MATRIX_3X2_F FInitial;
  D2D1_MATRIX_3X2_F FTransform;
  int FClips = 0;
  std::vector<TState> FSaved;
  wincom::TComPtr<ID2D1SolidColorBrush> FSolid;
  wincom::TComPtr<ID2D1LinearGradientBrush> FGradient;
};

}  // namespace win_d2d
