#pragma once
// Conversions of stored values that only the framework knows: colours
// written as xAARRGGBB or by name (White, Black, Null).

#include "fmx/types.h"
#include "rtl/class_registry.h"

namespace fmx {

TAlphaColor ColorFromValue(const rtl::TValue& value);

// Font styles as stored, a set of fsBold, fsItalic, fsUnderline and
// fsStrikeOut; the last two are accepted and not drawn.
struct TFontStyles {
  bool Bold = false;
  bool Italic = false;
};
TFontStyles FontStylesFromValue(const rtl::TValue& value);

}  // namespace fmx
