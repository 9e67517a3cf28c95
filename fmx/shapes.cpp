#include "fmx/shapes.h"

#include "fmx/property_values.h"

namespace fmx {

TRectangle::TRectangle(rtl::TComponent* owner) : TControl(owner) {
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
  if (FStroke.Kind != TBrushKind::None && FStroke.Thickness > 0)
    canvas.StrokeRect(r, FStroke.Color, FStroke.Thickness, opacity);
}

namespace {

template <class F>
void EditFill(TRectangle& r, F edit) {
  TBrush b = r.Fill();
  edit(b);
  r.SetFill(b);
}

template <class F>
void EditStroke(TRectangle& r, F edit) {
  TStrokeSpec s = r.Stroke();
  edit(s);
  r.SetStroke(s);
}

using R = TRectangle;
using FKind = std::function<void(R&, TBrushKind)>;
using FFloat = std::function<void(R&, float)>;

const bool registered = [] {
  rtl::RegisterEnum<TBrushKind>(
      {{"None", TBrushKind::None}, {"Solid", TBrushKind::Solid}, {"Gradient", TBrushKind::Gradient}});
  rtl::TRegisterClass<R> reg("TRectangle", "TControl");
  reg.Property<TBrushKind>("Fill.Kind", FKind([](R& r, TBrushKind k) { EditFill(r, [k](TBrush& b) { b.Kind = k; }); }))
      .Property<TBrushKind>("Stroke.Kind",
                            FKind([](R& r, TBrushKind k) { EditStroke(r, [k](TStrokeSpec& s) { s.Kind = k; }); }))
      .Property<float>("Stroke.Thickness",
                       FFloat([](R& r, float t) { EditStroke(r, [t](TStrokeSpec& s) { s.Thickness = t; }); }))
      .Property<float>("Fill.Gradient.StartPosition.X",
                       FFloat([](R& r, float v) { EditFill(r, [v](TBrush& b) { b.Gradient.StartPosition.X = v; }); }))
      .Property<float>("Fill.Gradient.StartPosition.Y",
                       FFloat([](R& r, float v) { EditFill(r, [v](TBrush& b) { b.Gradient.StartPosition.Y = v; }); }))
      .Property<float>("Fill.Gradient.StopPosition.X",
                       FFloat([](R& r, float v) { EditFill(r, [v](TBrush& b) { b.Gradient.StopPosition.X = v; }); }))
      .Property<float>("Fill.Gradient.StopPosition.Y",
                       FFloat([](R& r, float v) { EditFill(r, [v](TBrush& b) { b.Gradient.StopPosition.Y = v; }); }));
  AddColorProperty<R>(reg, "Fill.Color", [](R& r, TAlphaColor c) { EditFill(r, [c](TBrush& b) { b.Color = c; }); });
  AddColorProperty<R>(reg, "Fill.Gradient.StartColor",
                      [](R& r, TAlphaColor c) { EditFill(r, [c](TBrush& b) { b.Gradient.StartColor = c; }); });
  AddColorProperty<R>(reg, "Fill.Gradient.StopColor",
                      [](R& r, TAlphaColor c) { EditFill(r, [c](TBrush& b) { b.Gradient.StopColor = c; }); });
  AddColorProperty<R>(reg, "Stroke.Color",
                      [](R& r, TAlphaColor c) { EditStroke(r, [c](TStrokeSpec& s) { s.Color = c; }); });
  return true;
}();

}  // namespace

}  // namespace fmx
