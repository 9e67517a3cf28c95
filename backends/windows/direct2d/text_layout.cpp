/*
 * Builds and measures DirectWrite text layouts for the canvas. TextFormat turns a font spec into a
 * text format, NewLayout puts text into a layout of a given box, and BuildLayout adds alignment,
 * wrapping and ellipsis trimming to it. CreateTextLayout first looks the finished layout up in the
 * TTextCache under a key made by fmx::TextLayoutKey, and stores what it builds there. MeasureText
 * builds a fresh, uncached layout on every call and reads its metrics. The cache also resolves
 * each asked-for family name to an installed one, once per name.
 */
#include "backends/windows/direct2d/text_layout.h"

#include <cmath>
#include <unordered_map>

#include "backends/windows/direct2d/d2d_factories.h"
#include "backends/windows/direct2d/font_family.h"

using wincom::TComPtr;

namespace win_d2d {

namespace {

// Wider than any window: "no limit" for a layout that must not wrap.
constexpr float Unbounded = 1e6f;

// Gives v only when it is finite and above zero; NaN, infinity, zero and negatives give otherwise,
// e.g. Positive(-3, 12) is 12.
float Positive(float v, float otherwise) { return std::isfinite(v) && v > 0 ? v : otherwise; }

// An empty family in the spec falls back to defaultFamily before the cache resolves it, and a
// missing or non-positive size becomes 12; nullptr when DirectWrite refuses the format.
TComPtr<IDWriteTextFormat> TextFormat(TTextCache& cache, const fmx::TFontSpec& font, const std::string& defaultFamily) {
  const std::wstring family = cache.Family(Widen(font.Family.empty() ? defaultFamily : font.Family));
  TComPtr<IDWriteTextFormat> format;
  if (FAILED(DWriteFactory().CreateTextFormat(family.c_str(), nullptr,
                                              font.Bold ? DWRITE_FONT_WEIGHT_BOLD : DWRITE_FONT_WEIGHT_NORMAL,
                                              font.Italic ? DWRITE_FONT_STYLE_ITALIC : DWRITE_FONT_STYLE_NORMAL,
                                              DWRITE_FONT_STRETCH_NORMAL, Positive(font.Size, 12.0f), L"fr-fr",
                                              format.Put())))
    return nullptr;
  return format;
}

// nullptr when either the format or the layout cannot be made; every caller tests for it.
TComPtr<IDWriteTextLayout> NewLayout(TTextCache& cache, std::string_view text, const fmx::TFontSpec& font, float width,
                                    float height, const std::string& defaultFamily) {
  TComPtr<IDWriteTextFormat> format = TextFormat(cache, font, defaultFamily);
  if (!format) return nullptr;
  const std::wstring wide = Widen(text);
  TComPtr<IDWriteTextLayout> layout;
  // The length counts the UTF-16 units of the widened string, not the bytes of the UTF-8 text.
  if (FAILED(DWriteFactory().CreateTextLayout(wide.c_str(), static_cast<UINT32>(wide.size()), format.Get(), width,
                                              height, layout.Put())))
    return nullptr;
  return layout;
}

// Leading, and any value outside the three cases, map to leading alignment.
DWRITE_TEXT_ALIGNMENT Alignment(fmx::TTextAlign align) {
  switch (align) {
    case fmx::TTextAlign::Center: return DWRITE_TEXT_ALIGNMENT_CENTER;
    case fmx::TTextAlign::Trailing: return DWRITE_TEXT_ALIGNMENT_TRAILING;
    case fmx::TTextAlign::Leading: break;
  }
  return DWRITE_TEXT_ALIGNMENT_LEADING;
}

TComPtr<IDWriteTextLayout> BuildLayout(TTextCache& cache, std::string_view text, const fmx::TTextLayout& settings,
                                      float width, float height, const std::string& defaultFamily) {
  // The height limits the lines only where the last one that fits ends
  // with an ellipsis.
  const float maxHeight = settings.Ellipsis && settings.WordWrap ? Positive(height, 0) : Unbounded;
  // A non-finite or non-positive width becomes 0 here rather than the unbounded width.
  TComPtr<IDWriteTextLayout> layout =
      NewLayout(cache, text, settings.Font, Positive(width, 0), maxHeight, defaultFamily);
  if (!layout) return nullptr;
  layout->SetTextAlignment(Alignment(settings.HorzAlign));
  // Wrapping breaks at words and, for a word longer than the line, inside it.
  layout->SetWordWrapping(settings.WordWrap ? DWRITE_WORD_WRAPPING_WRAP : DWRITE_WORD_WRAPPING_NO_WRAP);
  // Trimming cuts at any character, with no delimiter; the ellipsis sign is made from the layout,
  // so it takes the layout's font.
  if (settings.Ellipsis) {
    TComPtr<IDWriteInlineObject> sign;
    DWriteFactory().CreateEllipsisTrimmingSign(layout.Get(), sign.Put());
    const DWRITE_TRIMMING trimming{DWRITE_TRIMMING_GRANULARITY_CHARACTER, 0, 0};
    layout->SetTrimming(&trimming, sign.Get());
  }
  return layout;
}

}  // namespace

// The first request for a name asks InstalledFamily and keeps its answer; later requests return
// the stored name, and entries are never dropped.
std::wstring TTextCache::Family(const std::wstring& asked) {
  auto it = FFamilies.find(asked);
  if (it == FFamilies.end()) it = FFamilies.emplace(asked, InstalledFamily(asked)).first;
  return it->second;
}

// A hit returns the cached layout object itself, shared with the cache, not a new one.
TComPtr<IDWriteTextLayout> TTextCache::FindLayout(const std::string& key) const {
  auto it = FLayouts.find(key);
  return it == FLayouts.end() ? nullptr : it->second;
}

void TTextCache::AddLayout(const std::string& key, TComPtr<IDWriteTextLayout> layout) {
  // When 128 layouts are held, the whole map is emptied before the new one goes in, so it never
  // holds more than MaxLayouts; emplace keeps an existing entry under the same key.
  if (FLayouts.size() >= MaxLayouts) FLayouts.clear();
  FLayouts.emplace(key, std::move(layout));
}

TComPtr<IDWriteTextLayout> CreateTextLayout(TTextCache& cache, std::string_view text, const fmx::TTextLayout& layout,
                                           float width, float height, const std::string& defaultFamily) {
  // The key covers the box too, so the same text at a new width or height builds a new layout.
  const std::string key = fmx::TextLayoutKey(text, layout, width, height, defaultFamily);
  if (TComPtr<IDWriteTextLayout> cached = cache.FindLayout(key)) return cached;
  TComPtr<IDWriteTextLayout> result = BuildLayout(cache, text, layout, width, height, defaultFamily);
  // A failed build is not cached, so the same text is tried again on the next call.
  if (result) cache.AddLayout(key, result);
  return result;
}

// maxWidth that is NaN, infinite, zero or negative measures on one unwrapped line at the unbounded
// width.
fmx::TSizeF MeasureText(TTextCache& cache, std::string_view text, const fmx::TFontSpec& font, float maxWidth,
                        const std::string& defaultFamily) {
  const bool wrap = std::isfinite(maxWidth) && maxWidth > 0;
  TComPtr<IDWriteTextLayout> layout =
      NewLayout(cache, text, font, wrap ? maxWidth : Unbounded, Unbounded, defaultFamily);
  if (!layout) return {};
  // Set in both cases, because a new layout wraps by default.
  layout->SetWordWrapping(wrap ? DWRITE_WORD_WRAPPING_WRAP : DWRITE_WORD_WRAPPING_NO_WRAP);
  DWRITE_TEXT_METRICS metrics{};
  if (FAILED(layout->GetMetrics(&metrics))) return {};
  // A wrapped line's closing space hangs past the width, as with pango.
  return {wrap ? metrics.width : metrics.widthIncludingTrailingWhitespace, metrics.height};
}

}  // namespace win_d2d
