#pragma once
// What cairo drawing keeps from one paint to the next: the pango context,
// the text layouts already shaped, and the image of a large gradient. The
// object that paints owns one (the GTK platform for its windows, the raster
// device for the headless ones) and lends it to each canvas it makes.

#include <cairo.h>
#include <pango/pangocairo.h>

#include <string>
#include <unordered_map>

#include "fmx/canvas.h"

namespace cairo_backend {

class TDrawingCache {
public:
  TDrawingCache();
  ~TDrawingCache();
  TDrawingCache(const TDrawingCache&) = delete;
  TDrawingCache& operator=(const TDrawingCache&) = delete;

  // One context for all text, following the transform of the context drawn on.
  PangoContext* TextContext() const { return FTextContext; }

  // A layout kept under key, with a reference for the caller; nullptr when
  // there is none.
  PangoLayout* FindLayout(const std::string& key) const;
  // Keeps a reference to layout under key.
  void KeepLayout(const std::string& key, PangoLayout* layout);

  // Computing a gradient costs far more per pixel than copying one, and the
  // window's background is the same gradient at every paint: a large one is
  // drawn once, at a quarter of the resolution, into an image kept for as
  // long as it stays the same.
  struct TGradientImage {
    fmx::TGradient Gradient;
    double Width = 0, Height = 0, Opacity = 0, Scale = 0;
    cairo_surface_t* Surface = nullptr;

    bool Matches(const fmx::TGradient& g, double w, double h, double opacity, double scale) const;
  };
  const TGradientImage& Gradient() const { return FGradient; }
  // Keeps image (and its surface) in place of the one kept before.
  void KeepGradient(const TGradientImage& image);

private:
  void ForgetLayouts();

  PangoContext* FTextContext;
  // Past this many texts the window has changed beyond what is worth keeping.
  static constexpr std::size_t MaxLayouts = 128;
  std::unordered_map<std::string, PangoLayout*> FLayouts;

  TGradientImage FGradient;
};

}  // namespace cairo_backend
