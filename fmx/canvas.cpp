#include "fmx/canvas.h"

#include <cstdio>

namespace fmx {

std::string TextLayoutKey(std::string_view text, const TTextLayout& layout, float width, float height,
                          const std::string& defaultFamily) {
  std::string key(text);
  key += '\0';
  key += layout.Font.Family.empty() ? defaultFamily : layout.Font.Family;
  // %a keeps every bit of the sizes: two boxes a rounding apart are two layouts.
  char settings[128];
  std::snprintf(settings, sizeof settings, "|%a|%d%d|%d%d|%d|%a|%a", static_cast<double>(layout.Font.Size),
                int(layout.Font.Bold), int(layout.Font.Italic), int(layout.WordWrap), int(layout.Ellipsis),
                int(layout.HorzAlign), static_cast<double>(width), static_cast<double>(height));
  return key + settings;
}

}  // namespace fmx
