/*
 * Implements a rectangle that paints its fill and then its outline over its whole local rect,
 * repaints after each fill or stroke change, and registers its properties for loading by dotted
 * path.
 */
#include "fmx/shapes.h"

#include "fmx/property_values.h"

namespace fmx {

TRectangle::TRectangle(rtl::TComponent* owner) : TControl(owner) {
  // The fill starts solid with a fixed colour and an empty gradient; the stroke keeps
  // TStrokeSpec's defaults, solid black and 1 unit thick.
  FFill.Kind = TBrushKind::Solid;
  FFill.Color = 0xFFE0E0E0;
  FFill.Gradient = {};
}

void TRectangle::SetFill(const TBrush& fill) {
  FFill = fill;
  Repaint();
}

void TRectangle::SetStroke(const TStrokeSpec& stroke) {
  FStroke = stroke;
  Repaint();
}

void TRectangle::Paint(TCanvas& canvas, float opacity) {
  const TRectF r = LocalRect();
  if (FFill.Kind != TBrushKind::None) canvas.FillRect(r, FFill, opacity);
  // A zero or negative thickness draws no outline, even when the stroke's kind is set.
  if (FStroke.Kind != TBrushKind::None && FStroke.Thickness > 0)
    canvas.StrokeRect(r, FStroke.Color, FStroke.Thickness, opacity);
}

std::optional<TRectF> TRectangle::StaticPaintArea() const {
  // Only a gradient fill offers its area for reuse; solid and empty fills are painted afresh each
  // time.
  if (FFill.Kind != TBrushKind::Gradient) return std::nullopt;
  return LocalRect();
}

namespace {

using R = TRectangle;
using B = TBrush;
using S = TStrokeSpec;
using G = TGradient;

const bool registered = [] {
  rtl::RegisterEnum<TBrushKind>(
      {{"None", TBrushKind::None}, {"Solid", TBrushKind::Solid}, {"Gradient", TBrushKind::Gradient}});
  // Each path names a getter, a setter and the chain of members down to one field, so
  // Fill.Gradient.StartPosition.X reaches a single field of the brush behind Fill and SetFill;
  // colour paths first pass their values through ColorFromValue.
  rtl::TRegisterClass<R>("TRectangle", "TControl")
      .Property("Fill.Kind", &R::Fill, &R::SetFill, &B::Kind)
      .Property("Fill.Color", ColorFromValue, &R::Fill, &R::SetFill, &B::Color)
      .Property("Fill.Gradient.StartColor", ColorFromValue, &R::Fill, &R::SetFill, &B::Gradient, &G::StartColor)
      .Property("Fill.Gradient.StopColor", ColorFromValue, &R::Fill, &R::SetFill, &B::Gradient, &G::StopColor)
      .Property("Fill.Gradient.StartPosition.X", &R::Fill, &R::SetFill, &B::Gradient, &G::StartPosition, &TPointF::X)
      .Property("Fill.Gradient.StartPosition.Y", &R::Fill, &R::SetFill, &B::Gradient, &G::StartPosition, &TPointF::Y)
      .Property("Fill.Gradient.StopPosition.X", &R::Fill, &R::SetFill, &B::Gradient, &G::StopPosition, &TPointF::X)
      .Property("Fill.Gradient.StopPosition.Y", &R::Fill, &R::SetFill, &B::Gradient, &G::StopPosition, &TPointF::Y)
      .Property("Stroke.Kind", &R::Stroke, &R::SetStroke, &S::Kind)
      .Property("Stroke.Color", ColorFromValue, &R::Stroke, &R::SetStroke, &S::Color)
      .Property("Stroke.Thickness", &R::Stroke, &R::SetStroke, &S::Thickness);
  return true;
}();

}  // namespace

}  // namespace fmx
