#pragma once
// The style book: named style elements that give the window's controls their
// look, taken from the style set that suits the platform.

#include <map>
#include <string>

#include "fmx/canvas.h"
#include "fmx/fmx_object.h"

namespace fmx {

struct TStyleElement {
  std::string Name;
  TAlphaColor Color = TAlphaColors::Null;        // main fill (band, track, bar)
  TAlphaColor TextColor = TAlphaColors::White;   // text elements
  TAlphaColor AccentColor = 0xFF5AC8FA;          // the on state
  TFontSpec Font;                                // Family empty: platform default; Size 0: default
  float FixedWidth = 0;
  float FixedHeight = 0;
};

class TStyleBook : public TFmxObject {
public:
  explicit TStyleBook(rtl::TComponent* owner);

  // The element of the style set in use, or nullptr.
  const TStyleElement* Find(const std::string& name) const;
  void SetElement(const TStyleElement& element);

private:
  std::map<std::string, TStyleElement> FElements;
};

}  // namespace fmx
