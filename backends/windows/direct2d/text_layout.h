#pragma once
// Text through DirectWrite with the cairo canvas's rules: wrapping at words,
// a word that still does not fit cut at a character, and what does not fit
// the box ended with an ellipsis.

#include <dwrite.h>
#include <wrl/client.h>

#include <string>
#include <string_view>

#include "fmx/canvas.h"

namespace win_d2d {

// A layout of text in a width × height box, aligned horizontally by the
// layout itself; kept between paints for the same text and settings.
// nullptr when DirectWrite cannot make it.
Microsoft::WRL::ComPtr<IDWriteTextLayout> CreateTextLayout(std::string_view text, const fmx::TTextLayout& layout,
                                                           float width, float height,
                                                           const std::string& defaultFamily);

// Size the text takes, unwrapped when maxWidth <= 0.
fmx::TSizeF MeasureText(std::string_view text, const fmx::TFontSpec& font, float maxWidth,
                        const std::string& defaultFamily);

}  // namespace win_d2d
