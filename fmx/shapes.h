#pragma once
// A filled and outlined rectangle.

#include "fmx/canvas.h"
#include "fmx/controls.h"

namespace fmx {

struct TStrokeSpec {
  TBrushKind Kind = TBrushKind::Solid;
  TAlphaColor Color = TAlphaColors::Black;
  float Thickness = 1;
};

class TRectangle : public TControl {
public:
  explicit TRectangle(rtl::TComponent* owner);

  const TBrush& Fill() const { return FFill; }
  void SetFill(const TBrush& fill);
  const TStrokeSpec& Stroke() const { return FStroke; }
  void SetStroke(const TStrokeSpec& stroke);

protected:
  void Paint(TCanvas& canvas, float opacity) override;
  // A gradient costs far more to compute than to copy.
  std::optional<TRectF> StaticPaintArea() const override;

private:
  TBrush FFill;  // solid white by default, with a black 1-unit outline
  TStrokeSpec FStroke;
};

}  // namespace fmx
