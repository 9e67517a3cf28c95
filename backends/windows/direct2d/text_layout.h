#pragma once
// Text through DirectWrite with the cairo canvas's rules: wrapping at words,
// a word that still does not fit cut at a character, and what does not fit
// the box ended with an ellipsis.

#include <dwrite.h>

#include <map>
#include <string>
#include <string_view>
#include <unordered_map>

#include "backends/windows/com/com_ptr.h"
#include "fmx/canvas.h"

namespace win_d2d {

// What text drawing keeps between paints, owned by the surface it draws on:
// the installed family that each asked-for family resolves to (families do
// not come and go while the program runs) and the layouts of the texts
// drawn lately (shaping costs most of a label's drawing).
class TTextCache {
public:
  std::wstring Family(const std::wstring& asked);
  wincom::TComPtr<IDWriteTextLayout> FindLayout(const std::string& key) const;
  void AddLayout(const std::string& key, wincom::TComPtr<IDWriteTextLayout> layout);

private:
  static constexpr std::size_t MaxLayouts = 128;
  std::map<std::wstring, std::wstring> FFamilies;
  std::unordered_map<std::string, wincom::TComPtr<IDWriteTextLayout>> FLayouts;
};

// A layout of text in a width × height box, aligned horizontally by the
// layout itself; kept in cache for the same text and settings. nullptr when
// DirectWrite cannot make it.
wincom::TComPtr<IDWriteTextLayout> CreateTextLayout(TTextCache& cache, std::string_view text,
                                                           const fmx::TTextLayout& layout, float width, float height,
                                                           const std::string& defaultFamily);

// Size the text takes, unwrapped when maxWidth <= 0.
fmx::TSizeF MeasureText(TTextCache& cache, std::string_view text, const fmx::TFontSpec& font, float maxWidth,
                        const std::string& defaultFamily);

}  // namespace win_d2d
