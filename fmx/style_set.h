#pragma once
// A style set: named style elements with a description record, read from a
// text of our own (the same lexical rules as form descriptions):
//
//   styleset Jet
//     Description.Title = 'Jet'
//     Description.PlatformTarget = '[MSWINDOWS]'
//     Description.MobilePlatform = False
//     Description.Version = '1.0'
//     element labelstyle: TText
//       FontColor = White
//       Font.Size = 12
//     end
//     element switchstyle: TSwitchStyle
//       FixedWidth = 66
//       Track.Color = xFF1E232B
//     end
//   end
//
// Element classes and what they carry:
//   TText          Font.Family, Font.Size, Font.Style ([fsBold, fsItalic]), FontColor
//   TBand          Fill.Color (a uniform band over the whole control)
//   TSwitchStyle   FixedWidth, FixedHeight, Track.Color, Thumb.Color, Grip.Color,
//                  MarkOff.Color, MarkOn.Color
//   TScrollBarStyle FixedWidth (the bar's width), Track.Color, Thumb.Color
// An absent setting keeps the element's default (an empty family and a size
// of 0 leave them to the platform). Every malformed text raises EReadError
// naming the source and the line.

#include <map>
#include <string>
#include <string_view>

#include "fmx/canvas.h"
#include "fmx/types.h"

namespace fmx {

enum class TStyleElementKind { Text, Band, Switch, ScrollBar };

struct TStyleElement {
  std::string Name;
  TStyleElementKind Kind = TStyleElementKind::Band;
  // Text
  TFontSpec Font{"", 0, false, false};
  TAlphaColor FontColor = TAlphaColors::White;
  // Band
  TAlphaColor FillColor = TAlphaColors::Null;
  // Switch and scroll bar
  float FixedWidth = 0;
  float FixedHeight = 0;
  TAlphaColor TrackColor = 0xFF1E232B;
  TAlphaColor ThumbColor = 0xFF3A414D;
  TAlphaColor GripColor = 0xFF5A6270;
  TAlphaColor MarkOffColor = 0xFF6B7380;
  TAlphaColor MarkOnColor = 0xFF5AC8FA;
};

struct TStyleDescription {
  std::string Title;
  std::string PlatformTarget;
  bool MobilePlatform = false;
  std::string Version;
};

class TStyleSet {
public:
  const TStyleDescription& Description() const { return FDescription; }
  // nullptr when the set has no element of that name.
  const TStyleElement* Find(std::string_view name) const;
  const std::map<std::string, TStyleElement, std::less<>>& Elements() const { return FElements; }

  static TStyleSet Read(std::string_view text, const std::string& sourceName);

private:
  friend class TStyleSetReader;
  TStyleDescription FDescription;
  std::map<std::string, TStyleElement, std::less<>> FElements;
};

}  // namespace fmx
