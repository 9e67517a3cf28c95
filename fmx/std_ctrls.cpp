/*
 * Implements four controls (layout, tool bar, label and switch) and registers them once, at static
 * initialization, so that form descriptions can set their properties by name. Each control gets
 * its look from the style book of its form through StyleFor, which returns null when there is no
 * form, no book or no element of that name. Every painter then falls back to fixed defaults.
 * Setters store the value and repaint, and the label and the switch also notify accessibility.
 */
#include "fmx/std_ctrls.h"

#include "fmx/forms.h"
#include "fmx/property_values.h"
#include "fmx/style_book.h"
#include "rtl/class_registry.h"
#include "rtl/program.h"

namespace fmx {

namespace {

// Returns the element of the active set of the form's style book, so the running platform (or the
// book's override) decides which set answers.
const TStyleElement* StyleFor(const TControl& control, const std::string& name) {
  TForm* form = control.Form();
  if (!form || !form->StyleBook()) return nullptr;
  return form->StyleBook()->Find(name);
}

}  // namespace

// Hit testing is off, so pointer input goes through this control.
TLayout::TLayout(rtl::TComponent* owner) : TControl(owner) { SetHitTest(false); }

TToolBar::TToolBar(rtl::TComponent* owner) : TControl(owner) {
  SetAlign(TAlignLayout::Top);
  SetHeight(40);
}

// When there is no "toolbarstyle" element the band is TAlphaColors::Null, whose alpha is zero, so
// the fill leaves the area unchanged in colour.
void TToolBar::Paint(TCanvas& canvas, float opacity) {
  const TStyleElement* style = StyleFor(*this, "toolbarstyle");
  TBrush band;
  band.Color = style ? style->FillColor : TAlphaColors::Null;
  canvas.FillRect(LocalRect(), band, opacity);
}

TLabel::TLabel(rtl::TComponent* owner) : TControl(owner) {
  SetHitTest(false);
  SetWidth(120);
  SetHeight(17);
}

void TLabel::SetText(const std::string& text) {
  // An unchanged text returns early, which avoids a repaint and a NameChanged event that nothing
  // caused.
  if (text == FText) return;
  FText = text;
  Repaint();
  NotifyAccessible(TAccessibleEvent::NameChanged);
}

void TLabel::SetStyleLookup(const std::string& lookup) {
  FStyleLookup = lookup;
  Repaint();
}

void TLabel::SetStyledSettings(const TStyledSettings& settings) {
  FStyledSettings = settings;
  Repaint();
}

void TLabel::SetTextSettings(const TTextLayout& settings) {
  FTextSettings = settings;
  Repaint();
}

// Starts from the label's own settings and replaces only the fields flagged in FStyledSettings. A
// flagged field with no style element gets a fixed default: empty family, size 12, not bold or
// italic, white. For example, with Size flagged, a style Font.Size of 0 gives 12 and a size of 14
// gives 14.
TTextLayout TLabel::EffectiveTextSettings() const {
  TTextLayout t = FTextSettings;
  // An empty StyleLookup falls back to the "labelstyle" element.
  const TStyleElement* style = StyleFor(*this, FStyleLookup.empty() ? "labelstyle" : FStyleLookup);
  if (FStyledSettings.Family) t.Font.Family = style ? style->Font.Family : std::string();
  if (FStyledSettings.Size) t.Font.Size = style && style->Font.Size > 0 ? style->Font.Size : 12;
  if (FStyledSettings.Style) {
    t.Font.Bold = style ? style->Font.Bold : false;
    t.Font.Italic = style ? style->Font.Italic : false;
  }
  if (FStyledSettings.FontColor) t.Color = style ? style->FontColor : TAlphaColors::White;
  return t;
}

void TLabel::Paint(TCanvas& canvas, float opacity) {
  // An empty text draws nothing at all.
  if (FText.empty()) return;
  canvas.FillText(LocalRect(), FText, EffectiveTextSettings(), opacity);
}

TSwitch::TSwitch(rtl::TComponent* owner) : TControl(owner) {
  SetCanFocus(true);
  SetWidth(66);
  SetHeight(28);
}

// The style's width wins only when it is positive; otherwise 66, the same width the constructor
// sets.
float TSwitch::FixedWidth() const {
  const TStyleElement* style = StyleFor(*this, "switchstyle");
  return style && style->FixedWidth > 0 ? style->FixedWidth : 66;
}

float TSwitch::FixedHeight() const {
  const TStyleElement* style = StyleFor(*this, "switchstyle");
  return style && style->FixedHeight > 0 ? style->FixedHeight : 28;
}

void TSwitch::SetIsChecked(bool checked) {
  if (checked == FIsChecked) return;
  FIsChecked = checked;
  Repaint();
  NotifyAccessible(TAccessibleEvent::StateChanged);
  // OnSwitch runs after the new state is stored, the repaint is requested and accessibility is
  // told. It is skipped while IsLoading() is true, so setting IsChecked from a description does
  // not call the handler.
  if (FOnSwitch && !IsLoading()) FOnSwitch(this);
}

TAccessibleState TSwitch::AccessibleState() const {
  TAccessibleState s = TControl::AccessibleState();
  s.Checkable = true;
  s.Checked = FIsChecked;
  return s;
}

void TSwitch::Click() { SetIsChecked(!FIsChecked); }

// Returning true marks the key as handled; any other key is left to the caller.
bool TSwitch::KeyDown(const TKeyEvent& event) {
  // Space as for a check box, Return as a keyboard user expects of a switch.
  if (event.Key != TKey::Space && event.Key != TKey::Return) return false;
  SetIsChecked(!FIsChecked);
  return true;
}

// Draws a pill-shaped track, a square thumb inset 2 on each side, and a mark on the free part of
// the track. With a height of 28 the thumb is 24. When unchecked the thumb spans Left+2 to Left+26
// and the mark runs from Left+32 to Right-8. When checked the thumb starts at Right-26 and the
// mark ends at Right-32. The mark is always Top+11 to Bottom-11, so 6 high.
void TSwitch::Paint(TCanvas& canvas, float opacity) {
  const TStyleElement* found = StyleFor(*this, "switchstyle");
  // A default TStyleElement is copied when no element is found, so its built-in track, thumb, grip
  // and mark colours apply.
  const TStyleElement style = found ? *found : TStyleElement{};
  const TRectF r = LocalRect();
  TBrush brush;
  brush.Color = style.TrackColor;
  canvas.FillRoundRect(r, r.Height() / 2, brush, opacity);
  const float thumb = r.Height() - 4;
  const float thumbLeft = FIsChecked ? r.Right - 2 - thumb : r.Left + 2;
  // The mark lies on the free part of the track, away from the thumb.
  const TRectF markRect = FIsChecked ? TRectF{r.Left + 8, r.Top + 11, thumbLeft - 6, r.Bottom - 11}
                                     : TRectF{thumbLeft + thumb + 6, r.Top + 11, r.Right - 8, r.Bottom - 11};
  brush.Color = FIsChecked ? style.MarkOnColor : style.MarkOffColor;
  canvas.FillRoundRect(markRect, 3, brush, opacity);
  brush.Color = style.ThumbColor;
  const TRectF thumbRect = TRectF::FromSize(thumbLeft, r.Top + 2, thumb, thumb);
  canvas.FillRoundRect(thumbRect, 3, brush, opacity);
  // Draws three grip lines at the thumb's centre and 4 either side, each stopping 7 short of the
  // thumb's top and bottom.
  for (int i = -1; i <= 1; ++i) {
    const float x = thumbRect.Left + thumb / 2 + float(i) * 4;
    canvas.StrokeLine({x, thumbRect.Top + 7}, {x, thumbRect.Bottom - 7}, style.GripColor, 1, opacity);
  }
}

namespace {

using L = TLabel;
using T = TTextLayout;

// Copies the current text settings, changes only bold and italic, and writes them back through
// SetTextSettings so the label repaints.
void SetFontStyles(L& l, TFontStyles styles) {
  TTextLayout t = l.TextSettings();
  t.Font.Bold = styles.Bold;
  t.Font.Italic = styles.Italic;
  l.SetTextSettings(t);
}

// Requires a set value. Unlike the struct's defaults, which are all true, it starts from all
// false, so only the items listed are styled. For example, [Family, Other] styles the family
// alone. "Other" is accepted and sets nothing, and any other unknown item throws EConvertError.
TStyledSettings StyledSettingsFromValue(const rtl::TValue& v) {
  if (v.Kind != rtl::TValue::TKind::Set) throw rtl::EConvertError("un ensemble est attendu, " + v.KindName() + " trouvé");
  TStyledSettings s{false, false, false, false};
  for (const std::string& item : v.Items) {
    if (item == "Family") s.Family = true;
    else if (item == "Size") s.Size = true;
    else if (item == "Style") s.Style = true;
    else if (item == "FontColor") s.FontColor = true;
    else if (item != "Other") throw rtl::EConvertError("réglage inconnu " + item);
  }
  return s;
}

// The lambda runs once during static initialization; the stored bool exists only to force that
// run.
const bool registered = [] {
  rtl::TRegisterClass<TLayout>("TLayout", "TControl");
  rtl::TRegisterClass<TToolBar>("TToolBar", "TControl");
  rtl::TRegisterClass<TSwitch>("TSwitch", "TControl")
      .Property("IsChecked", &TSwitch::SetIsChecked)
      .Event("OnSwitch", &TSwitch::SetOnSwitch);
  // Each dotted TextSettings property is given the label's getter and setter together with a
  // member path into TTextLayout. Note that "Trimming" maps to the Ellipsis member.
  rtl::TRegisterClass<L>("TLabel", "TControl")
      .Property("Text", &L::SetText)
      .Property("StyleLookup", &L::SetStyleLookup)
      .Property("StyledSettings", StyledSettingsFromValue, &L::SetStyledSettings)
      .Property("TextSettings.Font.Family", &L::TextSettings, &L::SetTextSettings, &T::Font, &TFontSpec::Family)
      .Property("TextSettings.Font.Size", &L::TextSettings, &L::SetTextSettings, &T::Font, &TFontSpec::Size)
      .Property("TextSettings.Font.StyleExt", FontStylesFromValue, SetFontStyles)
      .Property("TextSettings.FontColor", ColorFromValue, &L::TextSettings, &L::SetTextSettings, &T::Color)
      .Property("TextSettings.HorzAlign", &L::TextSettings, &L::SetTextSettings, &T::HorzAlign)
      .Property("TextSettings.VertAlign", &L::TextSettings, &L::SetTextSettings, &T::VertAlign)
      .Property("TextSettings.WordWrap", &L::TextSettings, &L::SetTextSettings, &T::WordWrap)
      .Property("TextSettings.Trimming", &L::TextSettings, &L::SetTextSettings, &T::Ellipsis);
  return true;
}();

}  // namespace

}  // namespace fmx
