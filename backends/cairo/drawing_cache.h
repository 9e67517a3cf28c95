#pragma once
// What cairo drawing keeps from one paint to the next: the pango context and
// the text layouts already shaped. The object that paints owns one (the GTK
// platform for its windows, the raster device for the headless ones) and
// lends it to each canvas it makes.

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

private:
  void ForgetLayouts();

  PangoContext* FTextContext;
  // Past this many texts the window has changed beyond what is worth keeping.
  static constexpr std::size_t MaxLayouts = 128;
  std::unordered_map<std::string, PangoLayout*> FLayouts;

};

}  // namespace cairo_backend
