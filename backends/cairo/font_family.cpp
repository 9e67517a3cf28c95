/*
 * Chooses the process's interface font family through fontconfig. HasFontFamily lists installed
 * fonts of exactly one family, and InterfaceFontFamily uses it once to pick a preferred family,
 * else the desktop's, else "Sans", caching the choice.
 */
#include "backends/cairo/font_family.h"

#include <fontconfig/fontconfig.h>

#include <mutex>

namespace cairo_backend {

bool HasFontFamily(const std::string& family) {
  if (family.empty()) return false;
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
  // Listing matches families exactly, where matching would offer a substitute.
  FcFontSet* fonts = FcFontList(nullptr, pattern, objects);
  // FcFontList may return null, which counts as not found.
  const bool found = fonts && fonts->nfont > 0;
  if (fonts) FcFontSetDestroy(fonts);
  FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  return found;
}

std::string InterfaceFontFamily(const std::string& desktopFamily) {
  static std::once_flag once;
  static std::string family;
  // Only the first call's desktopFamily counts; later calls return the cached name whatever they
  // pass.
  std::call_once(once, [&] {
    if (HasFontFamily("Segoe UI"))
      family = "Segoe UI";
    else if (!desktopFamily.empty())
      family = desktopFamily;
    else
      family = "Sans";
  });
  return family;
}

}  // namespace cairo_backend
