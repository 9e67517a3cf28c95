/*
 * Turns stored values into colours and font styles, throwing rtl::EConvertError for any value kind
 * or name it does not know.
 */
#include "fmx/property_values.h"

#include <cstdlib>

namespace fmx {

TAlphaColor ColorFromValue(const rtl::TValue& value) {
  if (value.Kind == rtl::TValue::TKind::Integer) return static_cast<TAlphaColor>(value.Integer);
  if (value.Kind == rtl::TValue::TKind::Identifier) {
    const std::string& t = value.Text;
    if (t == "White" || t == "claWhite") return TAlphaColors::White;
    if (t == "Black" || t == "claBlack") return TAlphaColors::Black;
    if (t == "Null" || t == "claNull") return TAlphaColors::Null;
    // A hex colour is x followed by exactly eight digits, and the end check rejects any non-hex
    // character: "xFF102030" gives 0xFF102030, while "xFF10203G" falls through and throws.
    if (t.size() == 9 && t[0] == 'x') {
      char* end = nullptr;
      unsigned long v = std::strtoul(t.c_str() + 1, &end, 16);
      if (end && *end == '\0') return static_cast<TAlphaColor>(v);
    }
    throw rtl::EConvertError("couleur inconnue " + t);
  }
  throw rtl::EConvertError("une couleur est attendue, " + value.KindName() + " trouvé");
}

TFontStyles FontStylesFromValue(const rtl::TValue& value) {
  if (value.Kind != rtl::TValue::TKind::Set)
    throw rtl::EConvertError("un ensemble est attendu, " + value.KindName() + " trouvé");
  TFontStyles styles;
  // Duplicates do no harm and an empty set leaves both flags false; underline and strike-out are
  // read and then dropped.
  for (const std::string& item : value.Items) {
    if (item == "fsBold")
      styles.Bold = true;
    else if (item == "fsItalic")
      styles.Italic = true;
    else if (item != "fsUnderline" && item != "fsStrikeOut")
      throw rtl::EConvertError("style de police inconnu « " + item + " »");
  }
  return styles;
}

}  // namespace fmx
